#include "ui/main/StartUpReader.h"

#include "platform/files/FileSystem.h"
#include "platform/richedit/MemoDocument.h"
#include "store/MemoFolder.h"
#include "store/StorageLocations.h"

#include <QThread>

StartUpReader::StartUpReader(const QString &programDirectory)
{
    std::promise<Reads> answers;
    m_pending = answers.get_future();
    m_thread = std::thread([programDirectory, answers = std::move(answers),
                            owner = QThread::currentThread()]() mutable {
        try {
            answers.set_value(readAll(programDirectory, owner));
        } catch (...) {
            answers.set_exception(std::current_exception());
        }
    });
}

StartUpReader::~StartUpReader()
{
    finish();
}

StartUpReader::Reads StartUpReader::readAll(const QString &programDirectory, QThread *owner)
{
    Reads reads;
    reads.listFile = StorageLocations::listFile(programDirectory);
    if (!FileSystem::fileExists(reads.listFile))
        return reads;
    try {
        reads.list = ListFile::read(reads.listFile);
    } catch (...) {
        reads.listFailure = std::current_exception();
        return reads;
    }

    const QString memoFolder = StorageLocations::memoFolder(programDirectory);
    if (reads.list->entries.isEmpty() || !FileSystem::directoryExists(memoFolder))
        return reads;
    reads.memoPath = MemoFolder::memoPath(memoFolder, reads.list->entries.constFirst());
    try {
        const QByteArray bytes = FileSystem::readWholeFile(reads.memoPath);
        reads.memoStamp = FileStamp::of(bytes);
        reads.memo = MemoDocument::read(bytes);
        // Only this thread may hand the document to the one that shows it.
        reads.memo->document->moveToThread(owner);
    } catch (...) {
        reads.memo.reset();
        reads.memoFailure = std::current_exception();
    }
    return reads;
}

StartUpReader::Reads &StartUpReader::reads()
{
    if (m_pending.valid())
        m_reads = m_pending.get();
    if (!m_reads)
        m_reads.emplace();
    return *m_reads;
}

ListFile::Content StartUpReader::list(const QString &listFile)
{
    Reads &done = reads();
    if (done.listFile != listFile)
        return ListFile::read(listFile);
    done.listFile.clear();
    if (done.listFailure)
        std::rethrow_exception(std::exchange(done.listFailure, nullptr));
    if (!done.list)
        return ListFile::read(listFile);
    return *std::exchange(done.list, std::nullopt);
}

MemoDocument StartUpReader::memo(const QString &memoPath, FileStamp *stamp)
{
    Reads &done = reads();
    if (done.memoPath != memoPath) {
        const QByteArray bytes = FileSystem::readWholeFile(memoPath);
        if (stamp)
            *stamp = FileStamp::of(bytes);
        return MemoDocument::read(bytes);
    }
    done.memoPath.clear();
    if (done.memoFailure)
        std::rethrow_exception(std::exchange(done.memoFailure, nullptr));
    if (stamp)
        *stamp = done.memoStamp;
    return *std::exchange(done.memo, std::nullopt);
}

void StartUpReader::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    m_pending = {};
    m_reads.reset();
}
