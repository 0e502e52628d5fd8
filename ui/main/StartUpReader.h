#pragma once

#include "platform/richedit/MemoDocument.h"
#include "store/FileStamp.h"
#include "store/ListFile.h"

#include <QString>

#include <exception>
#include <future>
#include <optional>
#include <thread>

// The start-up load's two reads, the list file and the first memo in it, begun on a thread
// of their own as soon as the main window starts being built, so that the disk and the RTF
// parse overlap building the window. Each answer is what reading the file then and there
// gives, a failure included, and is given once; a read the thread did not do (another path,
// no list file or no memo folder when it looked) is done when it is asked for.
class StartUpReader
{
public:
    explicit StartUpReader(const QString &programDirectory);
    // Waits for the thread.
    ~StartUpReader();

    // As ListFile::read. Throws PlatformError.
    ListFile::Content list(const QString &listFile);
    // As MemoDocument::read of the file's bytes; the document belongs to the calling thread.
    // stamp, when given, receives the stamp of the bytes read. Throws PlatformError.
    MemoDocument memo(const QString &memoPath, FileStamp *stamp = nullptr);
    // Drops what was not asked for; every later answer is read when asked for.
    void finish();

private:
    struct Reads
    {
        QString listFile;
        std::optional<ListFile::Content> list;
        std::exception_ptr listFailure;
        QString memoPath;
        std::optional<MemoDocument> memo;
        FileStamp memoStamp;
        std::exception_ptr memoFailure;
    };

    static Reads readAll(const QString &programDirectory, QThread *owner);
    Reads &reads();

    // The answers are taken as soon as the thread has them; the thread itself is joined
    // only when the reads are finished.
    std::future<Reads> m_pending;
    std::thread m_thread;
    std::optional<Reads> m_reads;
};
