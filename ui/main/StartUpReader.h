#pragma once

#include "book/MemoBook.h"
#include "platform/richedit/MemoDocument.h"
#include "store/FileStamp.h"
#include "store/ListFile.h"

#include <QString>

#include <exception>
#include <future>
#include <optional>
#include <thread>

class QThread;

// The start-up load's two reads, the list file and the first memo in it, begun on threads of
// their own as soon as the program starts, so that the disk and the parsing overlap setting
// up Qt and building the window. The memo is read as soon as the list's first line names it,
// beside the parse of the rest of the list. Each answer is what reading the file then and
// there gives and is given once; a read the threads did not do (another folder or title, no list
// file or no memo folder when they looked, a list file they could not read) is done when it is
// asked for, so that its failure is reported as any other.
class StartUpReader
{
public:
    // An empty directory begins no reads: every answer is read when asked for.
    explicit StartUpReader(const QString &programDirectory);
    // Waits for the threads.
    ~StartUpReader();

    // As ListFile::read of the program folder's list file. Throws PlatformError.
    ListFile::Content list(const QString &programDirectory);
    // The program folder's memo book as the start-up load begins it: the list file read, when
    // one stands (a failure to read it thrown as list() throws it), and the memo folder's
    // files taken in (MemoBook::takeInFolder), which on a folder of many files is the long
    // part and is done beside the window's building. What that took in goes to takenIn. A
    // failure of the look at the folder is not reported here: what it took in before stays
    // in the book, whose next list write tells its own failure.
    MemoBook book(const QString &programDirectory, MemoBook::TakenIn &takenIn);
    // As MemoDocument::read of the bytes of the title's memo file (MemoFolder::readMemo in
    // the program folder's memo folder); the document belongs to the calling thread. stamp
    // and bytes, when given, receive the stamp of the bytes read and the bytes. Throws
    // PlatformError.
    MemoDocument memo(const QString &programDirectory, const QString &title,
                      FileStamp *stamp = nullptr, QByteArray *bytes = nullptr);
    // To be called once the application object exists, when this was made before it: the
    // memo's document takes the application's font, so the memo is read only from then on.
    void applicationStarted();
    // Drops what was not asked for; every later answer is read when asked for.
    void finish();

private:
    struct ListRead
    {
        QString programDirectory;
        std::optional<ListFile::Content> list;
        // The book begun from the list (or from no list file) with the folder taken in.
        std::optional<MemoBook> book;
        MemoBook::TakenIn takenIn;
    };
    struct MemoRead
    {
        QString programDirectory;
        QString title;
        std::optional<MemoDocument> memo;
        FileStamp stamp;
        QByteArray bytes;
        std::exception_ptr failure;
    };

    static ListRead readList(const QString &programDirectory, std::promise<QString> &firstTitle);
    // The book of the program folder: the list as read (none when no list file stood), then
    // the memo folder taken in.
    static MemoBook beginBook(const QString &programDirectory,
                              std::optional<ListFile::Content> list, MemoBook::TakenIn &takenIn);
    static MemoRead readMemo(const QString &programDirectory, const QString &title, QThread *owner);
    void releaseMemoThread(bool applicationStarted);
    ListRead &listRead();
    MemoRead &memoRead();

    // The answers are taken as soon as a thread has them; the threads themselves are joined
    // only when the reads are finished.
    std::future<ListRead> m_pendingList;
    std::future<MemoRead> m_pendingMemo;
    std::thread m_listThread;
    std::thread m_memoThread;
    // Tells the memo thread whether the application started (or that it never will).
    std::optional<std::promise<bool>> m_applicationStarted;
    std::optional<ListRead> m_list;
    std::optional<MemoRead> m_memo;
};
