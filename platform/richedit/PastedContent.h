#pragma once

#include <QString>
#include <QTextDocumentFragment>

// What a paste from another program may bring into a memo: text and character formats only.
// A memo holds paragraphs of formatted text; tables, lists, frames, images and other objects
// have no place in it, and their object characters would reach the memo file.
namespace PastedContent {

// The fragment as paragraphs of text: each table row one paragraph with its cells separated
// by tabs, list items and the paragraphs of frames as paragraphs of their own, images and
// other objects left out, paragraph formats and links dropped.
QTextDocumentFragment flattened(const QTextDocumentFragment &fragment);

// HTML, as a browser puts it on the clipboard, read and flattened.
QTextDocumentFragment fromHtml(const QString &html);

// Plain text without the object characters a document would take as objects.
QTextDocumentFragment fromPlainText(QString text);

} // namespace PastedContent
