#pragma once

#include "book/OpenMemo.h"
#include "platform/files/FolderHandle.h"
#include "store/ListFile.h"
#include "store/ListFileWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class MemoFolderScan;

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
    void removeAt(int index);
    void move(int from, int to);
    // Writes the memo list to the list file, with another program's changes merged in first;
    // the titles become what was written. What the memo folder holds beyond the list is taken
    // in first (takeInFolder); what that took in waits for takeUnreported().
    void writeList();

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
    // The bytes of the title's memo file. A title that holds a path, a link, a fifo or a device
    // there, a file larger than the editor can show: the open or read error. Throws.
    QByteArray readMemo(const QString &title) const;
    // The editor now shows the memo read from the title's file, whose bytes had that stamp.
    void opened(const QString &title, const FileStamp &stamp);
    // The editor now holds a new memo, read from no memo file.
    void openedNew();
    // The editor now holds a draft kept of a memo read from the title's file when it had that
    // stamp (no title: of a new memo). A save still keeps a version written there since.
    void openedDraftOf(const QString &title, const FileStamp &stamp);

    // ---- Saving
    // Before the editor's memo is written to the title's memo file: when that file holds a
    // version another program wrote, keeps it as a memo of its own, listed after the title's
    // entry (the list file written), and returns the copy's title. A memo the editor read from
    // or wrote to that file keeps a copy when the file changed since; a new memo keeps one of
    // any file it would replace, unless the user has just agreed to write over it
    // (overwriteConfirmed). An unreadable file is written over as always.
    std::optional<QString> keepOtherVersion(const QString &title, bool overwriteConfirmed);
    // Writes the memo bytes to the title's memo file; the editor's memo is then that file's.
    // The title is listed from the next list write on: one the list lacks is appended then
    // (after another program's changes, so that a title it listed since keeps its place
    // there), and it stays even when another program has taken it out of the list file.
    void writeMemo(const QString &title, const QByteArray &bytes);
    // The entry at index taken out of the list, its memo file deleted and the list file
    // written. A title that holds a path deletes nothing outside the memo folder.
    void deleteMemo(int index);

private:
    // The memo folder, opened for one operation (StorageLocations::openMemoFolder).
    FolderHandle openMemoFolder() const;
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
    // Titles whose memo files were written since the last list write.
    QStringList m_memosWritten;
    TakenIn m_unreported;
};
