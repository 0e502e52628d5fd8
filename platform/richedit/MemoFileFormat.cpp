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

TextEncoding detectEncoding(QByteArrayView bytes, Source source)
{
    if (const std::optional<TextEncoding> marked = ByteOrderMark::detectEditorOrder(bytes))
        return *marked;
    // Windows text made of Japanese characters is hardly ever valid UTF-8 by chance: the
    // lead bytes of its double-byte characters (81 to 9F) can't start a UTF-8 sequence.
    if (source == Source::ImportedFile && TextCodec::isValidUtf8(bytes))
        return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

TextEncoding load(QByteArrayView bytes, QTextDocument *document,
                  const QTextCharFormat &defaultFormat, Source source)
{
    // The test leaves the mark in place: an RTF reader sees the file from its first byte.
    const TextEncoding encoding = detectEncoding(bytes, source);
    if (RtfReader::read(bytes, document))
        return encoding;

    // UTF-8 found without a mark starts at the first byte.
    const qsizetype markSize
        = ByteOrderMark::detectEditorOrder(bytes) ? ByteOrderMark::markOf(encoding).size() : 0;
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

QByteArray exportBytes(const QTextDocument *document)
{
    return TextCodec::encode(DocumentText::withCrLf(document), TextEncoding::Utf8);
}

} // namespace MemoFileFormat
