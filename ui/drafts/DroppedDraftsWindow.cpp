#include "ui/drafts/DroppedDraftsWindow.h"

#include "ui/UiTexts.h"
#include "ui/WindowFont.h"
#include "ui/drafts/DraftDescriptions.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

DroppedDraftsWindow::DroppedDraftsWindow(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(UiTexts::droppedChanges());
    setFont(windowFont());
    setModal(false);

    List = new QListWidget(this);
    List->setAccessibleName(UiTexts::droppedChanges());
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    OpenButton = new QPushButton(UiTexts::openDraft(), this);
    // Return reaches 開く alone: the dialog presses its default button, and the list's own
    // activation is not connected (it would open the entry a second time).
    OpenButton->setDefault(true);
    RemoveButton = new QPushButton(UiTexts::removeDraft(), this);
    RemoveButton->setAutoDefault(false);
    RemoveAllButton = new QPushButton(UiTexts::removeAllDrafts(), this);
    RemoveAllButton->setAutoDefault(false);
    CloseButton = new QPushButton(UiTexts::closeWindow(), this);
    CloseButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RemoveButton);
    buttons->addWidget(RemoveAllButton);
    buttons->addStretch();
    buttons->addWidget(OpenButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List);
    layout->addLayout(buttons);
    resize(640, 320);

    connect(OpenButton, &QPushButton::clicked, this, &DroppedDraftsWindow::openTheChosen);
    connect(List, &QListWidget::itemDoubleClicked, this, &DroppedDraftsWindow::openTheChosen);
    connect(RemoveButton, &QPushButton::clicked, this, &DroppedDraftsWindow::removeTheChosen);
    connect(RemoveAllButton, &QPushButton::clicked, this, [this] {
        if (m_handling)
            return;
        const QScopedValueRollback handling(m_handling, true);
        emit removeAll();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // Delete in the list asks to delete the chosen entry, as 削除 does.
    List->installEventFilter(this);
}

void DroppedDraftsWindow::showDrafts(const QList<DroppedDraft> &drafts, const QDateTime &now)
{
    // Opened anew, the newest entry is chosen; shown again while open (after a removal), the
    // choice stays where it was.
    const QString chosen = isVisible() ? chosenId() : QString();
    const int row = isVisible() ? List->currentRow() : 0;
    List->clear();
    int chosenRow = -1;
    for (const DroppedDraft &dropped : drafts) {
        auto *item = new QListWidgetItem(describeDropped(dropped, now), List);
        item->setData(Qt::UserRole, dropped.id);
        if (dropped.id == chosen)
            chosenRow = List->count() - 1;
    }
    if (drafts.isEmpty()) {
        // Said in the list itself, where a screen reader is when it opens.
        auto *none = new QListWidgetItem(UiTexts::noDroppedChanges(), List);
        none->setFlags(Qt::ItemIsEnabled);
    }
    if (chosenRow < 0 && !drafts.isEmpty())
        chosenRow = std::clamp(row, 0, int(drafts.size()) - 1);
    // Current and selected: a screen reader reads the entry as the list takes the keyboard.
    List->setCurrentRow(drafts.isEmpty() ? 0 : chosenRow);
    OpenButton->setEnabled(!drafts.isEmpty());
    RemoveButton->setEnabled(!drafts.isEmpty());
    RemoveAllButton->setEnabled(!drafts.isEmpty());
    List->setFocus();
}

void DroppedDraftsWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A screen reader takes the window's activation first and reads the focus after it; the
    // list's focus came with the activation itself, too early to be read. Told again once the
    // window is active, the chosen entry is read as the window opens, one entry included.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(150, this, &DroppedDraftsWindow::announceChosen);
}

void DroppedDraftsWindow::announceChosen()
{
    if (!isActiveWindow() || !List->hasFocus() || List->currentRow() < 0)
        return;
    QAccessibleEvent focus(List, QAccessible::Focus);
    focus.setChild(List->currentRow());
    QAccessible::updateAccessibility(&focus);
}

bool DroppedDraftsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == List && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            removeTheChosen();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString DroppedDraftsWindow::chosenId() const
{
    const QListWidgetItem *item = List->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void DroppedDraftsWindow::openTheChosen()
{
    const QString id = chosenId();
    if (id.isEmpty() || m_handling)
        return;
    const QScopedValueRollback handling(m_handling, true);
    emit openChosen(id);
}

void DroppedDraftsWindow::removeTheChosen()
{
    const QString id = chosenId();
    if (id.isEmpty() || m_handling)
        return;
    const QScopedValueRollback handling(m_handling, true);
    emit removeChosen(id);
}
