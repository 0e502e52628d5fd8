#pragma once

#include <QByteArrayView>
#include <QString>

// The text a memo file shows once loaded into the editor, read without the editor.
namespace MemoText {

// The editor's text of the memo with each line break as one CR: an index into it is the
// editor's position of that character.
QString collapsedText(QByteArrayView memoFile);

} // namespace MemoText
