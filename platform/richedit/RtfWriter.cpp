#include "platform/richedit/RtfWriter.h"

#include "platform/text/Cp932.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cmath>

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

// Writes through a raw pointer into a buffer grown ahead of each fragment: a 10 MB memo is
// written in one pass without an allocation per character.
class Output
{
public:
    explicit Output(qsizetype expected)
    {
        m_bytes.resize(qMax<qsizetype>(expected, 4096));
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
        int count = 0;
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        if (value < 0)
            put('-');
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        while (count)
            put(digits[--count]);
    }
    void putWord(const char *word, int value)
    {
        put(word);
        putNumber(value);
    }
    void putHex(unsigned char byte)
    {
        static constexpr char hex[] = "0123456789abcdef";
        put('\\');
        put('\'');
        put(hex[byte >> 4]);
        put(hex[byte & 15]);
    }
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_data = nullptr; // m_bytes' buffer, without a detach check per byte
    qsizetype m_size = 0;
};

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
        , m_out(document->characterCount() * 9 + 1024)
    {
    }

    QByteArray write();

private:
    RunFormat runFormatOf(const QTextCharFormat &format);
    RunFormat runFormatAt(int index, const QTextCharFormat &format);
    void changeFormat(const RunFormat &format);
    void writeText(QStringView text);
    void writeFontName(const QString &name);
    void writeHeader();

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

RunFormat Writer::runFormatAt(int index, const QTextCharFormat &format)
{
    auto it = m_runFormats.constFind(index);
    if (it == m_runFormats.cend())
        it = m_runFormats.insert(index, runFormatOf(format));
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
    static constexpr char hex[] = "0123456789abcdef";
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
        const int count = c < 0x80 ? 0 : Cp932::encodeUnit(c, bytes);
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                const auto byte = static_cast<unsigned char>(bytes[i]);
                *p++ = '\\';
                *p++ = '\'';
                *p++ = hex[byte >> 4];
                *p++ = hex[byte & 15];
            }
            needDelimiter = afterUnicode = false;
            continue;
        }
        // Control characters, and every unit code page 932 cannot give back unchanged.
        word("\\u");
        const int value = qint16(c);
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        if (value < 0)
            *p++ = '-';
        char digits[6];
        int n = 0;
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        while (n)
            *p++ = digits[--n];
        *p++ = '?';
        needDelimiter = false;
        afterUnicode = true;
    }
    m_out.commit(p);
    m_needDelimiter = needDelimiter;
    m_afterUnicode = afterUnicode;
}

void Writer::writeFontName(const QString &name)
{
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        char bytes[2];
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}' && c != u';') {
            m_out.put(char(c));
        } else if (c >= 0x80 && Cp932::encodeUnit(c, bytes) > 0) {
            const int count = Cp932::encodeUnit(c, bytes);
            for (int i = 0; i < count; ++i)
                m_out.putHex(static_cast<unsigned char>(bytes[i]));
        } else {
            m_out.put('?');
        }
    }
}

void Writer::writeHeader()
{
    // The font and colour tables come first, so one pass over the formats fills them
    // before the text is written into the same buffer.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block.length() == 1)
            runFormatAt(block.charFormatIndex(), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runFormatAt(it.fragment().charFormatIndex(), it.fragment().charFormat());
    }
    m_out.put("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_out.reserve(m_fonts.at(i).size() * 8 + 64);
        m_out.put("{\\f");
        m_out.putNumber(int(i));
        m_out.put("\\fnil\\fcharset128 ");
        writeFontName(m_fonts.at(i));
        m_out.put(";}");
    }
    m_out.reserve(8);
    m_out.put("}\r\n");
    if (!m_colors.isEmpty()) {
        m_out.reserve(m_colors.size() * 40 + 32);
        m_out.put("{\\colortbl ;");
        for (const QColor &color : std::as_const(m_colors)) {
            m_out.putWord("\\red", color.red());
            m_out.putWord("\\green", color.green());
            m_out.putWord("\\blue", color.blue());
            m_out.put(';');
        }
        m_out.put("}\r\n");
    }
}

QByteArray Writer::write()
{
    writeHeader();
    m_out.reserve(32);
    m_out.put("\\viewkind4\\uc1\\pard");
    m_needDelimiter = true;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            empty = false;
            changeFormat(runFormatAt(fragment.charFormatIndex(), fragment.charFormat()));
            writeText(fragment.text());
        }
        // An empty line keeps its size, as the rich edit control writes it.
        if (empty)
            changeFormat(runFormatAt(block.charFormatIndex(), block.charFormat()));
        m_out.reserve(8);
        m_out.put("\\par\r\n");
        m_needDelimiter = m_afterUnicode = false;
    }
    m_out.reserve(4);
    m_out.put("}\r\n");
    return m_out.take();
}

} // namespace

namespace RtfWriter {

QByteArray write(const QTextDocument *document)
{
    return Writer(document).write();
}

} // namespace RtfWriter
