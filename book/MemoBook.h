#pragma once

#include "book/OpenMemo.h"
#include "platform/files/FolderHandle.h"
#include "store/ListFile.h"
#include "store/ListFileWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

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
    // the titles become what was written.
    void writeList();
    // Takes in what another program changed in the memo folder and the list file: a list file
    // rewritten there is merged into the memo list as a list write would merge it (and becomes
    // the one known; nothing is written), a listed memo whose file is gone leaves the list, and
    // the open memo's file is compared with what the editor holds. What this program wrote
    // itself is no change. Through a memo folder that can't be opened no title leaves the list.
    Refreshed refresh();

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
    // (overwriteConfirmed). An unreadable file is written over as always, and a file that
    // already holds the bytes about to be written (writing, when given) keeps no copy.
    std::optional<QString> keepOtherVersion(const QString &title, bool overwriteConfirmed,
                                            std::optional<QByteArrayView> writing = std::nullopt);
    // Writes the memo bytes to the title's memo file; the editor's memo is then that file's.
    // The title stays listed at the next list write, even when another program has taken it
    // out of the list file since.
    void writeMemo(const QString &title, const QByteArray &bytes);
    // The entry at index taken out of the list, its memo file deleted and the list file
    // written. A title that holds a path deletes nothing outside the memo folder.
    void deleteMemo(int index);

private:
    // The memo folder, opened for one operation (StorageLocations::openMemoFolder).
    FolderHandle openMemoFolder() const;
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
    // What refresh() last said of the open memo's file: the version it found, or no file
    // (FileStamp()) when it found it gone; none yet.
    std::optional<FileStamp> m_reported;
    // Titles another program's list brought in before their memo files came (case-folded).
    QSet<QString> m_awaitingFile;
};
