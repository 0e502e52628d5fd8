#pragma once

#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <map>

// Long memos for the benchmarks that measure what a memo's length costs.
namespace LongMemo {

// A memo file of about `bytes` of RTF as the Windows rich edit control writes it: Japanese
// lines at 10 pt, every seventh at 12. Made once per size and kept for the run.
inline QByteArray rtf(int bytes)
{
    static std::map<int, QByteArray> made;
    QByteArray &rtf = made[bytes];
    if (rtf.isEmpty()) {
        const QString line = QStringLiteral(
            "今日の会議メモ：予算表の確認、構成の見直し。Next step 2 の担当は十月中に申請。");
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        QTextCharFormat normal = MemoDocument::defaultCharFormat();
        QTextCharFormat large = normal;
        large.setFontPointSize(12);
        // About six bytes of RTF per character: most are two \'hh escapes.
        for (int k = 0; k * line.size() * 6 < bytes; ++k) {
            if (k > 0)
                cursor.insertBlock(QTextBlockFormat(), normal);
            cursor.insertText(line, k % 7 == 0 ? large : normal);
        }
        rtf = RtfWriter::write(&document);
    }
    return rtf;
}

} // namespace LongMemo
