#pragma once

#include "book/OpenMemo.h"
#include "platform/files/FolderHandle.h"
#include "store/ListFile.h"
#include "store/ListFileWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class MemoFolderScan;

class OpenMemoObserver;

// The memos of one program folder and what the memo commands do to them, without a window:
// the memo list, the memo the editor holds, the memo folder and the list file. The windows
// ask the user, call the book and show what it did; every decision about the files is made
// here, once.
//
// The memo folder may be shared with other programs (the same folder on another machine, kept
// in step by a synchronising service): the list file's writes merge what another program
// changed since, and a memo write over a file changed elsewhere keeps that version first.
// Failures throw PlatformError; what the book did before the throw stays done.
class MemoBook
{
public:
    // Why a title can't be saved under.
    enum class TitleProblem { None, Empty, NotAFileName };

    // What another program changed in the memo folder since the book last looked.
    struct Refreshed
    {
        // The memo list now differs from before: another program's list merged in, or titles
        // taken out.
        bool titlesChanged = false;
        // Titles that left the list with their memo files: deleted elsewhere.
        QStringList removed;
        // The open memo's file holds a version this program has not read or written, or is
        // gone: each said once, until the file changes again.
        bool openMemoChanged = false;
        bool openMemoGone = false;

        bool anything() const
        {
            return titlesChanged || !removed.isEmpty() || openMemoChanged || openMemoGone;
        }
    };

    // The editor's memo as a save takes it.
    struct MemoSource
    {
        // The memo's bytes, taken when the write comes, before another version is looked for:
        // a file that holds them already keeps no copy.
        std::function<QByteArray()> bytes;
        // Told, before the memo is written, that another program's version of its file was kept
        // as a memo of its own (the copy's title), listed and the list file written.
        std::function<void(const QString &copy)> keptOtherVersion;
    };

    // What a command did.
    struct Outcome
    {
        // The title the command refused to save under; nothing was done.
        TitleProblem refused = TitleProblem::None;
        // The title whose memo file was written.
        QString written;
        // The title another program's version of that file was kept under, as a memo of its own.
        std::optional<QString> keptAs;
        // The title appended to the memo list.
        QString listed;
        // The title taken out of the memo list.
        QString removed;
        bool listWritten = false;
    };

    // An imported file: the title it is offered under and its bytes.
    struct Imported
    {
        QString title;
        QByteArray bytes;
    };

    // What a look at the memo folder took into the memo list.
    struct TakenIn
    {
        // Memo files no title opened, listed at the end, oldest first.
        QStringList adopted;
        // Another version of a memo, left by a synchronising service under a name of its own
        // (or a file whose name differs from a listed memo's only in letter case): (the
        // memo's title, the title the version now has, listed right after it).
        QList<std::pair<QString, QString>> copies;
        // Such versions that held what the memo or a version already listed holds: removed.
        int duplicatesRemoved = 0;
        // A service's copy of the list file was merged into the memo list, then removed.
        bool listMerged = false;

        bool isEmpty() const
        {
            return adopted.isEmpty() && copies.isEmpty() && duplicatesRemoved == 0 && !listMerged;
        }
        void add(const TakenIn &other);
    };

    // The memos beside the program: the memo folder and the list file in programFolder.
    explicit MemoBook(const QString &programFolder = {});

    const QString &programFolder() const { return m_programFolder; }
    const QString &memoFolder() const { return m_memoFolder; }
    QString listFilePath() const;
    // The list file as last read or written, and the encoding it is written in.
    const ListFileWriter &listFile() const { return m_listFile; }

    // ---- Start-up
    // Creates the memo folder when nothing stands at its name: a link there is left as it is.
    void makeMemoFolder();
    // True when a list file stands, a regular file reached through no link.
    bool hasListFile() const;
    // The list file as read: its entries become the memo list.
    void takeListFile(ListFile::Content read);

    // ---- The memo list
    const QStringList &titles() const { return m_titles; }
    // The first entry that is the title, letter case ignored; -1.
    int indexOf(const QString &title) const;
    void append(const QString &title);
    // Writes the memo list to the list file, with another program's changes merged in first;
    // the titles become what was written. What the memo folder holds beyond the list is taken
    // in first (takeInFolder); what that took in waits for takeUnreported().
    void writeList();
    // Takes in what another program changed in the memo folder and the list file: a list file
    // rewritten there is merged into the memo list as a list write would merge it (and becomes
    // the one known; nothing is written), a listed memo whose file is gone leaves the list, and
    // the open memo's file is compared with what the editor holds. What this program wrote
    // itself is no change. Through a memo folder that can't be opened no title leaves the list.
    Refreshed refresh();

    // ---- The memo folder is the set of memos
    // Takes into the memo list what the memo folder holds and the list lacks. A synchronising
    // service's copies of the list file (in the program folder) are merged in as one more
    // version of the list, then removed. Its conflict copies of a memo, and a file whose name
    // differs only in letter case from a listed memo's, become the memo's other version as
    // keepOtherVersion keeps one: renamed to the memo's title and the time (the one the name
    // gives, else the file's), listed right after the memo; one holding what the memo or a
    // version listed for it holds is removed instead. Every other memo file no title opens is
    // listed at the end, oldest first. Only regular files within the size limit count, never
    // the temporaries of this program or of a service. The list file is written when
    // anything was taken in. Shows nothing; throws PlatformError (what was taken in before
    // stays in the memo list).
    TakenIn takeInFolder();
    // What the list writes took in since last asked, for the window to tell.
    TakenIn takeUnreported() { return std::exchange(m_unreported, {}); }

    // ---- Titles
    // What stops a save under the title: none, an empty title, or a character no file name
    // may hold (so no write ever leaves the memo folder).
    static TitleProblem checkTitle(const QString &title);
    // True when the title names a file of its own in the memo folder: no problem above, and
    // neither "." nor "..". What a save nobody could be asked about requires.
    static bool canNameFile(const QString &title);
    // An imported file's title: its name without the folder and without the extension (from
    // the last dot).
    static QString titleOfImportedFile(const QString &path);
    // True when something other than a folder stands at the title's memo file.
    bool memoExists(const QString &title) const;

    // ---- The open memo
    const OpenMemo &openMemo() const { return m_open; }
    // One more who is told what the editor holds and when it is saved; none by default. Not
    // owned.
    void addObserver(OpenMemoObserver *observer) { m_observers.append(observer); }
    // The bytes of the title's memo file. A title that holds a path, a link, a fifo or a device
    // there, a file larger than the editor can show: the open or read error. Throws.
    QByteArray readMemo(const QString &title) const;
    // The editor now shows the memo read from the title's file, whose bytes (when given) had
    // that stamp.
    void opened(const QString &title, const FileStamp &stamp, const QByteArray &bytes = {});
    // The editor now holds a new memo, read from no memo file.
    void openedNew();
    // The editor now holds content no memo file holds: a draft kept of a memo read from the
    // title's file when it had that stamp (no title: of a new memo, an import). A save still
    // keeps a version written there since. droppedId: the dropped draft it came from, if any.
    void openedDraftOf(const QString &title, const FileStamp &stamp, const QString &droppedId = {});

    // ---- Saving
    // Before the editor's memo is written to the title's memo file: when that file holds a
    // version another program wrote, keeps it as a memo of its own, listed after the title's
    // entry (the list file written), and returns the copy's title. A memo the editor read from
    // or wrote to that file keeps a copy when the file changed since; a new memo keeps one of
    // any file it would replace, unless the user has just agreed to write over it
    // (overwriteConfirmed). An unreadable file is written over as always, and a file that
    // already holds the bytes about to be written (writing, when given) keeps no copy.
    std::optional<QString> keepOtherVersion(const QString &title, bool overwriteConfirmed,
                                            std::optional<QByteArrayView> writing = std::nullopt);
    // Writes the memo bytes to the title's memo file; the editor's memo is then that file's.
    // The title is listed from the next list write on: one the list lacks is appended then
    // (after another program's changes, so that a title it listed since keeps its place
    // there), and it stays even when another program has taken it out of the list file.
    void writeMemo(const QString &title, const QByteArray &bytes);
    // The entry at index taken out of the list, its memo file deleted and the list file
    // written. A title that holds a path deletes nothing outside the memo folder.
    Outcome deleteMemo(int index);

    // ---- Whole commands
    // Each save checks the title first (refused: nothing done), keeps another program's version
    // of the file as keepOtherVersion() says, then writes. A failure throws, and no outcome is
    // returned: what was done before stays done, except where a command says otherwise, and
    // the titles and the open memo say what that was.
    //
    // A memo saved under a title no memo file has: listed at the end, written and the list
    // file written. A failed write takes the last entry out again.
    Outcome saveNew(const QString &title, const MemoSource &memo);
    // A memo written over the title's memo file, which the user agreed to: the list file
    // written.
    Outcome overwrite(const QString &title, const MemoSource &memo);
    // The memo being left (the switch, the ways out) saved under its title; a title that had no
    // memo file is then listed at the end and the list file written.
    Outcome saveBeingLeft(const QString &title, const MemoSource &memo);
    // The memo being replaced by a new one saved under its title: its memo file only, listed or
    // not.
    Outcome saveBeforeNew(const QString &title, const MemoSource &memo);
    // The entry at from moved to to, and the order kept in the list file at once.
    Outcome moveMemo(int from, int to);
    // Reads the file a user chose to import. Throws.
    static Imported importFile(const QString &path);
    // Writes an exported memo's bytes to the file a user chose, replacing what stands there.
    // Throws.
    static void exportFile(const QString &path, const QByteArray &bytes);

private:
    void removeAt(int index);
    void move(int from, int to);
    // The memo's bytes written under the title after keeping another program's version.
    void writeFrom(const QString &title, const MemoSource &memo, bool overwriteConfirmed,
                   Outcome &outcome);
    // The memo folder, opened for one operation (StorageLocations::openMemoFolder).
    FolderHandle openMemoFolder() const;
    // takeInFolder() on the memo folder as opened and listed.
    TakenIn takeInFolder(const FolderHandle &memoFolder, MemoFolderScan &scan);
    // takeInFolder's changes to the memo list, without the list write; the names of the list
    // file's copies merged in go to listCopies, to be removed once the list is written.
    TakenIn takeIn(const FolderHandle &memoFolder, MemoFolderScan &scan, QStringList &listCopies);
    // The list write alone, a title whose memo file the scan found kept by the merge.
    void writeListFile(const MemoFolderScan &scan, const QStringList &listCopies);
    // A conflict copy (the file of that name) of the memo of that title taken in.
    void takeInCopy(const FolderHandle &memoFolder, const MemoFolderScan &scan,
                    const QString &title, const QString &name, const QDateTime &time,
                    TakenIn &takenIn);
    // Writes the other version, read from the file of that name, as a new memo file of a title
    // no memo has; returns the title.
    QString keepCopy(const FolderHandle &memoFolder, const QString &title, const QString &name,
                     const QByteArray &other);

    QString m_programFolder;
    QString m_memoFolder;
    ListFileWriter m_listFile;
    QStringList m_titles;
    OpenMemo m_open;
    QList<OpenMemoObserver *> m_observers;
    // Titles whose memo files were written since the last list write.
    QStringList m_memosWritten;
    TakenIn m_unreported;
    // What refresh() last said of the open memo's file: the version it found, or no file
    // (FileStamp()) when it found it gone; none yet.
    std::optional<FileStamp> m_reported;
    // Titles another program's list brought in before their memo files came (case-folded).
    QSet<QString> m_awaitingFile;
};
