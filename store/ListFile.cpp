#include "store/ListFile.h"

#include "platform/files/FileSystem.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/Cp932.h"
#include "platform/text/TextCodec.h"

#include <algorithm>

namespace ListFile {

namespace {

// The lines of a text given in pieces, each made an entry. CR LF, a lone CR and a lone LF
// each end a line, also when a piece ends between the CR and the LF; a break at the very end
// starts no further line, so a written list reads back as exactly its entries.
template<typename View, typename Decode> class Lines
{
public:
    Lines(QStringList &entries, Decode decode)
        : m_entries(entries)
        , m_decode(decode)
    {
    }

    void add(View piece)
    {
        qsizetype start = m_afterCr && !piece.isEmpty() && piece[0] == u'\n' ? 1 : 0;
        m_afterCr = false;
        for (qsizetype i = start; i < piece.size(); ++i) {
            const auto c = piece[i];
            if (c != u'\r' && c != u'\n')
                continue;
            take(piece.sliced(start, i - start));
            if (c == u'\r') {
                if (i + 1 == piece.size())
                    m_afterCr = true;
                else if (piece[i + 1] == u'\n')
                    ++i;
            }
            start = i + 1;
        }
        if (start < piece.size())
            m_partial.append(piece.sliced(start));
    }

    void finish()
    {
        if (!m_partial.isEmpty())
            m_entries.append(m_decode(View(m_partial)));
        m_partial.clear();
    }

private:
    void take(View line)
    {
        if (m_partial.isEmpty()) {
            m_entries.append(m_decode(line));
        } else {
            m_partial.append(line);
            m_entries.append(m_decode(View(m_partial)));
            m_partial.clear();
        }
    }

    QStringList &m_entries;
    Decode m_decode;
    // The start of a line that a later piece ends.
    std::conditional_t<std::is_same_v<View, QByteArrayView>, QByteArray, QString> m_partial;
    bool m_afterCr = false;
};

// Code page 932 has no CR or LF inside a character: the lines are found in the bytes and each
// is decoded straight into its entry, with no text of the whole list between.
auto cp932Lines(QStringList &entries)
{
    const auto decode = [](QByteArrayView line) { return Cp932::decode(line); };
    return Lines<QByteArrayView, decltype(decode)>(entries, decode);
}

void appendDecodedLines(QStringList &entries, QStringView text)
{
    const auto copy = [](QStringView line) { return line.toString(); };
    Lines<QStringView, decltype(copy)> lines(entries, copy);
    lines.add(text);
    lines.finish();
}

} // namespace

Content parse(QByteArrayView bytes)
{
    Content content;
    QByteArrayView body = bytes;
    if (const std::optional<TextEncoding> marked = ByteOrderMark::detectListOrder(bytes)) {
        content.encoding = *marked;
        body = bytes.sliced(ByteOrderMark::markOf(*marked).size());
    }
    if (content.encoding == TextEncoding::Ansi) {
        content.entries.reserve(std::count(body.begin(), body.end(), '\n') + 1);
        auto lines = cp932Lines(content.entries);
        lines.add(body);
        lines.finish();
        return content;
    }
    appendDecodedLines(content.entries, TextCodec::decode(body, content.encoding));
    return content;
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

Content read(const QString &path, const FirstEntryRead &firstEntryRead)
{
    // A list in code page 932 is parsed as it is read, so that a long one is never held
    // whole as bytes; the longest byte-order mark has to be seen before anything is parsed,
    // and a list with one is decoded whole.
    constexpr qsizetype LongestMark = 3;
    Content content;
    FileStamp::Builder stamp;
    QByteArray start;
    QByteArray marked;
    auto lines = cp932Lines(content.entries);
    const auto tellFirst = [&] {
        if (firstEntryRead && !content.entries.isEmpty()) {
            firstEntryRead(content.entries.constFirst());
            return true;
        }
        return false;
    };
    bool firstTold = false;
    enum class Stage { Start, Ansi, Marked } stage = Stage::Start;
    const auto takeStart = [&] {
        if (const std::optional<TextEncoding> mark = ByteOrderMark::detectListOrder(start)) {
            content.encoding = *mark;
            marked = start.sliced(ByteOrderMark::markOf(*mark).size());
            stage = Stage::Marked;
            return;
        }
        lines.add(start);
        stage = Stage::Ansi;
    };
    FileSystem::readPieces(path, [&](QByteArrayView piece, qsizetype) {
        stamp.add(piece);
        switch (stage) {
        case Stage::Start:
            start.append(piece);
            if (start.size() >= LongestMark)
                takeStart();
            break;
        case Stage::Ansi:
            lines.add(piece);
            break;
        case Stage::Marked:
            marked.append(piece);
            break;
        }
        if (!firstTold)
            firstTold = tellFirst();
    });
    if (stage == Stage::Start)
        takeStart();
    if (stage == Stage::Ansi)
        lines.finish();
    else
        appendDecodedLines(content.entries, TextCodec::decode(marked, content.encoding));
    if (!firstTold)
        tellFirst();
    content.stamp = stamp.stamp();
    return content;
}

} // namespace ListFile
