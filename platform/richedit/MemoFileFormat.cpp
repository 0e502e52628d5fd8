#include "platform/richedit/MemoFileFormat.h"

#include "platform/richedit/DocumentText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextCodec.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// CR LF, a lone CR and a lone LF each become one paragraph break.
QString withParagraphBreaks(const QString &text)
{
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    const QChar *in = text.constData();
    const QChar *end = in + text.size();
    while (in != end) {
        const QChar c = *in++;
        if (c == u'\r') {
            if (in != end && *in == u'\n')
                ++in;
            *out++ = u'\u2029';
        } else if (c == u'\n') {
            *out++ = u'\u2029';
        } else {
            *out++ = c;
        }
    }
    result.truncate(out - result.constData());
    return result;
}

} // namespace

namespace MemoFileFormat {

TextEncoding load(QByteArrayView bytes, QTextDocument *document,
                  const QTextCharFormat &defaultFormat)
{
    // The test leaves the mark in place: an RTF reader sees the file from its first byte.
    const TextEncoding encoding
        = ByteOrderMark::detectEditorOrder(bytes).value_or(TextEncoding::Ansi);
    if (RtfReader::read(bytes, document))
        return encoding;

    const qsizetype markSize = ByteOrderMark::markOf(encoding).size();
    const QString text = withParagraphBreaks(TextCodec::decode(bytes.sliced(markSize), encoding));
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(defaultFormat);
    cursor.insertText(text, defaultFormat);
    cursor.endEditBlock();
    return encoding;
}

QByteArray exportBytes(const QTextDocument *document, TextEncoding encoding)
{
    const QString text = DocumentText::withCrLf(document);
    // The export may be the only copy left of the memo, so a character the chosen encoding
    // cannot hold switches the whole file to UTF-8 rather than losing it.
    if (!TextCodec::canEncode(text, encoding))
        encoding = TextEncoding::Utf8;
    return ByteOrderMark::markOf(encoding) + TextCodec::encode(text, encoding);
}

} // namespace MemoFileFormat
