#include "store/ListFile.h"

#include "platform/files/FileSystem.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/Cp932.h"
#include "platform/text/TextCodec.h"

#include <algorithm>

namespace ListFile {

Content parse(QByteArrayView bytes)
{
    Content content;
    QByteArrayView body = bytes;
    if (const std::optional<TextEncoding> marked = ByteOrderMark::detectListOrder(bytes)) {
        content.encoding = *marked;
        body = bytes.sliced(ByteOrderMark::markOf(*marked).size());
    }
    // CR LF, a lone CR and a lone LF each end a line; a break at the very end starts no
    // further line, so a written list reads back as exactly its entries.
    if (content.encoding == TextEncoding::Ansi) {
        // Code page 932 has no CR or LF inside a character: the lines are found in the bytes
        // and each is decoded straight into its entry, with no text of the whole list between.
        content.entries.reserve(std::count(body.begin(), body.end(), '\n') + 1);
        qsizetype start = 0;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const char c = body[i];
            if (c != '\r' && c != '\n')
                continue;
            content.entries.append(Cp932::decode(body.sliced(start, i - start)));
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        if (start < body.size())
            content.entries.append(Cp932::decode(body.sliced(start)));
        return content;
    }

    const QString text = TextCodec::decode(body, content.encoding);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        content.entries.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        content.entries.append(text.sliced(start));
    return content;
}

QByteArray lineBreak(TextEncoding encoding)
{
    return TextCodec::encode(u"\r\n", encoding);
}

Serialized serialize(const QStringList &entries, std::optional<TextEncoding> remembered)
{
    qsizetype length = 0;
    for (const QString &entry : entries)
        length += entry.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString &entry : entries) {
        text += entry;
        text += u"\r\n";
    }
    // A title the code page can't hold would come back altered and no longer name its
    // memo file; UTF-8 with its mark holds every title and is read back as such.
    TextEncoding encoding = remembered.value_or(TextEncoding::Ansi);
    if (!TextCodec::canEncode(text, encoding))
        encoding = TextEncoding::Utf8;
    return {ByteOrderMark::markOf(encoding) + TextCodec::encode(text, encoding), encoding};
}

Content read(const QString &path)
{
    QByteArray bytes = FileSystem::readWholeFile(path);
    Content content = parse(bytes);
    content.bytes = std::move(bytes);
    return content;
}

} // namespace ListFile
