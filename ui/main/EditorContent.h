#pragma once

#include "platform/richedit/MemoDocument.h"
#include "store/FileStamp.h"

#include <QByteArray>
#include <QString>

// What the main window's one open step puts into the editor, and where it came from.
struct EditorContent
{
    enum class Kind {
        // What a memo file held: saved as it is.
        MemoFile,
        // A new, empty memo: the title field emptied too.
        NewMemo,
        // The editor emptied as for a new memo, the title field left as it is: an import
        // before its file is read, so that a read that fails leaves it so.
        Emptied,
        // Content no memo file holds yet (an import, a draft brought back): unsaved from the
        // start.
        Unsaved,
    };

    Kind kind = Kind::NewMemo;
    // The title field's text (MemoFile, Unsaved).
    QString title;
    // MemoFile: the memo read already.
    MemoDocument memo;
    // MemoFile: the file's bytes as read. Unsaved: the body to read into the editor.
    QByteArray bytes;
    // Unsaved: how the body is read.
    MemoFileFormat::Source source = MemoFileFormat::Source::MemoFile;
    // Unsaved: the memo file a draft was read from, if any. MemoFile: the title.
    QString readFrom;
    // The bytes that memo file held then.
    FileStamp stamp;
    // Unsaved: the dropped draft it came from, if any.
    QString droppedId;

    static EditorContent memoFile(const QString &title, MemoDocument memo, const FileStamp &stamp,
                                  const QByteArray &bytes)
    {
        EditorContent content;
        content.kind = Kind::MemoFile;
        content.title = title;
        content.memo = std::move(memo);
        content.bytes = bytes;
        content.readFrom = title;
        content.stamp = stamp;
        return content;
    }

    static EditorContent emptied(Kind kind = Kind::NewMemo)
    {
        EditorContent content;
        content.kind = kind;
        return content;
    }

    static EditorContent unsaved(const QString &title, const QByteArray &body,
                                 MemoFileFormat::Source source, const QString &readFrom = {},
                                 const FileStamp &stamp = {}, const QString &droppedId = {})
    {
        EditorContent content;
        content.kind = Kind::Unsaved;
        content.title = title;
        content.bytes = body;
        content.source = source;
        content.readFrom = readFrom;
        content.stamp = stamp;
        content.droppedId = droppedId;
        return content;
    }
};
