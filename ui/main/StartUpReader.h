#pragma once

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
