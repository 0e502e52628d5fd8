#include "ui/drafts/DroppedDraftsWindow.h"

#include "ui/UiTexts.h"
#include "ui/WindowFont.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line of the list: when the change was dropped (local time), the title and the memo's
// first line.
QString describe(const Draft &draft)
{
    const QString time
        = draft.savedAt.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QString title = draft.title.isEmpty() ? UiTexts::untitled() : draft.title;
    return time + QStringLiteral("  ") + title + QStringLiteral("  ") + draft.firstLine;
}

} // namespace

DroppedDraftsWindow::DroppedDraftsWindow(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(UiTexts::droppedChanges());
    setFont(windowFont());
    setModal(false);

    List = new QListWidget(this);
    List->setAccessibleName(UiTexts::droppedChanges());
    OpenButton = new QPushButton(UiTexts::openDraft(), this);
    OpenButton->setDefault(true);
    CloseButton = new QPushButton(UiTexts::closeWindow(), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OpenButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(OpenButton, &QPushButton::clicked, this, &DroppedDraftsWindow::openTheChosen);
    connect(List, &QListWidget::itemActivated, this, &DroppedDraftsWindow::openTheChosen);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void DroppedDraftsWindow::showDrafts(const QList<DroppedDraft> &drafts)
{
    List->clear();
    for (const DroppedDraft &dropped : drafts) {
        auto *item = new QListWidgetItem(describe(dropped.draft), List);
        item->setData(Qt::UserRole, dropped.id);
    }
    List->setCurrentRow(drafts.isEmpty() ? -1 : 0);
    OpenButton->setEnabled(!drafts.isEmpty());
}

QString DroppedDraftsWindow::chosenId() const
{
    const QListWidgetItem *item = List->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void DroppedDraftsWindow::openTheChosen()
{
    const QString id = chosenId();
    if (!id.isEmpty())
        emit openChosen(id);
}
