#include "ui/main/StartUpReader.h"

#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/richedit/MemoDocument.h"
#include "store/MemoFolder.h"
#include "store/MemoTitle.h"
#include "store/StorageLocations.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Runs work on a thread of its own; its answer, or what it threw, goes to the future.
template<typename Answer, typename Work>
std::thread runAnswering(std::future<Answer> &answer, Work work)
{
    std::promise<Answer> promise;
    answer = promise.get_future();
    return std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        try {
            promise.set_value(work());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    });
}

} // namespace

StartUpReader::StartUpReader(const QString &programDirectory)
{
    if (programDirectory.isEmpty())
        return;
    // Asked first, so that this thread, not a reading one, is the one Qt takes as its main
    // thread when the application object doesn't exist yet.
    QThread *const owner = QThread::currentThread();

    std::promise<QString> firstTitle;
    std::future<QString> title = firstTitle.get_future();
    std::future<bool> started = m_applicationStarted.emplace().get_future();
    m_listThread = runAnswering(m_pendingList,
                                [programDirectory, firstTitle = std::move(firstTitle)]() mutable {
                                    return readList(programDirectory, firstTitle);
                                });
    m_memoThread = runAnswering(m_pendingMemo,
                                [programDirectory, title = std::move(title),
                                 started = std::move(started), owner]() mutable {
                                    const QString first = title.get();
                                    return started.get() && !first.isNull()
                                        ? readMemo(programDirectory, first, owner)
                                        : MemoRead();
                                });
    if (QCoreApplication::instance())
        applicationStarted();
}

StartUpReader::~StartUpReader()
{
    finish();
}

StartUpReader::ListRead StartUpReader::readList(const QString &programDirectory,
                                                std::promise<QString> &firstTitle)
{
    ListRead read;
    read.programDirectory = programDirectory;
    const QString memoFolder = StorageLocations::memoFolder(programDirectory);
    bool named = false;
    // The memo thread waits for this: a null title when there is no memo to read.
    const auto nameMemo = [&](const QString &title) {
        if (!std::exchange(named, true))
            firstTitle.set_value(title);
    };
    // A title naming no memo file is read when asked for.
    const auto nameIfFile = [&](const QString &title) {
        if (FileSystem::directoryExists(memoFolder) && MemoTitle::canNameFile(title))
            nameMemo(title);
    };
    const FolderHandle programFolder = StorageLocations::openProgramFolder(programDirectory);
    bool readable = true;
    if (FileSystem::fileExists(programFolder, QStringLiteral("list"))) {
        // A failure is left to the read when asked for: this may run before the application
        // has set the user's language, which the failure's message is in.
        try {
            read.list = ListFile::read(programFolder, QStringLiteral("list"), nameIfFile);
        } catch (const PlatformError &) {
            readable = false;
        }
    }
    if (readable) {
        // The list as read stays for list(); the book gets a copy, which shares its titles.
        read.book = beginBook(programDirectory, read.list, read.takenIn);
        // No list named a memo: the first memo taken in, if any.
        if (!read.book->titles().isEmpty())
            nameIfFile(read.book->titles().constFirst());
    }
    nameMemo(QString());
    return read;
}

MemoBook StartUpReader::beginBook(const QString &programDirectory,
                                  std::optional<ListFile::Content> list, MemoBook::TakenIn &takenIn)
{
    MemoBook book(programDirectory);
    if (list)
        book.takeListFile(std::move(*list));
    try {
        takenIn = book.takeInFolder();
    } catch (const PlatformError &) {
    }
    return book;
}

StartUpReader::MemoRead StartUpReader::readMemo(const QString &programDirectory,
                                                const QString &title, QThread *owner)
{
    MemoRead read;
    read.programDirectory = programDirectory;
    read.title = title;
    try {
        read.bytes
            = MemoFolder::readMemo(StorageLocations::openMemoFolder(programDirectory), title);
        read.stamp = FileStamp::of(read.bytes);
        read.memo = MemoDocument::read(read.bytes);
        // Only this thread may hand the document to the one that shows it.
        read.memo->document->moveToThread(owner);
    } catch (...) {
        read.memo.reset();
        read.failure = std::current_exception();
    }
    return read;
}

StartUpReader::ListRead &StartUpReader::listRead()
{
    if (m_pendingList.valid())
        m_list = m_pendingList.get();
    if (!m_list)
        m_list.emplace();
    return *m_list;
}

StartUpReader::MemoRead &StartUpReader::memoRead()
{
    if (m_pendingMemo.valid())
        m_memo = m_pendingMemo.get();
    if (!m_memo)
        m_memo.emplace();
    return *m_memo;
}

ListFile::Content StartUpReader::list(const QString &programDirectory)
{
    ListRead &ahead = listRead();
    if (!ahead.programDirectory.isNull() && ahead.programDirectory == programDirectory
        && ahead.list) {
        ahead.programDirectory.clear();
        return *std::exchange(ahead.list, std::nullopt);
    }
    return ListFile::read(StorageLocations::openProgramFolder(programDirectory),
                          QStringLiteral("list"));
}

MemoBook StartUpReader::book(const QString &programDirectory, MemoBook::TakenIn &takenIn)
{
    ListRead &ahead = listRead();
    if (!ahead.programDirectory.isNull() && ahead.programDirectory == programDirectory
        && ahead.book) {
        ahead.programDirectory.clear();
        ahead.list.reset();
        takenIn = std::exchange(ahead.takenIn, {});
        return *std::exchange(ahead.book, std::nullopt);
    }
    std::optional<ListFile::Content> read;
    if (FileSystem::fileExists(StorageLocations::openProgramFolder(programDirectory),
                               QStringLiteral("list")))
        read = list(programDirectory);
    return beginBook(programDirectory, std::move(read), takenIn);
}

MemoDocument StartUpReader::memo(const QString &programDirectory, const QString &title,
                                 FileStamp *stamp, QByteArray *bytes)
{
    MemoRead &ahead = memoRead();
    const bool readAhead = !ahead.title.isNull() && ahead.programDirectory == programDirectory
        && ahead.title == title;
    MemoRead read = readAhead ? std::exchange(ahead, MemoRead())
                              : readMemo(programDirectory, title, QThread::currentThread());
    if (read.failure)
        std::rethrow_exception(read.failure);
    if (stamp)
        *stamp = read.stamp;
    if (bytes)
        *bytes = read.bytes;
    return std::move(*read.memo);
}

void StartUpReader::applicationStarted()
{
    releaseMemoThread(true);
}

void StartUpReader::releaseMemoThread(bool applicationStarted)
{
    if (m_applicationStarted) {
        m_applicationStarted->set_value(applicationStarted);
        m_applicationStarted.reset();
    }
}

void StartUpReader::finish()
{
    releaseMemoThread(false);
    for (std::thread *thread : {&m_listThread, &m_memoThread}) {
        if (thread->joinable())
            thread->join();
    }
    m_pendingList = {};
    m_pendingMemo = {};
    m_list.reset();
    m_memo.reset();
}
