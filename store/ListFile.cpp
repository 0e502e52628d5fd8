#include "store/ListFile.h"

#include "platform/files/FileSystem.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/Cp932.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <limits>

namespace ListFile {

namespace {

// The lines of the text, each made an entry. CR LF, a lone CR and a lone LF each end a
// line; a break at the very end starts no further line, so a written list reads back as
// exactly its entries.
template<typename View, typename Decode>
void appendEntries(QStringList &entries, View text, Decode decode, qsizetype limit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && entries.size() < limit; ++i) {
        const auto c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        entries.append(decode(text.sliced(start, i - start)));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size() && entries.size() < limit)
        entries.append(decode(text.sliced(start)));
}

// The first limit entries of the list.
Content parseEntries(QByteArrayView bytes, qsizetype limit)
{
    Content content;
    QByteArrayView body = bytes;
    if (const std::optional<TextEncoding> marked = ByteOrderMark::detectListOrder(bytes)) {
        content.encoding = *marked;
        body = bytes.sliced(ByteOrderMark::markOf(*marked).size());
    }
    if (content.encoding == TextEncoding::Ansi) {
        // Code page 932 has no CR or LF inside a character: the lines are found in the bytes
        // and each is decoded straight into its entry, with no text of the whole list between.
        if (limit == std::numeric_limits<qsizetype>::max())
            content.entries.reserve(std::count(body.begin(), body.end(), '\n') + 1);
        appendEntries(
            content.entries, body, [](QByteArrayView line) { return Cp932::decode(line); }, limit);
        return content;
    }
    const QString text = TextCodec::decode(body, content.encoding);
    appendEntries(
        content.entries, QStringView(text), [](QStringView line) { return line.toString(); },
        limit);
    return content;
}

} // namespace

Content parse(QByteArrayView bytes)
{
    return parseEntries(bytes, std::numeric_limits<qsizetype>::max());
}

std::optional<QString> firstEntry(QByteArrayView bytes)
{
    const QStringList first = parseEntries(bytes, 1).entries;
    return first.isEmpty() ? std::nullopt : std::optional(first.constFirst());
}

void appendLines(Serialized &list, const QStringList &entries, qsizetype from, qsizetype to)
{
    const QByteArray lineBreak = TextCodec::encode(u"\r\n", list.encoding);
    list.lineEnds.reserve(list.lineEnds.size() + (to - from));
    for (qsizetype i = from; i < to; ++i) {
        list.bytes += TextCodec::encode(entries.at(i), list.encoding);
        list.bytes += lineBreak;
        list.lineEnds.append(list.bytes.size());
    }
}

Serialized serialize(const QStringList &entries, std::optional<TextEncoding> remembered)
{
    // A title the code page can't hold would come back altered and no longer name its
    // memo file; UTF-8 with its mark holds every title and is read back as such.
    TextEncoding encoding = remembered.value_or(TextEncoding::Ansi);
    if (!std::all_of(entries.begin(), entries.end(), [encoding](const QString &entry) {
            return TextCodec::canEncode(entry, encoding);
        }))
        encoding = TextEncoding::Utf8;
    Serialized list {ByteOrderMark::markOf(encoding), encoding, {}};
    appendLines(list, entries, 0, entries.size());
    return list;
}

Content read(const QString &path)
{
    QByteArray bytes = FileSystem::readWholeFile(path);
    Content content = parse(bytes);
    content.bytes = std::move(bytes);
    return content;
}

} // namespace ListFile
