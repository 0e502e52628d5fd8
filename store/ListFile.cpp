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
struct Cp932Line
{
    QString operator()(QByteArrayView line) const { return Cp932::decode(line); }
};

void appendDecodedLines(QStringList &entries, QStringView text)
{
    const auto copy = [](QStringView line) { return line.toString(); };
    Lines<QStringView, decltype(copy)> lines(entries, copy);
    lines.add(text);
    lines.finish();
}

// A list's bytes taken in as they come. The byte-order mark is told from the first bytes; a
// list in code page 932 is then made into entries line by line, so that a long one is never
// held whole as bytes, and a list with a mark is decoded whole at the end.
class Parser
{
public:
    explicit Parser(Content &content)
        : m_content(content)
        , m_lines(content.entries, Cp932Line())
    {
    }

    void add(QByteArrayView piece)
    {
        switch (m_stage) {
        case Stage::Start:
            if (m_held.isEmpty() && piece.size() >= LongestMark) {
                begin(piece);
            } else {
                m_held.append(piece);
                if (m_held.size() >= LongestMark)
                    begin(std::exchange(m_held, {}));
            }
            break;
        case Stage::Ansi:
            m_lines.add(piece);
            break;
        case Stage::Marked:
            m_held.append(piece);
            break;
        }
    }

    void finish()
    {
        if (m_stage == Stage::Start)
            begin(std::exchange(m_held, {}));
        if (m_stage == Stage::Ansi)
            m_lines.finish();
        else
            appendDecodedLines(m_content.entries, TextCodec::decode(m_held, m_content.encoding));
    }

private:
    static constexpr qsizetype LongestMark = 3;
    enum class Stage { Start, Ansi, Marked };

    void begin(QByteArrayView first)
    {
        if (const std::optional<TextEncoding> mark = ByteOrderMark::detectListOrder(first)) {
            m_content.encoding = *mark;
            m_held = first.sliced(ByteOrderMark::markOf(*mark).size()).toByteArray();
            m_stage = Stage::Marked;
        } else {
            m_lines.add(first);
            m_stage = Stage::Ansi;
        }
    }

    Content &m_content;
    Lines<QByteArrayView, Cp932Line> m_lines;
    Stage m_stage = Stage::Start;
    // The first bytes until the mark can be told, then all of a marked list.
    QByteArray m_held;
};

} // namespace

Content parse(QByteArrayView bytes)
{
    Content content;
    content.entries.reserve(std::count(bytes.begin(), bytes.end(), '\n') + 1);
    Parser parser(content);
    parser.add(bytes);
    parser.finish();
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

namespace {

// The list read and parsed a piece at a time, from what readPieces hands on.
template<typename ReadPieces>
Content readWith(const ReadPieces &readPieces, const FirstEntryRead &firstEntryRead)
{
    Content content;
    FileStamp::Builder stamp;
    Parser parser(content);
    bool firstTold = false;
    const auto tellFirst = [&] {
        if (!firstTold && firstEntryRead && !content.entries.isEmpty()) {
            firstTold = true;
            firstEntryRead(content.entries.constFirst());
        }
    };
    readPieces([&](QByteArrayView piece, qsizetype) {
        stamp.add(piece);
        parser.add(piece);
        tellFirst();
    });
    parser.finish();
    tellFirst();
    content.stamp = stamp.stamp();
    return content;
}

} // namespace

// The list lies in a folder that others may write: a link there is not followed.
Content read(const QString &path, const FirstEntryRead &firstEntryRead)
{
    return readWith(
        [&](const FileSystem::PieceReader &take) {
            FileSystem::readPieces(path, take, FileSystem::Links::Refuse);
        },
        firstEntryRead);
}

Content read(const FolderHandle &folder, const QString &name, const FirstEntryRead &firstEntryRead)
{
    return readWith(
        [&](const FileSystem::PieceReader &take) {
            FileSystem::readPieces(folder, name, take, FileSystem::Links::Refuse);
        },
        firstEntryRead);
}

} // namespace ListFile
