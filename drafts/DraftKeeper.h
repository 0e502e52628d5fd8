#pragma once

#include "drafts/Draft.h"
#include "drafts/DroppedDraft.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class DraftEditRecorder;
class DraftFolder;
class DraftWriter;
class QTextDocument;

// Keeps what the user typed and has not saved: while the editor's memo has unsaved changes, a
// live draft of it is written, and made durable, no later than a second after any change, on
// the draft writer's thread: while typing goes on, once a second. A command that drops the
// changes keeps them as a dropped draft instead. The keeper is told what the editor shows and
// when a memo is saved (the memo book tells it, through the window's observer), and when its
// changes are about to be dropped; it watches the document itself.
//
// Unsaved means the document's own modified state, which the undo history keeps: undoing back
// to what was saved or loaded leaves no live draft.
//
// Drafts are a safety net, never a condition: when they can't be kept (another run holds the
// folder, a full disk, a read-only or missing state folder) editing and saving go on, and
// cannotKeep() says so once.
class DraftKeeper : public QObject
{
    Q_OBJECT

public:
    // The most a change waits for its live draft: three quarters of a second, so that the
    // draft is on disk within the second even with the write's own time.
    static constexpr int delayMs = 750;

    explicit DraftKeeper(const QString &programFolder, QObject *parent = nullptr);
    ~DraftKeeper() override;

    // Claims the program folder's drafts for this run. False when drafts can't be kept.
    bool start();
    // The live draft of a run that ended without removing it; it is kept among the dropped
    // drafts already.
    std::optional<DroppedDraft> leftBehind() const;
    // Why a draft left behind could not be read, as the error box says it; empty when none.
    QString leftBehindProblem() const;

    // Where a draft's title comes from: the title field.
    void setTitleSource(std::function<QString()> title);

    // The editor shows a memo read from the title's memo file (its bytes as read), or a new
    // memo (no title, no bytes). What it holds now is saved.
    void follow(QTextDocument *document, const QString &readFrom, const FileStamp &stamp,
                const QByteArray &memoBytes);
    // The editor shows content that is no saved memo (an import, a restored draft): unsaved
    // from the start. A restored draft keeps the memo file it was read from. A dropped draft
    // opened (droppedId) holds these changes already: dropped again unedited they are not
    // kept twice, and once saved they leave the dropped drafts.
    void followUnsaved(QTextDocument *document, const QString &readFrom = {},
                       const FileStamp &stamp = {}, const QString &droppedId = {});

    bool hasUnsavedChanges() const;
    // The editor's memo was written to the title's memo file: nothing of it is unsaved.
    void saved(const QString &title, const FileStamp &stamp);
    // The unsaved changes are about to be dropped: they become a dropped draft, marked with
    // the cause. Changes dropped once are not kept again until they change.
    void keepDroppedChanges(DropCause cause);
    // A memo file's bytes before the file is deleted, kept as a dropped draft; returns once the
    // draft is written, or when it can't be.
    void keepDeletedMemo(const QString &title, const QByteArray &bytes);
    // The program ends cleanly: every write done, no live draft left.
    void finish();

    // The dropped drafts, newest first.
    QList<DroppedDraft> dropped();
    // Throws PlatformError when the draft can't be read.
    Draft droppedDraft(const QString &id);
    void removeDropped(const QString &id);
    void removeAllDropped();

signals:
    // Drafts are not kept: said once per run.
    void cannotKeep(const QString &message);

private:
    void watch(QTextDocument *document);
    void edited();
    void writeLive();
    // The recorded edits go to the writer's copy of the memo.
    void catchUp();
    Draft header() const;
    void failed(const QString &message);

    std::unique_ptr<DraftFolder> m_folder;
    std::unique_ptr<DraftWriter> m_writer;
    bool m_keeping = false;
    bool m_saidCannot = false;
    QPointer<QTextDocument> m_document;
    std::unique_ptr<DraftEditRecorder> m_recorder;
    std::function<QString()> m_title;
    QString m_readFrom;
    FileStamp m_readStamp;
    // The document and revision whose changes a dropped draft holds already, and that draft.
    QPointer<QTextDocument> m_keptDocument;
    int m_keptRevision = -1;
    QString m_openedId;
    // Runs from the first change not yet in a live draft.
    QTimer m_due;
};
