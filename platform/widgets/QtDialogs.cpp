/*
 * Implements the dialog interface with MessageDialog boxes and Qt's widget-based file dialogs. The
 * information, question and error boxes go through runApplicationModal, which builds a box with no
 * parent widget, makes it application-modal, centres it on the active window's screen and ties it
 * to that window. The system box instead takes its owner's top-level window as parent and is
 * window-modal when an owner is given. Both file dialogs are set up by the public methods, then
 * run by runFileDialog, which refits their columns whenever a folder is entered or loaded and
 * returns the first selected file or nothing.
 */
#include "platform/widgets/QtDialogs.h"

#include "platform/widgets/DialogTexts.h"
#include "platform/widgets/MessageDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace {

// The box has no parent widget, so keepAbove is what ties it to the active window; with no active
// window, centreOnScreenOf uses the primary screen and keepAbove does nothing.
DialogButton runApplicationModal(const QString &caption, const QString &text,
                                 std::optional<QStyle::StandardPixmap> icon,
                                 const QList<DialogButton> &buttons, DialogButton escapeAnswer)
{
    MessageDialog box(nullptr, caption, text, icon, buttons, escapeAnswer);
    box.setWindowModality(Qt::ApplicationModal);
    box.centreOnScreenOf(QApplication::activeWindow());
    box.keepAbove(QApplication::activeWindow());
    return box.run();
}

// Only Warning gets the warning icon; every other type shows the information icon.
QStyle::StandardPixmap questionIcon(DialogType type)
{
    return type == DialogType::Warning ? QStyle::SP_MessageBoxWarning
                                       : QStyle::SP_MessageBoxInformation;
}

// Qt's dialog opens too small for Japanese texts: the sidebar's places and the detail
// view's columns are cut. Every column gets the width of its widest entry.
void fitFileDialogContents(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!view || !sidebar || !splitter)
        return;
    // The sidebar is as wide as its widest place, plus both frame edges and 8 pixels of room.
    const int sidebarWidth = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
    int viewWidth = 2 * view->frameWidth();
    // Each column is at least as wide as its header caption. The cast reaches the public
    // declaration in QAbstractItemView, and the call still goes to the tree view's override.
    for (int column = 0; column < view->header()->count(); ++column) {
        const int width
            = std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                       view->header()->sectionSizeHint(column));
        view->header()->resizeSection(column, width);
        viewWidth += width;
    }
    // Example: a 150-pixel sidebar and columns of 200, 80, 100 and 120 inside a 2-pixel frame give
    // a viewWidth of 504, so the dialog is at least 694 wide. It only ever grows here, never
    // shrinks.
    splitter->setSizes({sidebarWidth, viewWidth});
    dialog.resize(std::max(dialog.width(), sidebarWidth + viewWidth + 40), dialog.height());
}

std::optional<QString> runFileDialog(QFileDialog &dialog)
{
    // The tree view, sidebar, splitter and model searched for below belong to Qt's own widget
    // dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The folder's entries are read in the background; the columns fit them once they are.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                     [&dialog] { fitFileDialogContents(dialog); });
    // Without a file-system model, only directoryEntered refits the columns.
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (model)
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                         [&dialog] { fitFileDialogContents(dialog); });
    dialog.setAccessibleName(dialog.windowTitle());
    dialog.setWindowModality(Qt::ApplicationModal);
    // A cancelled dialog and an accepted one with no selection both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::showMessage(const QString &text)
{
    runApplicationModal(DialogTexts::applicationTitle(), text, std::nullopt, {DialogButton::Ok},
                        DialogButton::Ok);
}

// Closing the box without a button answers Cancel, whatever buttons were offered.
DialogButton QtDialogs::messageDlg(const QString &text, DialogType type, ButtonSet buttons)
{
    return runApplicationModal(DialogTexts::questionCaption(type), text, questionIcon(type),
                               DialogTexts::buttonsOf(buttons), DialogButton::Cancel);
}

DialogButton QtDialogs::messageBox(QWidget *owner, const QString &text, SystemButtons buttons)
{
    // Closing the Yes/No box without a button is no consent, so it answers No; the OK box
    // has nothing else to answer.
    const DialogButton escapeAnswer
        = buttons == SystemButtons::YesNo ? DialogButton::No : DialogButton::Ok;
    // With an owner, the box blocks only the owner's top-level window. Without one, it is
    // application-modal like the other boxes, but keepAbove is not called.
    MessageDialog box(owner ? owner->window() : nullptr, DialogTexts::systemBoxCaption(), text,
                      std::nullopt, DialogTexts::buttonsOf(buttons), escapeAnswer);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.centreOnScreenOf(owner ? owner->window() : QApplication::activeWindow());
    return box.run();
}

// The same box as showMessage, with the critical icon.
void QtDialogs::showError(const QString &text)
{
    runApplicationModal(DialogTexts::applicationTitle(), text, QStyle::SP_MessageBoxCritical,
                        {DialogButton::Ok}, DialogButton::Ok);
}

std::optional<QString> QtDialogs::executeSaveDialog(const QString &fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), DialogTexts::saveDialogCaption());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The description has no ASCII opening parenthesis, so the pattern is given after it in
    // parentheses of its own and hidden again when shown.
    dialog.setNameFilter(DialogTexts::textFileFilterDescription() + QStringLiteral(" (")
                         + DialogTexts::textFilePattern() + u')');
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The suffix is added to a typed name that has none.
    dialog.setDefaultSuffix(DialogTexts::textFileSuffix());
    // The export asks its own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // An empty name leaves the dialog's default selection as it is.
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    return runFileDialog(dialog);
}

std::optional<QString> QtDialogs::executeOpenDialog(const QString &fileName)
{
    QFileDialog dialog(QApplication::activeWindow(), DialogTexts::openDialogCaption());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file is accepted, and no name filter is set.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    return runFileDialog(dialog);
}
