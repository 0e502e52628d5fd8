#pragma once

#include "drafts/Draft.h"
#include "drafts/DroppedDraft.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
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
// reads of the list and removals never throw and skip what they can't read.
class DraftFolder
{
public:
    // Dropped drafts are kept while they are among the newest keepCount or younger than
    // keepDays days; only one that is neither is deleted.
    static constexpr int keepCount = 100;
    static constexpr int keepDays = 30;

    explicit DraftFolder(const QString &programFolder);
    ~DraftFolder();
    DraftFolder(const DraftFolder &) = delete;
    DraftFolder &operator=(const DraftFolder &) = delete;

    // $XDG_STATE_HOME when set to an absolute path, else .local/state in the user's home.
    static QString stateFolder();
    // The drafts folder of a program folder, whether it exists or not.
    static QString folderFor(const QString &programFolder);
    QString path() const { return m_path; }

    // Takes the folder for this run, creating it when missing: true when this run owns it
    // now, false when another run holds it, the folder can't be made, or it isn't private
    // (PrivateFolder: another user owns or can write it or a folder above it). A live draft found
    // is moved to the dropped drafts at once, so that it is kept whatever becomes of it, and
    // is offered by leftBehind(). Claiming twice is harmless.
    bool claim();
    bool isClaimed() const { return m_lockFd >= 0; }
    // The live draft of a run that ended without removing it, as found by claim(); no value
    // when there was none or it was torn.
    const std::optional<DroppedDraft> &leftBehind() const { return m_leftBehind; }

    // The live draft, replaced atomically and made durable.
    void writeLive(const Draft &draft);
    void removeLive();
    // The live draft becomes the newest dropped draft; nothing happens without one.
    void dropLive();
    // The draft is added to the dropped drafts; gives its id.
    QString drop(const Draft &draft);
    // The intact dropped drafts, the newest first.
    QList<DroppedDraft> dropped() const;
    void removeDropped(const QString &id);

    // What "now" is for the names of dropped drafts and their age; the clock by default.
    void setClock(std::function<QDateTime()> clock);

private:
    QString livePath() const;
    QString droppedFolder() const;
    QString newDroppedName();
    // The live draft's new name in dropped/.
    QString moveLiveToDropped();
    void makeDroppedFolder() const;
    void applyRetention();

    QString m_path;
    int m_lockFd = -1;
    std::optional<DroppedDraft> m_leftBehind;
    std::function<QDateTime()> m_clock;
    QString m_lastStamp;
    int m_sequence = 0;
};
