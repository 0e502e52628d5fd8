#pragma once

#include "drafts/Draft.h"
#include "drafts/DroppedDraft.h"
#include "store/MemoFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The drafts of one program folder, kept in the user's own state folder (never in the program
// folder, which others may read): $XDG_STATE_HOME, or ~/.local/state of the home the system
// names for the user, then pennroy/<key>, the key a hash of the program folder's path with
// its name after it. Folders are 0700 (each one made, whatever the umask), files 0600.
//
// A running program claims the folder for its whole life with a lock; the live draft it finds
// then was left by a run that ended without removing it (a crash, a kill). A second program on
// the same folder can't claim it and keeps no drafts: every write is then left undone.
//
// Writes throw PlatformError with the platform's message (a full disk, a read-only folder);
// reads of the list and removals never throw and skip what they can't read. A file is never
// rewritten in place: a folder that takes no new files keeps no drafts.
class FileLock;

class DraftFolder
{
public:
    // Dropped drafts are kept while they are among the newest keepCount or younger than
    // keepDays days; only one that is neither is deleted.
    static constexpr int keepCount = 100;
    static constexpr int keepDays = 30;
    // No draft file is read past this size: a body the editor can hold, and its header.
    static constexpr qint64 draftFileSizeLimit = MemoFolder::memoFileSizeLimit + (2 << 20);

    explicit DraftFolder(const QString &programFolder);
    ~DraftFolder();
    DraftFolder(const DraftFolder &) = delete;
    DraftFolder &operator=(const DraftFolder &) = delete;

    // The drafts folder of a program folder, whether it exists or not.
    static QString folderFor(const QString &programFolder);
    QString path() const { return m_path; }

    // Takes the folder for this run, creating it when missing: true when this run owns it
    // now, false when another run holds it, the folder can't be made, or it isn't private
    // (PrivateFolder: another user owns or can write it or a folder above it). A live draft found
    // is moved to the dropped drafts at once, so that it is kept whatever becomes of it, and
    // is offered by leftBehind(). Claiming twice is harmless.
    bool claim();
    bool isClaimed() const { return m_lock != nullptr; }
    // The live draft of a run that ended without removing it, as found by claim(); no value
    // when there was none or it was torn.
    const std::optional<DroppedDraft> &leftBehind() const { return m_leftBehind; }
    // Why the draft left behind could not be read (too large, no memory for it), as the error
    // box says it; empty when it could or there was none. The file is kept among the dropped
    // drafts all the same.
    QString leftBehindProblem() const { return m_leftBehindProblem; }

    // The live draft, replaced atomically and made durable.
    void writeLive(const Draft &draft);
    void removeLive();
    // The live draft becomes the newest dropped draft, marked with the cause; nothing happens
    // without one. Changes already kept are not kept twice: a live draft whose body a dropped
    // draft of the same title holds, or its memo file holds, is removed instead.
    void dropLive(DropCause cause = DropCause::Unknown);
    // The draft is added to the dropped drafts, unless already kept as above; gives its id,
    // the kept one's for a draft kept before, none for one its memo file holds.
    QString drop(const Draft &draft);
    // The dropped drafts whose headers are intact, the newest first, read from their headers
    // alone: their bodies stay empty.
    QList<DroppedDraft> dropped() const;
    // A dropped draft whole. Throws PlatformError when it can't be read: gone, torn, too large
    // for the editor or for memory.
    Draft droppedDraft(const QString &id) const;
    void removeDropped(const QString &id);
    void removeAllDropped();

    // What "now" is for the names of dropped drafts and their age; the clock by default.
    void setClock(std::function<QDateTime()> clock);

private:
    QString livePath() const;
    QString droppedFolder() const;
    QString newDroppedName();
    // The live draft's new name in dropped/.
    QString moveLiveToDropped();
    // The dropped draft of that title and body; empty when there is none.
    QString keptAmongDropped(const QString &title, const QByteArray &bodyHash) const;
    // Whether the memo file the draft was read from, or the one of its title, holds that many
    // bytes, or exactly the draft's body.
    bool memoFileSizeIs(const Draft &draft, qint64 size) const;
    bool heldByMemoFile(const Draft &draft) const;
    // The live draft a run that is gone left, kept among the dropped drafts and offered.
    void keepLeftBehind();
    // Files a kill left on their way to a name of the folder.
    void removeLeftovers();
    // Replaces the file at the path with a new one of these bytes: written whole under another
    // name first, then renamed over it.
    void replaceFile(const QString &path, const QByteArray &bytes);
    void makeDroppedFolder() const;
    void applyRetention();

    QString m_path;
    QString m_programFolder;
    std::unique_ptr<FileLock> m_lock;
    std::optional<DroppedDraft> m_leftBehind;
    QString m_leftBehindProblem;
    std::function<QDateTime()> m_clock;
    QString m_lastStamp;
    int m_sequence = 0;
};
