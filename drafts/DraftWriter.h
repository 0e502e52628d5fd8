#pragma once

#include "drafts/Draft.h"
#include "drafts/DraftEdit.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class DraftFolder;
class DraftShadow;

// Does the draft folder's work on a thread of its own, in the order it was asked for: the
// window's thread only queues, it never waits on the disk. Of live drafts queued one after
// another only the newest is written; every write is atomic and made durable.
//
// It also keeps the DraftShadow of the editor's memo: rebased from the memo's bytes, fed the
// recorder's edits, and encoded here when a live draft is to be taken from it.
//
// The folder is used on the writer's thread only from construction until the writer is
// destroyed, except after flush(), when the queue is empty and the owner may read it.
class DraftWriter : public QObject
{
    Q_OBJECT

public:
    explicit DraftWriter(DraftFolder &folder, QObject *parent = nullptr);
    // Finishes everything queued first.
    ~DraftWriter() override;

    // The shadow becomes the memo as read from these bytes, or an empty memo. Read from a memo
    // file, the live drafts' previews show what differs from it.
    void rebaseShadow(const QByteArray &memoBytes, bool fromMemoFile = false);
    // The shadow becomes the memo these edits give, one replacing everything among them.
    void applyToShadow(QList<DraftEdit> edits);
    // The draft with its body and preview from the shadow, encoded on the writer's thread.
    void writeLiveFromShadow(const Draft &draft);
    void removeLive();
    // The live draft as last written becomes a dropped draft: to drop the latest edits, queue
    // their live write first.
    void dropLive(DropCause cause = DropCause::Unknown);
    // A draft without a preview gets its body's first line.
    void drop(const Draft &draft);
    void removeDropped(const QString &id);
    void removeAllDropped();

    // Waits until everything queued so far is done.
    void flush();

signals:
    // A draft could not be written; sent once, until a write succeeds again. Emitted from the
    // writer's thread: a connection to an object of the window's thread is queued.
    void writeFailed(const QString &message);

private:
    struct Task;

    void enqueue(Task task);
    void run();
    void perform(Task &task);
    static bool touchesLive(const Task &task);

    DraftFolder &m_folder;
    std::unique_ptr<DraftShadow> m_shadow; // made and used on the writer's thread
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_failing = false; // only on the writer's thread
    std::thread m_thread;
};
