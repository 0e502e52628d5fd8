#pragma once

#include "store/FileStamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What made a draft a dropped one: the command that threw the changes away, so that the list
// of dropped drafts can tell several drafts of one memo apart.
enum class DropCause : quint8 {
    Unknown = 0, // a draft of an older file, which did not say
    NewMemo, // 新規作成 replaced the changes
    Switch, // another memo chosen in the memo list
    Import, // テキストの読み込み
    Delete, // メモを削除 emptied the editor
    Export, // the export's removal emptied the editor
    Search, // the search window loaded a memo
    Exit, // a way out of the program
    OpenDropped, // another dropped draft opened over them
    Crash, // the run ended without removing its live draft
    DeletedMemo, // not changes: a memo file as it was before it was deleted
};

// What the list of dropped drafts shows of a draft's text, and what that line is.
enum class PreviewKind : quint8 {
    FirstLine = 0, // the first line: a new memo, a memo file kept whole, a draft of older files
    ChangedLine, // the first line changed or added since the memo file was read
    AfterRemoved, // only lines removed there: the line after them, none at the end
    FormatsOnly, // the text as the memo file holds it, only formats changed
    Unchanged, // text and formats as read: something typed and taken back
};

// What the editor held while it had unsaved changes, kept so that nothing typed is lost: the
// live draft of the memo being edited, or a dropped draft of changes a command threw away.
struct Draft
{
    // The title field's text.
    QString title;
    // The editor's content with its formats, as RTF exactly as a memo file holds it.
    QByteArray body;
    // The title of the memo file the edited memo was read from; empty for a new memo.
    QString readFrom;
    // That file as it was read, to tell whether it changed since.
    FileStamp readStamp;
    // When the draft was taken, in UTC.
    QDateTime savedAt;
    // A line of the text as plain text, for the list of dropped drafts: which one, the kind
    // says.
    QString preview;
    PreviewKind previewKind = PreviewKind::FirstLine;
    // Why the draft was dropped; Unknown for a live draft.
    DropCause cause = DropCause::Unknown;

    friend bool operator==(const Draft &, const Draft &) = default;
};
