#include "platform/richedit/RtfWriter.h"

#include "platform/text/Cp932.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

struct RunFormat
{
    int font = -1;
    int halfPoints = -1;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// "\\'hh" for every byte: a double-byte character is two four-byte copies.
constexpr auto hexEscapes = [] {
    constexpr char hex[] = "0123456789abcdef";
    std::array<std::array<char, 4>, 256> table {};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = {'\\', '\'', hex[byte >> 4], hex[byte & 15]};
    return table;
}();

// Writes through a raw pointer into a buffer grown ahead of each fragment: a 10 MB memo is
// written in one pass without an allocation per character. Room can be left at the front for
// what is known only at the end.
class Output
{
public:
    explicit Output(qsizetype expected, qsizetype front = 0)
        : m_size(front)
        , m_front(front)
    {
        m_bytes.resize(qMax<qsizetype>(expected + front, 4096));
        m_data = m_bytes.data();
    }

    void reserve(qsizetype more)
    {
        if (m_size + more > m_bytes.size()) {
            m_bytes.resize(qMax(m_bytes.size() * 2, m_size + more));
            m_data = m_bytes.data();
        }
    }
    void put(char c) { m_data[m_size++] = c; }
    // The end of what is written, with room for at least `more` bytes.
    char *end(qsizetype more)
    {
        reserve(more);
        return m_data + m_size;
    }
    void commit(const char *end) { m_size = end - m_data; }
    void put(const char *text)
    {
        while (*text)
            put(*text++);
    }
    void putNumber(int value)
    {
        char digits[12];
        const char *end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        for (const char *digit = digits; digit != end; ++digit)
            put(*digit);
    }
    void putWord(const char *word, int value)
    {
        put(word);
        putNumber(value);
    }
    void putHex(unsigned char byte)
    {
        std::memcpy(m_data + m_size, hexEscapes[byte].data(), 4);
        m_size += 4;
    }
    // What was written, with head in the room at the front.
    QByteArray take(QByteArrayView head = {})
    {
        m_bytes.truncate(m_size);
        if (head.size() > m_front) {
            m_bytes.replace(0, m_front, head);
        } else if (m_front > 0) {
            const qsizetype start = m_front - head.size();
            std::copy(head.begin(), head.end(), m_data + start);
            // Removing from the front only moves the array's start: no copy of the text.
            m_bytes.remove(0, start);
        }
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_data = nullptr; // m_bytes' buffer, without a detach check per byte
    qsizetype m_size = 0;
    qsizetype m_front = 0;
};

// Room for the font and colour tables of a memo with a few fonts and colours; more still
// works, with one move of the text.
constexpr qsizetype HeaderRoom = 1024;

QString familyOf(const QTextCharFormat &format, const QString &fallback)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return fallback;
}

class Writer
{
public:
    explicit Writer(const QTextDocument *document)
        : m_document(document)
        , m_defaultFont(document->defaultFont())
        , m_out(document->characterCount() * 9 + 64, HeaderRoom)
    {
    }

    QByteArray write();

private:
    RunFormat runFormatOf(const QTextCharFormat &format);
    // The format is fetched from the document only the first time its index is seen.
    template<typename Fetch> RunFormat runFormatAt(int index, Fetch fetch);
    void changeFormat(const RunFormat &format);
    void writeText(QStringView text);
    static void writeFontName(Output &out, const QString &name);
    QByteArray header() const;

    const QTextDocument *m_document;
    QFont m_defaultFont;
    Output m_out;
    QStringList m_fonts;
    QList<QColor> m_colors;
    // By the document's format index: a memo of many paragraphs has only a few formats.
    QHash<int, RunFormat> m_runFormats;
    RunFormat m_current;
    bool m_needDelimiter = false; // a control word was written last
    bool m_afterUnicode = false; // a \uN? was written last
};

RunFormat Writer::runFormatOf(const QTextCharFormat &format)
{
    RunFormat run;
    const QString family = familyOf(format, m_defaultFont.family());
    run.font = int(m_fonts.indexOf(family));
    if (run.font < 0) {
        run.font = int(m_fonts.size());
        m_fonts.append(family);
    }
    qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                  : m_defaultFont.pointSizeF();
    if (points <= 0)
        points = 12;
    run.halfPoints = qBound(1, int(std::lround(points * 2)), 3276);
    run.bold = format.fontWeight() >= QFont::DemiBold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    run.strike = format.fontStrikeOut();
    if (format.hasProperty(QTextFormat::ForegroundBrush)
        && format.foreground().style() != Qt::NoBrush) {
        const QColor color = format.foreground().color().toRgb();
        qsizetype index = m_colors.indexOf(color);
        if (index < 0) {
            index = m_colors.size();
            m_colors.append(color);
        }
        run.color = int(index) + 1;
    }
    return run;
}

template<typename Fetch> RunFormat Writer::runFormatAt(int index, Fetch fetch)
{
    auto it = m_runFormats.constFind(index);
    if (it == m_runFormats.cend())
        it = m_runFormats.insert(index, runFormatOf(fetch()));
    return *it;
}

void Writer::changeFormat(const RunFormat &format)
{
    m_out.reserve(80);
    bool wrote = false;
    auto word = [&](const char *text) {
        m_out.put(text);
        wrote = true;
    };
    if (format.font != m_current.font) {
        word("\\f");
        m_out.putNumber(format.font);
    }
    if (format.halfPoints != m_current.halfPoints) {
        word("\\fs");
        m_out.putNumber(format.halfPoints);
    }
    if (format.bold != m_current.bold)
        word(format.bold ? "\\b" : "\\b0");
    if (format.italic != m_current.italic)
        word(format.italic ? "\\i" : "\\i0");
    if (format.underline != m_current.underline)
        word(format.underline ? "\\ul" : "\\ulnone");
    if (format.strike != m_current.strike)
        word(format.strike ? "\\strike" : "\\strike0");
    if (format.color != m_current.color) {
        word("\\cf");
        m_out.putNumber(format.color);
    }
    m_current = format;
    if (wrote) {
        m_needDelimiter = true;
        m_afterUnicode = false;
    }
}

void Writer::writeText(QStringView text)
{
    // Local cursor and flags: stores through a char pointer would otherwise make the compiler
    // reload every member after each byte.
    char *p = m_out.end(text.size() * 11 + 16);
    bool needDelimiter = m_needDelimiter;
    bool afterUnicode = m_afterUnicode;
    const auto word = [&p](const char *text) {
        while (*text)
            *p++ = *text++;
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (c == u'\\' || c == u'{' || c == u'}') {
                *p++ = '\\';
            } else if (needDelimiter) {
                // A space ends the control word before.
                *p++ = ' ';
            } else if (afterUnicode) {
                // unrtf drops the text that directly follows a \uN? fallback.
                *p++ = '{';
                *p++ = '}';
            }
            *p++ = char(c);
            needDelimiter = afterUnicode = false;
            continue;
        }
        if (c == u'\t' || c == u'\u2028') {
            word(c == u'\t' ? "\\tab" : "\\line");
            needDelimiter = true;
            afterUnicode = false;
            continue;
        }
        char bytes[2];
        if (const int count = c < 0x80 ? 0 : Cp932::encodeUnit(c, bytes); count > 0) {
            for (int i = 0; i < count; ++i) {
                std::memcpy(p, hexEscapes[static_cast<unsigned char>(bytes[i])].data(), 4);
                p += 4;
            }
            needDelimiter = afterUnicode = false;
            continue;
        }
        // Control characters, and every unit code page 932 cannot give back unchanged.
        word("\\u");
        // Room was reserved for the longest form, "-32768".
        p = std::to_chars(p, p + 6, int(qint16(c))).ptr;
        *p++ = '?';
        needDelimiter = false;
        afterUnicode = true;
    }
    m_out.commit(p);
    m_needDelimiter = needDelimiter;
    m_afterUnicode = afterUnicode;
}

void Writer::writeFontName(Output &out, const QString &name)
{
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        char bytes[2];
        const int count = c >= 0x80 ? Cp932::encodeUnit(c, bytes) : 0;
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}' && c != u';') {
            out.put(char(c));
        } else if (count > 0) {
            for (int i = 0; i < count; ++i)
                out.putHex(static_cast<unsigned char>(bytes[i]));
        } else {
            out.put('?');
        }
    }
}

// The font and colour tables, filled while the text was written.
QByteArray Writer::header() const
{
    Output out(HeaderRoom);
    out.put("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out.reserve(m_fonts.at(i).size() * 8 + 64);
        out.put("{\\f");
        out.putNumber(int(i));
        out.put("\\fnil\\fcharset128 ");
        writeFontName(out, m_fonts.at(i));
        out.put(";}");
    }
    out.reserve(8);
    out.put("}\r\n");
    if (!m_colors.isEmpty()) {
        out.reserve(m_colors.size() * 40 + 32);
        out.put("{\\colortbl ;");
        for (const QColor &color : std::as_const(m_colors)) {
            out.putWord("\\red", color.red());
            out.putWord("\\green", color.green());
            out.putWord("\\blue", color.blue());
            out.put(';');
        }
        out.put("}\r\n");
    }
    return out.take();
}

QByteArray Writer::write()
{
    m_out.reserve(32);
    m_out.put("\\viewkind4\\uc1\\pard");
    m_needDelimiter = true;
    // The text comes from one copy of the whole document: a fragment's own text() looks its
    // position up in the document, once per fragment. Blocks follow each other without gaps,
    // each ending in its separator, so the lengths alone give every position.
    const QString text = m_document->toRawText();
    qsizetype position = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block.length() == 1) {
            // An empty line keeps its size, as the rich edit control writes it.
            changeFormat(
                runFormatAt(block.charFormatIndex(), [&block] { return block.charFormat(); }));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int length = fragment.length();
            changeFormat(runFormatAt(fragment.charFormatIndex(),
                                     [&fragment] { return fragment.charFormat(); }));
            writeText(QStringView(text).sliced(position, length));
            position += length;
        }
        ++position; // the block's separator
        m_out.reserve(8);
        m_out.put("\\par\r\n");
        m_needDelimiter = m_afterUnicode = false;
    }
    m_out.reserve(4);
    m_out.put("}\r\n");
    return m_out.take(header());
}

} // namespace

namespace RtfWriter {

QByteArray write(const QTextDocument *document)
{
    return Writer(document).write();
}

} // namespace RtfWriter
