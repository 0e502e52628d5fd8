#include "drafts/DraftKeeper.h"

#include "drafts/DraftEditRecorder.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftWriter.h"

#include <QTextDocument>

DraftKeeper::DraftKeeper(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_folder(std::make_unique<DraftFolder>(programFolder))
{
    m_due.setSingleShot(true);
    m_due.setInterval(delayMs);
    connect(&m_due, &QTimer::timeout, this, &DraftKeeper::writeLive);
}

DraftKeeper::~DraftKeeper()
{
    // The recorder lets go of the document first; the writer finishes its queue.
    m_recorder.reset();
    m_writer.reset();
}

bool DraftKeeper::start()
{
    if (!m_folder->claim()) {
        failed({});
        return false;
    }
    m_writer = std::make_unique<DraftWriter>(*m_folder);
    connect(m_writer.get(), &DraftWriter::writeFailed, this, &DraftKeeper::failed,
            Qt::QueuedConnection);
    m_keeping = true;
    return true;
}

std::optional<DroppedDraft> DraftKeeper::leftBehind() const
{
    return m_keeping ? m_folder->leftBehind() : std::nullopt;
}

QString DraftKeeper::leftBehindProblem() const
{
    return m_keeping ? m_folder->leftBehindProblem() : QString();
}

void DraftKeeper::setTitleSource(std::function<QString()> title)
{
    m_title = std::move(title);
}

void DraftKeeper::follow(QTextDocument *document, const QString &readFrom, const FileStamp &stamp,
                         const QByteArray &memoBytes)
{
    m_readFrom = readFrom;
    m_readStamp = stamp;
    m_openedId.clear();
    watch(document);
    if (document)
        document->setModified(false);
    if (m_keeping) {
        m_writer->rebaseShadow(memoBytes, !readFrom.isEmpty());
        m_writer->removeLive();
    }
}

void DraftKeeper::followUnsaved(QTextDocument *document, const QString &readFrom,
                                const FileStamp &stamp, const QString &droppedId)
{
    m_readFrom = readFrom;
    m_readStamp = stamp;
    m_openedId = droppedId;
    watch(document);
    if (!document)
        return;
    if (!droppedId.isEmpty()) {
        m_keptDocument = document;
        m_keptRevision = document->revision();
    }
    // Never back to a saved state by undo: this content is in no memo file.
    document->setModified(true);
    if (m_keeping) {
        m_writer->rebaseShadow({});
        m_writer->applyToShadow({m_recorder->wholeDocument()});
        writeLive();
    }
}

void DraftKeeper::watch(QTextDocument *document)
{
    m_due.stop();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_recorder.reset();
    m_document = document;
    // What the editor shows now was kept by no drop.
    m_keptDocument = nullptr;
    m_keptRevision = -1;
    if (!document)
        return;
    // Without drafts nothing would ever take the recorded edits: they would pile up for the
    // whole run, and every key would pay for copying its text and formats.
    if (m_keeping) {
        m_recorder = std::make_unique<DraftEditRecorder>(document);
        connect(m_recorder.get(), &DraftEditRecorder::edited, this, &DraftKeeper::edited);
    }
    connect(document, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!m_keeping)
            return;
        // The document tells its first change before it counts itself modified: the change
        // that makes it so starts the live draft's time.
        if (modified) {
            edited();
            return;
        }
        // Undone back to what was saved: nothing is unsaved.
        m_due.stop();
        catchUp();
        m_writer->removeLive();
    });
}

bool DraftKeeper::hasUnsavedChanges() const
{
    return m_document && m_document->isModified();
}

void DraftKeeper::edited()
{
    if (!m_keeping || !hasUnsavedChanges())
        return;
    // Not restarted by later changes: a second after the first one at the latest, all of them
    // are in a live draft, however long typing goes on.
    if (!m_due.isActive())
        m_due.start();
}

void DraftKeeper::writeLive()
{
    m_due.stop();
    if (!m_keeping)
        return;
    catchUp();
    if (hasUnsavedChanges())
        m_writer->writeLiveFromShadow(header());
}

void DraftKeeper::catchUp()
{
    if (m_recorder && m_recorder->hasEdits())
        m_writer->applyToShadow(m_recorder->takeEdits());
}

Draft DraftKeeper::header() const
{
    Draft draft;
    draft.title = m_title ? m_title() : QString();
    draft.readFrom = m_readFrom;
    draft.readStamp = m_readStamp;
    draft.savedAt = QDateTime::currentDateTimeUtc();
    return draft;
}

void DraftKeeper::saved(const QString &title, const FileStamp &stamp)
{
    m_readFrom = title;
    m_readStamp = stamp;
    m_due.stop();
    if (m_keeping)
        catchUp();
    const bool wasModified = hasUnsavedChanges();
    if (m_document)
        m_document->setModified(false);
    // Saved, the dropped draft it was opened from is no longer lost work.
    if (m_keeping && !m_openedId.isEmpty())
        m_writer->removeDropped(m_openedId);
    m_openedId.clear();
    // A save of a memo with no change recorded as one (a new memo saved as it is) still ends
    // any live draft.
    if (m_keeping && !wasModified)
        m_writer->removeLive();
}

void DraftKeeper::keepDroppedChanges(DropCause cause)
{
    m_due.stop();
    if (!m_keeping || !hasUnsavedChanges())
        return;
    catchUp();
    if (m_keptDocument == m_document && m_keptRevision == m_document->revision()) {
        // Kept already (a way out asked twice, a dropped draft opened and left unedited).
        m_writer->removeLive();
        return;
    }
    Draft draft = header();
    draft.cause = cause;
    m_writer->writeLiveFromShadow(draft);
    m_writer->dropLive(cause);
    m_keptDocument = m_document;
    m_keptRevision = m_document->revision();
}

void DraftKeeper::keepDeletedMemo(const QString &title, const QByteArray &bytes)
{
    if (!m_keeping)
        return;
    Draft draft;
    draft.title = title;
    draft.readFrom = title;
    draft.body = bytes;
    draft.savedAt = QDateTime::currentDateTimeUtc();
    draft.cause = DropCause::DeletedMemo;
    m_writer->drop(draft);
    m_writer->flush();
}

void DraftKeeper::finish()
{
    m_due.stop();
    if (!m_keeping)
        return;
    m_writer->removeLive();
    m_writer->flush();
}

QList<DroppedDraft> DraftKeeper::dropped()
{
    if (!m_keeping)
        return {};
    m_writer->flush();
    return m_folder->dropped();
}

Draft DraftKeeper::droppedDraft(const QString &id)
{
    if (m_keeping)
        m_writer->flush();
    return m_folder->droppedDraft(id);
}

void DraftKeeper::removeDropped(const QString &id)
{
    if (m_keeping)
        m_writer->removeDropped(id);
}

void DraftKeeper::removeAllDropped()
{
    if (m_keeping)
        m_writer->removeAllDropped();
}

void DraftKeeper::failed(const QString &message)
{
    if (m_saidCannot)
        return;
    m_saidCannot = true;
    emit cannotKeep(message);
}
