#pragma once

#include "drafts/Draft.h"
#include "drafts/DroppedDraft.h"

#include <QDateTime>
#include <QString>

// How 破棄した変更 and the restore question name a draft: its title, when it was taken (today's
// by the time, older ones by date and time), what dropped it, its size and what changed: the first
// line that differs from the memo file the changes were made to, or the first line when there is
// none.

// The title, or (無題) for a memo without one.
QString titleOrUntitled(const QString &title);
// "今日 14:05" for a time of now's day, else "2026/05/01 12:00", in local time.
QString droppedAtText(const QDateTime &savedAt, const QDateTime &now);
// The command that dropped it; empty for a draft that doesn't say.
QString causeText(DropCause cause);
// "512 バイト", "12.5 KB", "10.0 MB".
QString sizeText(qint64 bytes);
// "変更行 …", "削除した行の次 …", "書式のみ変更", or the first line as it is.
QString previewText(const Draft &draft);
// One entry of the list, read as it is by a screen reader too.
QString describeDropped(const DroppedDraft &dropped, const QDateTime &now);
