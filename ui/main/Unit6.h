#pragma once

#include "book/MemoBook.h"
#include "drafts/Draft.h"
#include "platform/widgets/FramedWindow.h"
#include "ui/main/EditorContent.h"

#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Dialogs;
class DraftKeeper;
class DraftsOfOpenMemo;
class DroppedDraftsWindow;
enum class DialogType;
class BusyScope;
class ListBox;
class MemoFolderWatcher;
struct MemoDocument;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTextDocument;
class QTimer;
class RichEdit;
class StartUpReader;

// The main window: the title field, the editor, the memo list, nine buttons, the main menu
// and two context menus. It owns the state every command shares; the commands are its
// handlers, each entered through the handler guard.
class TForm6 : public FramedWindow
{
    Q_OBJECT

public:
    // The storage locations are derived from executablePath, the program's own path.
    TForm6(Dialogs &dialogs, const QString &executablePath, QWidget *parent = nullptr);
    // With the start-up load's reads begun before, in the program's folder.
    TForm6(Dialogs &dialogs, const QString &executablePath,
           std::unique_ptr<StartUpReader> startUpReads, QWidget *parent = nullptr);
    ~TForm6() override;

    // Controls
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    RichEdit *RichEdit1 = nullptr;
    ListBox *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button8 = nullptr;
    QPushButton *Button9 = nullptr;

    // Main menu
    QMenuBar *MainMenu1 = nullptr;
    QMenu *F1 = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N33 = nullptr,
            *N34 = nullptr, *N5 = nullptr, *N7 = nullptr, *N6 = nullptr, *N35 = nullptr,
            *N36 = nullptr;
    QMenu *E1 = nullptr;
    QAction *N14 = nullptr, *N15 = nullptr, *N13 = nullptr;
    QMenu *N16 = nullptr;
    QAction *N8pt1 = nullptr, *N9ot1 = nullptr, *N10pt1 = nullptr, *N11pt1 = nullptr,
            *N12pt1 = nullptr;
    QAction *N17 = nullptr, *N18 = nullptr, *N8 = nullptr, *N9 = nullptr, *N19 = nullptr,
            *N11 = nullptr, *N12 = nullptr;
    QMenu *H1 = nullptr;
    QAction *N10 = nullptr;

    // Context menus of the editor and of the memo list
    QMenu *PopupMenu1 = nullptr;
    QAction *N20 = nullptr, *N21 = nullptr, *N26 = nullptr, *N24 = nullptr, *N25 = nullptr,
            *N22 = nullptr, *N23 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *N31 = nullptr, *N32 = nullptr, *N30 = nullptr, *N29 = nullptr, *N28 = nullptr,
            *N27 = nullptr;

    // The start-up load.
    void FormCreate();

    // Memo commands
    void Button5Click(); // new memo
    void ListBox1Click(); // switch
    void Button1Click(); // save
    void Button7Click(); // overwrite
    void Button4Click(); // delete
    void N31Click(); // up
    void N32Click(); // down
    void N29Click(); // export
    void N33Click(); // import

    // Editing and information commands
    void N14Click(); // undo
    void N15Click(); // redo
    void N17Click(); // cut
    void N18Click(); // paste
    void Button2Click(); // copy all
    void Button6Click(); // copy selection
    void N8pt1Click();
    void N9ot1Click();
    void N10pt1Click();
    void N11pt1Click();
    void N12pt1Click();
    void Button8Click(); // count
    void Button9Click(); // search
    void N10Click(); // version

    // Drafts of unsaved changes
    void N36Click(); // the dropped changes' window
    // After a run that ended without saving its changes: asks whether to restore them.
    void offerLeftBehindDraft();
    // The dropped draft chosen in its window, opened as an import opens a file; the window
    // closes.
    void openDroppedDraft(const QString &id);
    // The dropped draft chosen in its window deleted, after asking.
    void removeDroppedDraft(const QString &id);
    // Every dropped draft deleted, after asking.
    void removeAllDroppedDrafts();

    // Exit
    void Button3Click();
    // The session ends (log-off, shut-down). mayAsk asks the session manager whether the user
    // may be asked now. False when the session should wait: the user chose to stay.
    bool FormSessionEnd(const std::function<bool()> &mayAsk);

    // Forwarding handlers: a menu item that does what a button or another item does, by
    // pressing it.
    void N1Click(); // Button5: new memo
    void N2Click(); // Button1: save
    void N3Click(); // Button7: overwrite
    void N5Click(); // Button4: delete
    void N6Click(); // Button3: exit
    void N8Click(); // Button2: copy all
    void N9Click(); // Button6: copy selection
    void N11Click(); // Button8: count
    void N12Click(); // Button9: search
    void N27Click(); // Button4: delete
    void N20Click(); // N14: undo
    void N21Click(); // N15: redo
    void N24Click(); // N17: cut
    void N25Click(); // N18: paste
    void N22Click(); // N8: copy all
    void N23Click(); // N9: copy selection

    // The menu items that have a shortcut, whose shortcuts reach their commands from both
    // windows: each joins the list as it is made.
    const QList<QAction *> &shortcutActions() const { return m_shortcutActions; }

    // Shows a memo read from the title's memo file (bytes, with that stamp): the editor holds
    // it, the title field its title. The switch, the start-up and the search's loads. Unsaved
    // changes it replaces are kept as a dropped draft, dropped for the cause given; the
    // modified flag stays as it was.
    void showMemo(const QString &title, MemoDocument memo, const FileStamp &stamp,
                  const QByteArray &bytes, DropCause cause = DropCause::Search);

    // Selects the memo list's entry at index (none for -1), as the search's walk leaves it;
    // nothing is loaded.
    void selectEntry(int index);
    // The memos: the list, the open memo, the memo folder and the list file.
    const MemoBook &book() const { return m_book; }
    // The drafts of unsaved changes.
    DraftKeeper *drafts() const { return m_drafts; }
    // Says that drafts are not kept, until the program ends; hidden before.
    QLabel *DraftsNotice = nullptr;
    // Says, where the notice would stand, that the editor holds a restored or reopened draft.
    QLabel *DraftStatus = nullptr;
    // Says that a second start for this folder would run beside this one; hidden until
    // showUnguarded().
    QLabel *GuardNotice = nullptr;
    // The program runs without the one-program guard: GuardNotice is shown.
    void showUnguarded();
    // Says, below the memo list, what the memo folder held that the list did not name and what
    // another program changed under this one (a memo deleted there, the open memo changed
    // while the editor holds changes); hidden until then, and again once the editor holds
    // another memo or is saved.
    QLabel *FolderNotice = nullptr;
    // The program folder or the memo folder changed on disk: the memo list shows what the
    // book takes in, and the open memo the new version when the editor holds no changes.
    void folderChanged();
    DroppedDraftsWindow *DroppedDrafts = nullptr;

signals:
    // The exit command asks the application to end once the handler has returned.
    void terminated();

protected:
    void FormFrameLeftClick(FrameMessage &message) override;
    // Every close of the window that no confirmed way out has settled asks about a changed
    // memo first.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    using Handler = void (TForm6::*)();

    void createControls();
    void createMenus();
    void createPopupMenus();
    // The handler entered through the handler guard, for connect().
    std::function<void()> guarded(Handler handler);
    // A menu command: its action created, named (its object name is its member's name, by
    // which tests and tools find it), given its shortcut, connected and added to the menu.
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, Handler handler,
                        const QKeySequence &shortcut = {});
    // A separator and a submenu, named likewise.
    QAction *addSeparator(QMenu *menu, const QString &name);
    QMenu *addMenu(QMenuBar *bar, const QString &name, const QString &caption);
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);
    void setCharacterSize(int points);
    // The one step that puts content into the editor: a memo file's, a new memo, an import, a
    // draft brought back. Unsaved changes it replaces are kept first as a dropped draft, for the
    // cause given; the book is told what the editor now holds, and tells the drafts.
    void openInEditor(EditorContent content, DropCause cause);
    // The list file written; the memo list shows what was written, with another program's
    // changes merged in.
    void writeListFile();
    // The question dialog with Yes and Cancel (confirmation) or Yes and No (warning); true
    // only for Yes.
    bool askYes(const QString &question, DialogType type);
    // False, after saying so, for an empty title and for one that holds a character no file
    // name may hold: no write ever leaves the memo folder.
    bool acceptTitle(const QString &title, const QString &whenEmpty);
    // How a memo being left is saved: as the switch and the ways out save it, listed when its
    // title had no memo file, or as the new memo command does, its memo file only.
    enum class LeftMemo { ListedIfNew, FileOnly };
    // Asks the command's question about a changed memo and, for Yes, saves it as how says.
    // False when the command stops: the user said Yes for a memo without a usable title.
    bool maybeSave(const QString &question, LeftMemo how);
    // Saves the memo being left under the title, as how says.
    void saveBeingLeft(const QString &title, LeftMemo how);
    // A new memo saved under the title, which has no memo file: listed and selected; a failed
    // write takes the entry out again and leaves the title's entry selected, if the list still
    // has one.
    void saveNew(const QString &title);
    // The editor's memo written over the title's memo file, its entry selected.
    void overwrite(const QString &title);
    // The editor's memo as the book's saves take it: its bytes taken under busy, and another
    // program's version kept on the way shown and said (its title's entry then selected, when
    // selectTitle).
    MemoBook::MemoSource editorMemo(const QString &title, std::optional<BusyScope> &busy,
                                    bool selectTitle = false);
    // Takes the selected entry out, deletes its memo file (kept among the dropped drafts
    // first), writes the list and shows a new, empty memo; unsaved changes dropped for cause.
    void deleteSelectedMemo(DropCause cause);
    void keepDeletedMemo(const QString &title);
    // The way out of the exit command and the close button, after their own question: the
    // save question, then the list file written. False when the program stays.
    bool settleBeforeLeaving();
    // True while the editor holds what the session's end already asked about or saved: the
    // close that ends the session then asks nothing more.
    bool settledForSessionEnd() const;
    // Reads the title's memo file and shows it.
    void loadMemo(const QString &title);
    // Drafts: started for the program folder; what can't be kept is said in DraftsNotice.
    void startDrafts();
    // The way out is taken: unsaved changes become a dropped draft, no live draft stays.
    void leaveDrafts();
    // Says what the editor now holds, unobtrusively: a label, no box.
    void showDraftStatus(const QString &text);
    // What the editor holds as the bytes a save writes (a memo body, or the export while in
    // plain-text mode); the windows paint once they are made.
    QByteArray editorBytes(BusyScope &busy);
    // The file an export writes for the name the user chose.
    static QString fileChosen(const QString &chosen);
    // The memo list shows the book's titles: an entry appended or taken off the end as such,
    // else the whole list anew, the selection staying on its title while that is listed. What
    // the book took in from the memo folder since is told (showTakenIn).
    void showTitles();
    // Tells what the book took in from the memo folder: a count of memos found unlisted, with
    // what else there is to say (notices), in FolderNotice; the other versions of memos kept
    // in one box.
    void showTakenIn(const MemoBook::TakenIn &takenIn, QStringList notices = {});
    void moveEntry(int from, int to);
    // Watches the folders for what other programs change.
    void startFolderWatch();
    // The open memo's file read anew and shown, for an editor that holds no changes.
    void showChangedOpenMemo();
    // FolderNotice shown with the text below the memo list, which makes room; or hidden.
    void showFolderNotice(const QString &text);
    void hideFolderNotice();

    Dialogs &m_dialogs;
    // The start-up load's reads, begun before the controls are built.
    std::unique_ptr<StartUpReader> m_startUpReader;
    QString filename;
    QString listdir;
    QString dir;
    // A way out has asked its questions and goes on; the close that follows asks nothing.
    bool m_leaving = false;
    // The session ends and nobody may be asked: no box is shown.
    bool m_nobodyToAsk = false;
    // The editor's document and its revision when the session's end settled the memo.
    QPointer<QTextDocument> m_settledDocument;
    int m_settledRevision = -1;
    MemoBook m_book;
    // How long after the window is first shown a notice shown before is told again: time for
    // a screen reader to take the new window in.
    static constexpr int noticeAnnounceDelayMs = 500;
    DraftKeeper *m_drafts = nullptr;
    // The drafts told by the book what the editor holds.
    std::unique_ptr<DraftsOfOpenMemo> m_draftsOfOpenMemo;
    bool m_offeredDraft = false;
    MemoFolderWatcher *m_folderWatcher = nullptr;
    // A folder change that came while a box was up, looked at again after a while.
    QTimer *m_folderChangeWaits = nullptr;
    // The memo list's place, given up in part while FolderNotice shows.
    QRect m_listPlace;
    QList<QAction *> m_shortcutActions;
};

extern TForm6 *Form6;
