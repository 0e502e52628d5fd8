/*
 * Queues the draft folder's work and the shadow's edits from the window's thread and performs them
 * on a worker thread started in the constructor. enqueue pushes a Task under the mutex and wakes
 * run. run takes the whole queue as one batch, marks itself busy, releases the lock and performs
 * the tasks in order, skipping a live write that a later one would replace at once. flush waits on
 * the idle condition. The destructor lets run finish whatever is queued before the thread is
 * joined. perform turns a PlatformError into at most one writeFailed until a folder task succeeds
 * again.
 */
#include "drafts/DraftWriter.h"

#include "drafts/DraftFolder.h"
#include "drafts/DraftShadow.h"
#include "platform/files/PlatformError.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

// One queued request; only the fields its kind uses are filled, the rest stay default.
struct DraftWriter::Task
{
    enum class Kind {
        RebaseShadow,
        RebaseShadowOnMemoFile,
        ApplyToShadow,
        WriteLiveFromShadow,
        RemoveLive,
        DropLive,
        Drop,
        RemoveDropped,
        RemoveAllDropped,
    };

    Kind kind;
    Draft draft;
    QByteArray bytes;
    QList<DraftEdit> edits;
    QString id;
};

// m_thread is declared last, so the mutex, conditions, queue and flags are built before run starts
// using them.
DraftWriter::DraftWriter(DraftFolder &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_thread([this] { run(); })
{
}

// m_stopping is set under the lock so that run's wait predicate sees it; run breaks only once the
// queue is empty, so every task queued before this is performed before the join.
DraftWriter::~DraftWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DraftWriter::rebaseShadow(const QByteArray &memoBytes, bool fromMemoFile)
{
    enqueue({fromMemoFile ? Task::Kind::RebaseShadowOnMemoFile : Task::Kind::RebaseShadow,
             {},
             memoBytes,
             {},
             {}});
}

void DraftWriter::applyToShadow(QList<DraftEdit> edits)
{
    // An empty list queues nothing.
    if (!edits.isEmpty())
        enqueue({Task::Kind::ApplyToShadow, {}, {}, std::move(edits), {}});
}

void DraftWriter::writeLiveFromShadow(const Draft &draft)
{
    enqueue({Task::Kind::WriteLiveFromShadow, draft, {}, {}, {}});
}

void DraftWriter::removeLive()
{
    enqueue({Task::Kind::RemoveLive, {}, {}, {}, {}});
}

void DraftWriter::dropLive(DropCause cause)
{
    // DropLive carries only the cause, in an otherwise default draft.
    Draft marked;
    marked.cause = cause;
    enqueue({Task::Kind::DropLive, marked, {}, {}, {}});
}

void DraftWriter::drop(const Draft &draft)
{
    enqueue({Task::Kind::Drop, draft, {}, {}, {}});
}

void DraftWriter::removeDropped(const QString &id)
{
    enqueue({Task::Kind::RemoveDropped, {}, {}, {}, id});
}

void DraftWriter::removeAllDropped()
{
    enqueue({Task::Kind::RemoveAllDropped, {}, {}, {}, {}});
}

void DraftWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // The queue alone is not enough: run empties it before performing the batch, so m_busy covers
    // the batch still in progress.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void DraftWriter::enqueue(Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

// The tasks that write, remove or move the live draft; Drop and the shadow tasks don't count, so
// they never stop a live write from being skipped.
bool DraftWriter::touchesLive(const Task &task)
{
    switch (task.kind) {
    case Task::Kind::WriteLiveFromShadow:
    case Task::Kind::RemoveLive:
    case Task::Kind::DropLive:
        return true;
    default:
        return false;
    }
}

void DraftWriter::run()
{
    // A long memo's draft keeps this thread busy for a good part of a second; where it shares
    // the processors with the window's thread and other programs, the typing comes first. On
    // Linux a thread's niceness is its own; failing to lower it changes nothing else.
    ::setpriority(PRIO_PROCESS, ::gettid(), 10);
    // Made here rather than in the constructor, so the shadow lives on the thread that uses it.
    m_shadow = std::make_unique<DraftShadow>();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            if (m_stopping)
                break;
            continue;
        }
        // Swapping takes every queued task at once, so the window's thread can keep enqueuing
        // while the batch runs unlocked.
        std::deque<Task> batch;
        batch.swap(m_queue);
        m_busy = true;
        lock.unlock();
        for (auto it = batch.begin(); it != batch.end(); ++it) {
            const bool isLiveWrite = it->kind == Task::Kind::WriteLiveFromShadow;
            // A live write followed by another before anything else reads or moves the live
            // draft would be replaced at once: only the newest one is written. The edits in
            // between still reach the shadow, in order.
            const auto next = std::find_if(it + 1, batch.end(), touchesLive);
            // E.g. [write A, apply, write B]: the next live task after A is B, so A is skipped,
            // the edits are applied and B encodes them. In [write A, dropLive, write B] A is
            // written, since dropLive moves it first.
            if (isLiveWrite && next != batch.end() && next->kind == Task::Kind::WriteLiveFromShadow)
                continue;
            perform(*it);
        }
        batch.clear(); // the drafts' bytes go before the owner is told all is done
        lock.lock();
        // Cleared under the lock, and every flush waiting is woken, not just one.
        m_busy = false;
        m_idle.notify_all();
    }
    lock.unlock();
    // Destroyed on this thread, where it was made.
    m_shadow.reset();
}

void DraftWriter::perform(Task &task)
{
    try {
        switch (task.kind) {
        case Task::Kind::RebaseShadow:
            m_shadow->rebase(task.bytes);
            return;
        case Task::Kind::RebaseShadowOnMemoFile:
            m_shadow->rebase(task.bytes, DraftShadow::Base::MemoFile);
            return;
        case Task::Kind::ApplyToShadow:
            for (const DraftEdit &edit : std::as_const(task.edits))
                m_shadow->apply(edit);
            return;
        case Task::Kind::WriteLiveFromShadow:
            // The body and preview are the shadow's state after every earlier task in queue order.
            task.draft.body = m_shadow->body();
            {
                const DraftShadow::Preview preview = m_shadow->preview();
                task.draft.previewKind = preview.kind;
                task.draft.preview = preview.text;
            }
            m_folder.writeLive(task.draft);
            break;
        case Task::Kind::RemoveLive:
            m_folder.removeLive();
            break;
        case Task::Kind::DropLive:
            m_folder.dropLive(task.draft.cause);
            break;
        case Task::Kind::Drop:
            // Only a draft that has neither a preview text nor another preview kind gets its
            // body's first line.
            if (task.draft.preview.isEmpty() && task.draft.previewKind == PreviewKind::FirstLine)
                task.draft.preview = DraftShadow::firstLineOf(task.draft.body);
            m_folder.drop(task.draft);
            break;
        case Task::Kind::RemoveDropped:
            m_folder.removeDropped(task.id);
            break;
        case Task::Kind::RemoveAllDropped:
            m_folder.removeAllDropped();
            break;
        }
        // Reached only by folder tasks: the shadow cases return earlier, so they neither report a
        // failure nor end one.
        m_failing = false;
    } catch (const PlatformError &error) {
        // One signal per run of failures; later failures stay silent until a folder task succeeds.
        if (!m_failing)
            emit writeFailed(error.message());
        m_failing = true;
    }
}
