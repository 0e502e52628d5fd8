#include "store/ListFile.h"

#include "platform/files/FileSystem.h"
#include "platform/files/PlatformError.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextCodec.h"
#include "store/ListMerge.h"

namespace ListFile {

Content parse(QByteArrayView bytes)
{
    Content content;
    content.stamp = FileStamp::of(bytes);
    QByteArrayView body = bytes;
    if (const std::optional<TextEncoding> marked = ByteOrderMark::detectListOrder(bytes)) {
        content.encoding = *marked;
        body = bytes.sliced(ByteOrderMark::markOf(*marked).size());
    }
    const QString text = TextCodec::decode(body, content.encoding);

    // CR LF, a lone CR and a lone LF each end a line; a break at the very end starts no
    // further line, so a written list reads back as exactly its entries.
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

QByteArray serialize(const QStringList &entries, std::optional<TextEncoding> &encoding)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + QStringLiteral("\r\n");

    // A title the code page can't hold would come back altered and no longer name its
    // memo file; UTF-8 with its mark holds every title and is read back as such.
    TextEncoding used = encoding.value_or(TextEncoding::Ansi);
    if (!TextCodec::canEncode(text, used)) {
        used = TextEncoding::Utf8;
        encoding = used;
    }
    return ByteOrderMark::markOf(used) + TextCodec::encode(text, used);
}

Content read(const QString &path)
{
    return parse(FileSystem::readWholeFile(path));
}

void write(const QString &path, const QStringList &entries, std::optional<TextEncoding> &encoding)
{
    std::optional<TextEncoding> used = encoding;
    FileSystem::writeWholeFile(path, serialize(entries, used));
    encoding = used;
}

QStringList writeMerged(const QString &path, const QStringList &entries,
                        std::optional<TextEncoding> &encoding, Known &known)
{
    QStringList merged = entries;
    try {
        if (FileSystem::fileExists(path)) {
            const Content onDisk = read(path);
            if (onDisk.stamp != known.stamp)
                merged = ListMerge::merge(known.entries, onDisk.entries, entries);
        }
    } catch (const PlatformError &) {
        // Unreadable now: nothing to merge with, the file is written over as always.
    }

    std::optional<TextEncoding> used = encoding;
    const QByteArray bytes = serialize(merged, used);
    FileSystem::writeWholeFile(path, bytes);
    encoding = used;
    known = {merged, FileStamp::of(bytes)};
    return merged;
}

} // namespace ListFile
