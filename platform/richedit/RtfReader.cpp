/*
 * Reads RTF bytes into a QTextDocument at a cursor, keeping text with its font family, size, bold,
 * italic, underline, strike-out and colour, and turning paragraph marks into paragraph breaks.
 * RtfReader::read replaces a whole document and RtfReader::insert replaces a cursor's selection;
 * both check the header and run a Parser once. Parser walks the bytes in one loop with a stack of
 * Group records, whose top holds the character properties and the destination that decide whether
 * text is shown, dropped, or read as a font or colour table entry. Body bytes gather until
 * something else comes, are decoded in the font's code page and join a run of text that is
 * inserted with one cached QTextCharFormat whenever the properties change. Paragraph marks are
 * held back until text follows, so a final mark can be dropped.
 */
#include "platform/richedit/RtfReader.h"

#include "platform/text/TextCodec.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// Our own reader: no well-kept C++ library reads RTF into a QTextDocument, and Qt itself reads
// only HTML and Markdown. One pass over the bytes with an explicit group stack, so a deep or
// hostile file costs linear time and memory and never the call stack.

namespace {

// The Unicode paragraph separator, which QTextCursor::insertText turns into a new block; lineBreak
// stays a line break inside a block.
constexpr char16_t paragraphBreak = u'\u2029';
constexpr char16_t lineBreak = u'\u2028';
constexpr char16_t replacement = u'\uFFFD';

// Deeper groups are skipped whole; memo bodies nest a handful of levels.
constexpr int maxDepth = 256;
// The \fs value used when \fs has no positive parameter and after \plain; formatOf halves it, so
// 24 gives 12.0 points.
constexpr int defaultHalfPoints = 24;

// Body text is shown; Skip and Object groups drop their text, Object only until \result turns the
// group into Body; FontTable and ColorTable send bytes to pushByte's table handling.
enum class Destination : quint8 { Body, Skip, Object, FontTable, ColorTable };

// Bit flags OR-ed into CharProps::styles: \b then \i gives 3, and a following \b0 leaves 2.
enum Style : quint8 { Bold = 1, Italic = 2, Underline = 4, Strike = 8 };

// A group's character properties: copied into each child group on '{', compared to find where a
// run ends, and the key of the format cache.
struct CharProps
{
    int font = -1; // -1: the default font (\deff)
    int halfPoints = defaultHalfPoints;
    // Index into the colour table; 0, an index past its end or an entry without components gives
    // no foreground.
    int color = 0;
    quint8 styles = 0;

    // Runs with equal properties share one cached format and one insertText call.
    bool operator==(const CharProps &) const = default;
};

// Lets CharProps key the QHash in m_formats; found by argument-dependent lookup, as both sit in
// the anonymous namespace.
size_t qHash(const CharProps &props, size_t seed = 0)
{
    return qHashMulti(seed, props.font, props.halfPoints, props.color, props.styles);
}

struct Group
{
    CharProps props;
    int unicodeSkip = 1;
    Destination destination = Destination::Body;
    // Both flags are reset for each child group, so they apply to one group level only.
    bool starred = false; // \* seen: an unknown destination word skips the group
    bool skipNextGroup = false; // \upr: its first group is the ANSI twin of \ud
};

// A font-table entry, kept in m_fonts under its \f number.
struct Font
{
    QString name;
    // Charset 1 is not in charsetCodePages, so a font without \fcharset decodes in the document's
    // code page.
    int charset = 1;
    int codePage = 0; // from \cpg; 0 = by charset
};

// What a control word does; several names share one value, e.g. page, row, sect and par all give
// Par, and every underline variant gives Underline.
enum class Word : quint8 {
    Unknown,
    Ansi,
    AnsiCpg,
    Mac,
    Pc,
    Pca,
    Deff,
    FontTable,
    ColorTable,
    Font,
    Charset,
    CodePage,
    Red,
    Green,
    Blue,
    Skip,
    Object,
    Result,
    Upr,
    Ud,
    Par,
    Line,
    Cell,
    Tab,
    Symbol,
    Unicode,
    UnicodeSkip,
    Bin,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Color,
    Size,
    Plain,
};

// `symbol` is set only for Word::Symbol entries: the character bodyWord appends for them.
struct KeywordEntry
{
    std::string_view name;
    Word word;
    char16_t symbol = 0;
};

// Sorted by name for a binary search.
constexpr KeywordEntry keywords[] = {
    {"ansi", Word::Ansi},
    {"ansicpg", Word::AnsiCpg},
    {"author", Word::Skip},
    {"b", Word::Bold},
    {"bin", Word::Bin},
    {"blue", Word::Blue},
    {"bullet", Word::Symbol, u'\u2022'},
    {"cell", Word::Cell},
    {"cf", Word::Color},
    {"colortbl", Word::ColorTable},
    {"comment", Word::Skip},
    {"cpg", Word::CodePage},
    {"datastore", Word::Skip},
    {"deff", Word::Deff},
    {"doccomm", Word::Skip},
    {"emdash", Word::Symbol, u'\u2014'},
    {"emspace", Word::Symbol, u'\u2003'},
    {"endash", Word::Symbol, u'\u2013'},
    {"enspace", Word::Symbol, u'\u2002'},
    {"f", Word::Font},
    {"fcharset", Word::Charset},
    {"fldinst", Word::Skip},
    {"fonttbl", Word::FontTable},
    {"footer", Word::Skip},
    {"footerf", Word::Skip},
    {"footerl", Word::Skip},
    {"footerr", Word::Skip},
    {"footnote", Word::Skip},
    {"fs", Word::Size},
    {"generator", Word::Skip},
    {"green", Word::Green},
    {"header", Word::Skip},
    {"headerf", Word::Skip},
    {"headerl", Word::Skip},
    {"headerr", Word::Skip},
    {"i", Word::Italic},
    {"info", Word::Skip},
    {"keywords", Word::Skip},
    {"latentstyles", Word::Skip},
    {"ldblquote", Word::Symbol, u'\u201C'},
    {"line", Word::Line},
    {"listoverridetable", Word::Skip},
    {"listtable", Word::Skip},
    {"listtext", Word::Skip},
    {"lquote", Word::Symbol, u'\u2018'},
    {"ltrmark", Word::Symbol, u'\u200E'},
    {"mac", Word::Mac},
    {"object", Word::Object},
    {"operator", Word::Skip},
    {"page", Word::Par},
    {"par", Word::Par},
    {"pc", Word::Pc},
    {"pca", Word::Pca},
    {"pict", Word::Skip},
    {"plain", Word::Plain},
    {"pn", Word::Skip},
    {"pntext", Word::Skip},
    {"qmspace", Word::Symbol, u'\u2005'},
    {"rdblquote", Word::Symbol, u'\u201D'},
    {"red", Word::Red},
    {"result", Word::Result},
    {"row", Word::Par},
    {"rquote", Word::Symbol, u'\u2019'},
    {"rsidtbl", Word::Skip},
    {"rtlmark", Word::Symbol, u'\u200F'},
    {"sect", Word::Par},
    {"strike", Word::Strike},
    {"striked", Word::Strike},
    {"stylesheet", Word::Skip},
    {"subject", Word::Skip},
    {"tab", Word::Tab},
    {"themedata", Word::Skip},
    {"title", Word::Skip},
    {"u", Word::Unicode},
    {"uc", Word::UnicodeSkip},
    {"ud", Word::Ud},
    {"ul", Word::Underline},
    {"uld", Word::Underline},
    {"uldash", Word::Underline},
    {"uldashd", Word::Underline},
    {"uldashdd", Word::Underline},
    {"uldb", Word::Underline},
    {"ulhwave", Word::Underline},
    {"ulnone", Word::UnderlineNone},
    {"ulth", Word::Underline},
    {"ulw", Word::Underline},
    {"ulwave", Word::Underline},
    {"upr", Word::Upr},
    {"xmlnstbl", Word::Skip},
    {"zwj", Word::Symbol, u'\u200D'},
    {"zwnj", Word::Symbol, u'\u200C'},
};

// findKeyword's binary search needs this order; an entry added out of place stops the build.
static_assert(std::is_sorted(std::begin(keywords), std::end(keywords),
                             [](const KeywordEntry &a, const KeywordEntry &b) {
                                 return a.name < b.name;
                             }));

const KeywordEntry *findKeyword(std::string_view name)
{
    const auto *it = std::lower_bound(
        std::begin(keywords), std::end(keywords), name,
        [](const KeywordEntry &entry, std::string_view key) { return entry.name < key; });
    return it != std::end(keywords) && it->name == name ? it : nullptr;
}

// Code pages of the font charsets, as Windows maps them, sorted by charset. The symbol
// charset (1, "default") and unknown charsets take the document's code page.
struct CharsetCodePage
{
    int charset;
    int codePage;
};

// Sorted by charset for codePageOfCharset's binary search, as the static_assert below checks.
constexpr CharsetCodePage charsetCodePages[] = {
    {0, 1252},   {2, 42},     {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008},
    {81, 10002}, {83, 10005}, {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021},
    {88, 10029}, {89, 10007}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},
    {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
};

static_assert(std::is_sorted(std::begin(charsetCodePages), std::end(charsetCodePages),
                             [](const CharsetCodePage &a, const CharsetCodePage &b) {
                                 return a.charset < b.charset;
                             }));

// An exact charset match gives its listed code page; any other charset, 1 included, gives
// documentCodePage.
int codePageOfCharset(int charset, int documentCodePage)
{
    const auto *it = std::lower_bound(
        std::begin(charsetCodePages), std::end(charsetCodePages), charset,
        [](const CharsetCodePage &entry, int key) { return entry.charset < key; });
    return it != std::end(charsetCodePages) && it->charset == charset ? it->codePage
                                                                      : documentCodePage;
}

// -1 for anything not hexadecimal, which callers use to stop reading the digits of a \' escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII letters only, independent of locale; a control word's name ends at the first byte outside
// them.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Built for one read or insert and run once; it keeps a reference to the caller's cursor and
// inserts all text at its position.
class Parser
{
public:
    // dropLastParagraph is true for read, so a document's final \par adds no empty paragraph, and
    // false for insert, so a pasted selection keeps its last mark.
    Parser(QByteArrayView rtf, QTextCursor &cursor, bool dropLastParagraph)
        : m_data(rtf.data())
        , m_size(rtf.size())
        , m_cursor(cursor)
        , m_dropLastParagraph(dropLastParagraph)
    {
    }

    void run();

private:
    void openGroup();
    bool closeGroup(); // false once the header group is closed
    // A control word at the current position: a backslash and letters, an optional "-"
    // before digits, the digits, and one delimiting space.
    struct ControlWord
    {
        std::string_view name;
        bool hasParam = false;
        bool negative = false;
        qint64 magnitude = 0; // clamped, so a huge number can neither overflow nor wrap
        // The position after the word and its delimiting space, where parsing resumes.
        qsizetype end = 0;
    };
    // Only reads; consumeSkipped and controlWord both scan with it and then move m_pos to `end`.
    ControlWord scanControlWord() const;
    void controlWord();
    void controlSymbol();
    void dispatch(const KeywordEntry *entry, bool hasParam, int param);
    // The word right after \*: true when it was taken as the group's destination.
    bool starredWord(Word word);
    // A word inside the font table, the colour table or a skipped or object group.
    void destinationWord(Word word, int param);
    void bodyWord(const KeywordEntry *entry, bool hasParam, int param);
    void textBytes();
    void skipBinary(qint64 count);
    // In \uc fallback skipping, consumes one character's worth of input; true when it did.
    bool consumeSkipped();

    // m_top is reset after every append or removal on m_stack, which may move the groups, so this
    // reference is valid only until the next push or pop.
    Group &group() { return *m_top; }
    int codePageOf(int font) const;
    int currentCodePage() const;

    void pushByte(char byte);
    void pushTextByte(char byte);
    void takeEscapedBytes();
    void flushBytes();
    void appendText(QStringView text);
    void appendUnit(char16_t unit);
    void appendUnicodeEscape(int value);
    void flushHighSurrogate();
    void paragraph();
    void flushParagraphs();
    void flushRun();
    QTextCharFormat formatOf(const CharProps &props);
    void finishFontName(bool atGroupEnd);

    const char *m_data;
    qsizetype m_size;
    // Index of the next unread byte of m_data.
    qsizetype m_pos = 0;
    QTextCursor &m_cursor;
    bool m_dropLastParagraph;

    // Index 0 is the header group, which closeGroup never removes.
    QList<Group> m_stack;
    Group *m_top = nullptr; // the innermost group, kept out of QList's detach checks
    int m_overflow = 0; // groups opened past maxDepth and not yet closed
    int m_skipRemaining = 0;

    // Changed by \ansi, \ansicpg, \mac, \pc and \pca; used for fonts without \cpg whose charset is
    // not listed.
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    // The \f number of the font-table entry being read, -1 outside one; m_fontName holds its name
    // bytes until ';' or its group's end.
    int m_fontEntry = -1;
    QByteArray m_fontName;
    // Entries in table order: an invalid QColor for an entry with no component word, which
    // formatOf then leaves without a foreground.
    QList<QColor> m_colors;
    // -1 means no component word seen since the last ';'.
    int m_red = -1, m_green = -1, m_blue = -1;

    // Bytes of the current text run, decoded as a whole so double-byte characters can be
    // split over escapes, literal bytes and line ends.
    std::string m_bytes;
    // Fixed when a run's first byte is pushed; a \f or any other word decodes the run before
    // changing the font, so one run has one code page.
    int m_bytesCodePage = 0;
    // m_isLead caches the lead-byte test for m_leadCodePage and is rebuilt only when a run starts
    // in another code page.
    int m_leadCodePage = -1;
    bool m_isLead[256] = {};
    // The last pushed byte was a lead byte, so the next one is its trail.
    bool m_expectTrail = false;
    // That lead byte came literally, not as \'xx, so textBytes takes the next literal byte as its
    // trail whatever it is.
    bool m_rawLead = false;

    char16_t m_highSurrogate = 0;
    // Marks not yet written, with the properties of the group at each; the count always equals the
    // list's size.
    int m_pendingParagraphs = 0;
    QList<CharProps> m_paragraphProps;

    // Text not yet inserted, all in m_runProps; m_formats caches the format built for each
    // property set.
    QString m_run;
    CharProps m_runProps;
    QHash<CharProps, QTextCharFormat> m_formats;
};

// An explicit \cpg wins, then the charset's code page, then the document's; a font number missing
// from the table goes straight to the document's, e.g. \f3 without a table entry decodes in the
// \ansicpg page.
int Parser::codePageOf(int font) const
{
    const auto it = m_fonts.constFind(font);
    if (it == m_fonts.cend())
        return m_documentCodePage;
    if (it->codePage > 0)
        return it->codePage;
    return codePageOfCharset(it->charset, m_documentCodePage);
}

int Parser::currentCodePage() const
{
    const int font = m_top->props.font;
    // -1 stands for the \deff font.
    return codePageOf(font < 0 ? m_defaultFont : font);
}

void Parser::run()
{
    // At most 1 << 20 units reserved up front; the run grows past that as needed.
    m_run.reserve(qMin<qsizetype>(m_size, 1 << 20));
    m_bytes.reserve(4096);
    // The header group's opening brace.
    m_pos = 1;
    m_stack.append(Group {});
    m_top = &m_stack.last();
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        // Past maxDepth only braces are counted, to find where the too-deep group ends; an escaped
        // character is stepped over so "\{" is not counted, and \bin is scanned so braces in its
        // data are not.
        if (m_overflow > 0) {
            ++m_pos;
            if (c == '{') {
                ++m_overflow;
            } else if (c == '}') {
                --m_overflow;
            } else if (c == '\\' && m_pos < m_size && isLetter(m_data[m_pos])) {
                // Back to the backslash, where controlWord starts scanning.
                --m_pos;
                controlWord(); // only \bin acts while skipping
            } else if (c == '\\') {
                ++m_pos; // an escaped brace
            }
            continue;
        }
        if (c == '{' || c == '}') {
            m_skipRemaining = 0;
            ++m_pos;
            if (c == '{') {
                openGroup();
            } else if (!closeGroup()) {
                break;
            }
            continue;
        }
        // Literal line ends carry no text, and are passed over before consumeSkipped so they do
        // not count as fallback characters.
        if (c == '\r' || c == '\n') {
            ++m_pos;
            continue;
        }
        if (m_skipRemaining > 0 && consumeSkipped())
            continue;
        if (c == '\\') {
            if (m_pos + 1 < m_size && isLetter(m_data[m_pos + 1]))
                controlWord();
            else
                controlSymbol();
        } else if (c == '\t') {
            ++m_pos;
            // A literal tab ends the byte run, then counts as a tab character only in the body.
            flushBytes();
            if (group().destination == Destination::Body)
                appendUnit(u'\t');
        } else {
            textBytes();
        }
    }
    // Pending bytes and a lone high surrogate are written before the held marks are settled; for
    // "{\rtf1 a\par}" read drops the one held mark and the document keeps its single paragraph
    // "a".
    flushBytes();
    flushHighSurrogate();
    if (m_dropLastParagraph && m_pendingParagraphs > 0) {
        --m_pendingParagraphs;
        m_paragraphProps.removeLast();
    }
    flushParagraphs();
    flushRun();
}

bool Parser::consumeSkipped()
{
    // The fallback text after \uN: a byte, an escape, a control word (with a \bin's data)
    // or a symbol each count as one character.
    const char c = m_data[m_pos];
    --m_skipRemaining;
    if (c != '\\') {
        ++m_pos;
        return true;
    }
    if (m_pos + 1 >= m_size) {
        m_pos = m_size;
        return true;
    }
    const char next = m_data[m_pos + 1];
    if (next == '\'') {
        m_pos += 2;
        // Up to two hexadecimal digits, as controlSymbol reads them.
        for (int i = 0; i < 2 && m_pos < m_size && hexValue(m_data[m_pos]) >= 0; ++i)
            ++m_pos;
        return true;
    }
    if (!isLetter(next)) {
        m_pos += 2;
        return true;
    }
    const ControlWord word = scanControlWord();
    m_pos = word.end;
    // A \bin in fallback text skips its data too, so raw bytes are not read as RTF.
    if (word.name == "bin" && !word.negative)
        skipBinary(word.magnitude);
    return true;
}

// Clamped to the bytes left, so a huge \bin count ends the input instead of passing its end.
void Parser::skipBinary(qint64 count)
{
    m_pos += qMin<qint64>(count, m_size - m_pos);
}

void Parser::openGroup()
{
    flushBytes();
    if (m_stack.size() >= maxDepth) {
        m_overflow = 1;
        return;
    }
    Group child = group();
    child.starred = false;
    child.skipNextGroup = false;
    if (group().skipNextGroup) {
        group().skipNextGroup = false;
        child.destination = Destination::Skip;
    }
    m_stack.append(child);
    m_top = &m_stack.last();
}

bool Parser::closeGroup()
{
    // A font name not ended by ';' is finished when its group closes.
    flushBytes();
    if (group().destination == Destination::FontTable)
        finishFontName(true);
    // The header group stays: what is still held back is written in its format.
    if (m_stack.size() == 1)
        return false;
    m_stack.removeLast();
    m_top = &m_stack.last();
    return true;
}

// A lone backslash at the end moves m_pos past m_size, which ends the main loop.
void Parser::controlSymbol()
{
    const qsizetype start = m_pos;
    m_pos += 2;
    if (start + 1 >= m_size)
        return;
    const char symbol = m_data[start + 1];
    switch (symbol) {
    case '\'': {
        // Fewer than two digits give what was read: "\'4x" pushes byte 0x04 and leaves 'x' as
        // text.
        int value = 0;
        for (int i = 0; i < 2 && m_pos < m_size; ++i) {
            const int digit = hexValue(m_data[m_pos]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
            ++m_pos;
        }
        m_rawLead = false;
        pushByte(char(value));
        // Only body text is read in chunks; table bytes go through pushByte one at a time.
        if (group().destination == Destination::Body)
            takeEscapedBytes();
        return;
    }
    case '\\':
    case '{':
    case '}':
        // After an escaped lead byte these are its trail byte; otherwise themselves.
        m_rawLead = false;
        pushByte(symbol);
        return;
    case '*':
        group().starred = true;
        return;
    case '\r':
    case '\n':
        // A backslash before a line end counts as \par.
        dispatch(findKeyword("par"), false, 0);
        return;
    default:
        break;
    }
    // Every other symbol first ends the byte run; outside the body it has no effect.
    flushBytes();
    if (group().destination != Destination::Body)
        return;
    switch (symbol) {
    case '~':
        appendUnit(u'\u00A0');
        break;
    case '_':
        appendUnit(u'\u2011');
        break;
    case '-':
        appendUnit(u'\u00AD');
        break;
    case '\t':
        appendUnit(u'\t');
        break;
    default:
        break;
    }
}

// "\fs-20 x" gives name "fs", negative, magnitude 20, and an end just past the space; '-' counts
// only before a digit, and the magnitude stops at 1 << 40 so multiplying by 10 cannot overflow.
Parser::ControlWord Parser::scanControlWord() const
{
    ControlWord word;
    qsizetype p = m_pos + 1;
    while (p < m_size && isLetter(m_data[p]))
        ++p;
    word.name = std::string_view(m_data + m_pos + 1, p - m_pos - 1);
    if (p < m_size && m_data[p] == '-' && p + 1 < m_size && isDigit(m_data[p + 1])) {
        word.negative = true;
        ++p;
    }
    while (p < m_size && isDigit(m_data[p])) {
        word.hasParam = true;
        word.magnitude = qMin<qint64>(word.magnitude * 10 + (m_data[p] - '0'), Q_INT64_C(1) << 40);
        ++p;
    }
    if (p < m_size && m_data[p] == ' ')
        ++p;
    word.end = p;
    return word;
}

void Parser::controlWord()
{
    const ControlWord word = scanControlWord();
    m_pos = word.end;
    // Checked before the overflow test: the data of a \bin must be skipped even inside too-deep
    // groups.
    if (word.name == "bin") {
        // The data is raw bytes whatever they look like, also inside skipped groups.
        if (!word.negative)
            skipBinary(word.magnitude);
        return;
    }
    if (m_overflow > 0)
        return;
    // Bounded to the int range: \fs99999999999 becomes the int maximum, which bodyWord then caps
    // at 3276.
    const qint64 param = word.negative ? -word.magnitude : word.magnitude;
    const int value
        = int(qBound<qint64>(-(Q_INT64_C(1) << 31) + 1, param, (Q_INT64_C(1) << 31) - 1));
    // No keyword is longer than 32 letters, so a longer name is Unknown without a search.
    dispatch(word.name.size() <= 32 ? findKeyword(word.name) : nullptr, word.hasParam, value);
}

// A word right after \* goes to starredWord first; otherwise pending bytes are decoded before the
// word changes any state.
void Parser::dispatch(const KeywordEntry *entry, bool hasParam, int param)
{
    const Word word = entry ? entry->word : Word::Unknown;
    if (group().starred && starredWord(word))
        return;
    flushBytes();
    if (group().destination == Destination::Body)
        bodyWord(entry, hasParam, param);
    else
        destinationWord(word, param);
}

bool Parser::starredWord(Word word)
{
    Group &g = group();
    g.starred = false;
    if (word == Word::Ud) {
        // The Unicode twin of an \upr pair is read, unless its group is skipped already.
        if (g.destination != Destination::Skip)
            g.destination = Destination::Body;
        return true;
    }
    if (word == Word::FontTable || word == Word::ColorTable)
        return false;
    flushBytes();
    g.destination = Destination::Skip;
    return true;
}

// Object groups wait for \result, whose group shows the object's text; skipped groups ignore every
// word.
void Parser::destinationWord(Word word, int param)
{
    Group &g = group();
    switch (g.destination) {
    case Destination::Body:
    case Destination::Skip:
        return;
    case Destination::Object:
        if (word == Word::Result)
            g.destination = Destination::Body;
        return;
    case Destination::FontTable:
        switch (word) {
        case Word::Font:
            // A new \f ends the previous entry's name; m_fonts[param] creates the entry with
            // default values even if no name follows.
            finishFontName(false);
            m_fontEntry = param;
            m_fonts[param];
            return;
        case Word::Charset:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].charset = param;
            return;
        case Word::CodePage:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].codePage = param;
            return;
        case Word::Skip:
        case Word::Bin:
            // Such a word inside the font table skips the rest of its group, name bytes included.
            g.destination = Destination::Skip;
            return;
        default:
            return;
        }
    case Destination::ColorTable:
        switch (word) {
        case Word::Red:
            // Components are bounded to 0..255; pushByte turns the three into a colour at ';'.
            m_red = qBound(0, param, 255);
            return;
        case Word::Green:
            m_green = qBound(0, param, 255);
            return;
        case Word::Blue:
            m_blue = qBound(0, param, 255);
            return;
        default:
            return;
        }
    }
}

// `flag` is 1 for a word without a parameter or with a nonzero one: \b turns bold on, \b0 off, \b2
// on.
void Parser::bodyWord(const KeywordEntry *entry, bool hasParam, int param)
{
    const Word word = entry ? entry->word : Word::Unknown;
    Group &g = group();
    const int flag = hasParam && param == 0 ? 0 : 1;
    auto setStyle = [&g](quint8 style, bool on) {
        g.props.styles = on ? (g.props.styles | style) : (g.props.styles & ~style);
    };
    switch (word) {
    case Word::Unknown:
    case Word::Result:
    case Word::Ud:
    case Word::Red:
    case Word::Green:
    case Word::Blue:
    case Word::Charset:
    case Word::CodePage:
    case Word::Bin:
        return;
    // The code page words change only how later runs decode; each run already pushed has its own.
    case Word::Ansi:
        m_documentCodePage = 1252;
        return;
    case Word::AnsiCpg:
        if (param > 0)
            m_documentCodePage = param;
        return;
    case Word::Mac:
        m_documentCodePage = 10000;
        return;
    case Word::Pc:
        m_documentCodePage = 437;
        return;
    case Word::Pca:
        m_documentCodePage = 850;
        return;
    case Word::Deff:
        m_defaultFont = param;
        return;
    // The table state is reset, so a second table replaces the first.
    case Word::FontTable:
        g.destination = Destination::FontTable;
        m_fontEntry = -1;
        m_fontName.clear();
        return;
    case Word::ColorTable:
        g.destination = Destination::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case Word::Skip:
        g.destination = Destination::Skip;
        return;
    case Word::Object:
        g.destination = Destination::Object;
        return;
    case Word::Upr:
        g.skipNextGroup = true;
        return;
    case Word::Par:
        paragraph();
        return;
    case Word::Line:
        appendUnit(lineBreak);
        return;
    // \cell and \tab both give a tab and \row maps to Par, so a table row becomes one paragraph of
    // tab-separated cells.
    case Word::Cell:
    case Word::Tab:
        appendUnit(u'\t');
        return;
    case Word::Symbol:
        appendUnit(entry->symbol);
        return;
    case Word::Unicode:
        appendUnicodeEscape(param);
        return;
    case Word::UnicodeSkip:
        g.unicodeSkip = qBound(0, param, 1 << 16);
        return;
    case Word::Font:
        g.props.font = param;
        return;
    case Word::Bold:
        setStyle(Bold, flag);
        return;
    case Word::Italic:
        setStyle(Italic, flag);
        return;
    case Word::Underline:
        setStyle(Underline, flag);
        return;
    case Word::UnderlineNone:
        setStyle(Underline, false);
        return;
    case Word::Strike:
        setStyle(Strike, flag);
        return;
    case Word::Color:
        // A negative index becomes 0, which gives no foreground.
        g.props.color = qMax(0, param);
        return;
    case Word::Size:
        // \fs20 gives 10 points, \fs0 or a bare \fs gives 12, and \fs10000 is capped at 3276, 1638
        // points.
        g.props.halfPoints = hasParam && param > 0 ? qMin(param, 3276) : defaultHalfPoints;
        return;
    case Word::Plain:
        g.props = CharProps {};
        return;
    }
}

void Parser::textBytes()
{
    const Destination destination = group().destination;
    // Skipped and object groups drop their bytes without decoding them.
    if (destination == Destination::Skip || destination == Destination::Object) {
        // Picture data and the like: jump to the next special byte.
        while (m_pos < m_size) {
            const char c = m_data[m_pos];
            if (c == '\\' || c == '{' || c == '}')
                break;
            ++m_pos;
        }
        return;
    }
    while (m_pos < m_size) {
        char c = m_data[m_pos];
        // A raw lead's trail is taken even when it is '\\', '{' or '}', which would otherwise end
        // the text.
        if (m_expectTrail && m_rawLead) {
            // A raw lead byte takes the next byte as its trail, even \ { or }, unless an
            // escape follows. Line ends between the halves are still ignored.
            if (c == '\r' || c == '\n')
                return;
            if (c == '\\' && m_pos + 1 < m_size && m_data[m_pos + 1] == '\'')
                return;
            ++m_pos;
            pushByte(c);
            continue;
        }
        if (c == '\\' || c == '{' || c == '}' || c == '\t' || c == '\r' || c == '\n')
            return;
        ++m_pos;
        // A NUL byte is read as a space.
        if (c == '\0')
            c = ' ';
        pushByte(c);
        // A literal lead byte marks its trail as raw, for the branch above on the next byte.
        m_rawLead = m_expectTrail;
    }
}

// ';' ends a font name or a colour entry; bytes of skipped and object groups are dropped.
void Parser::pushByte(char byte)
{
    const Destination destination = group().destination;
    if (destination == Destination::FontTable) {
        if (byte == ';')
            finishFontName(false);
        else
            m_fontName.append(byte);
        return;
    }
    if (destination == Destination::ColorTable) {
        if (byte == ';') {
            // An entry with no component word is an invalid colour, so a table starting with ";"
            // leaves index 0 without a foreground.
            m_colors.append(m_red < 0 && m_green < 0 && m_blue < 0
                                ? QColor()
                                : QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
            m_red = m_green = m_blue = -1;
        }
        return;
    }
    if (destination == Destination::Body)
        pushTextByte(byte);
}

// The first byte of a run fixes its code page and rebuilds the lead table only if that page
// differs from the last one.
void Parser::pushTextByte(char byte)
{
    if (m_bytes.empty()) {
        m_bytesCodePage = currentCodePage();
        m_expectTrail = false;
        if (m_leadCodePage != m_bytesCodePage) {
            m_leadCodePage = m_bytesCodePage;
            for (int b = 0; b < 256; ++b)
                m_isLead[b] = b >= 0x80 && TextCodec::isLeadByte(uchar(b), m_leadCodePage);
        }
    }
    m_bytes.push_back(byte);
    // After a lead the next byte is a trail whatever its value, and a trail is never taken as a
    // lead: lead, trail, lead leaves a trail expected.
    m_expectTrail = !m_expectTrail && m_isLead[static_cast<unsigned char>(byte)];
}

// Double-byte text is written as one escape after another: the rest of them are decoded
// here, a chunk at a time, rather than in one pass of the main loop each. The run of bytes
// has already begun.
void Parser::takeEscapedBytes()
{
    // Escapes are decoded in chunks of 256 bytes; a full chunk means more may follow, so the loop
    // runs again.
    char chunk[256];
    qsizetype pos = m_pos;
    bool expectTrail = m_expectTrail;
    int count = 0;
    do {
        count = 0;
        // All four bytes of "\'xx" must be present and hexadecimal; the first that is not is left
        // to the main loop.
        while (count < int(sizeof chunk) && pos + 3 < m_size && m_data[pos] == '\\'
               && m_data[pos + 1] == '\'') {
            const int high = hexValue(m_data[pos + 2]);
            const int low = hexValue(m_data[pos + 3]);
            if (high < 0 || low < 0)
                break;
            pos += 4;
            const auto byte = static_cast<unsigned char>(high * 16 + low);
            chunk[count++] = char(byte);
            expectTrail = !expectTrail && m_isLead[byte];
        }
        m_bytes.append(chunk, count);
    } while (count == int(sizeof chunk));
    m_pos = pos;
    m_expectTrail = expectTrail;
}

// Lead state is reset here, so a lead byte at a run's end does not pair with bytes after a control
// word.
void Parser::flushBytes()
{
    m_rawLead = false;
    m_expectTrail = false;
    if (m_bytes.empty())
        return;
    const QByteArrayView bytes(m_bytes.data(), qsizetype(m_bytes.size()));
    // An ASCII-only run is converted by QString::fromLatin1, which gives the same text without the
    // code page decoder.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    QString text
        = ascii ? QString::fromLatin1(bytes) : TextCodec::decodeCodePage(bytes, m_bytesCodePage);
    m_bytes.clear();
    appendText(text);
}

// A high surrogate still held when text, a mark or the end comes is written as U+FFFD.
void Parser::flushHighSurrogate()
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendUnit(replacement);
    }
}

void Parser::appendUnicodeEscape(int value)
{
    m_skipRemaining = group().unicodeSkip;
    const auto unit = char16_t(value & 0xFFFF);
    if (QChar::isHighSurrogate(unit)) {
        flushHighSurrogate();
        m_highSurrogate = unit;
        return;
    }
    if (QChar::isLowSurrogate(unit)) {
        if (!m_highSurrogate) {
            appendUnit(replacement);
            return;
        }
        const char16_t pair[2] = {m_highSurrogate, unit};
        // Cleared before appendText, which would otherwise flush the high half as U+FFFD.
        m_highSurrogate = 0;
        appendText(QStringView(pair, 2));
        return;
    }
    appendUnit(unit);
}

void Parser::appendUnit(char16_t unit)
{
    appendText(QStringView(&unit, 1));
}

// Held marks are written first so they precede this text; a change of properties inserts the run
// so far with its own format.
void Parser::appendText(QStringView text)
{
    flushHighSurrogate();
    flushParagraphs();
    const CharProps &props = group().props;
    if (!(props == m_runProps) && !m_run.isEmpty())
        flushRun();
    m_runProps = props;
    const qsizetype start = m_run.size();
    m_run.append(text);
    // Line ends that came as escaped bytes or \u are paragraph breaks; QTextCursor would
    // otherwise read a CR LF pair as one.
    for (qsizetype i = start; i < m_run.size(); ++i) {
        const QChar c = m_run.at(i);
        if (c == u'\r' || c == u'\n')
            m_run[i] = paragraphBreak;
    }
}

// A lone high surrogate is written before the mark, not after it.
void Parser::paragraph()
{
    flushHighSurrogate();
    // Held back: a mark that ends the document adds no empty paragraph.
    ++m_pendingParagraphs;
    m_paragraphProps.append(group().props);
}

// Each mark keeps the properties of its own group, so an empty paragraph's break carries its size
// and style.
void Parser::flushParagraphs()
{
    if (m_pendingParagraphs == 0)
        return;
    const int count = m_pendingParagraphs;
    m_pendingParagraphs = 0;
    const QList<CharProps> props = std::exchange(m_paragraphProps, {});
    for (int i = 0; i < count; ++i) {
        if (!(props.at(i) == m_runProps) && !m_run.isEmpty())
            flushRun();
        m_runProps = props.at(i);
        m_run.append(paragraphBreak);
    }
}

void Parser::flushRun()
{
    // insertText with an empty run would add nothing; the format is looked up only for real text.
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, formatOf(m_runProps));
    m_run.clear();
}

// Built once per property set and cached; the family is set only when the font entry has a name.
QTextCharFormat Parser::formatOf(const CharProps &props)
{
    const auto it = m_formats.constFind(props);
    if (it != m_formats.cend())
        return *it;
    QTextCharFormat format;
    const auto font = m_fonts.constFind(props.font < 0 ? m_defaultFont : props.font);
    if (font != m_fonts.cend() && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    format.setFontPointSize(props.halfPoints / 2.0);
    format.setFontWeight(props.styles & Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(props.styles & Italic);
    format.setFontUnderline(props.styles & Underline);
    format.setFontStrikeOut(props.styles & Strike);
    if (props.color > 0 && props.color < m_colors.size() && m_colors.at(props.color).isValid())
        format.setForeground(m_colors.at(props.color));
    m_formats.insert(props, format);
    return format;
}

// The name is decoded in its own entry's code page and trimmed; m_fontEntry is reset only when a
// group inside the font table closes, so entries listed without groups last until the next \f.
void Parser::finishFontName(bool atGroupEnd)
{
    if (m_fontEntry >= 0 && !m_fontName.isEmpty()) {
        Font &font = m_fonts[m_fontEntry];
        font.name = TextCodec::decodeCodePage(m_fontName, codePageOf(m_fontEntry)).trimmed();
    }
    m_fontName.clear();
    if (atGroupEnd && m_stack.size() >= 2
        && m_stack.at(m_stack.size() - 2).destination == Destination::FontTable) {
        m_fontEntry = -1;
    }
}

// Anything else is rejected before parsing; RichEdit then falls back to the clipboard's HTML or
// text.
bool hasHeader(QByteArrayView rtf)
{
    return rtf.startsWith("{\\rtf") || rtf.startsWith("{\\urtf");
}

} // namespace

namespace RtfReader {

// Without a header the document is left untouched and false returned; otherwise its text and first
// paragraph's formats are cleared in one edit block with the parse, giving one undo step.
bool read(QByteArrayView rtf, QTextDocument *document)
{
    if (!hasHeader(rtf))
        return false;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    Parser(rtf, cursor, true).run();
    cursor.endEditBlock();
    return true;
}

// Replaces the cursor's selection and leaves the cursor after the inserted text.
bool insert(QByteArrayView rtf, QTextCursor &cursor)
{
    if (!hasHeader(rtf))
        return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Parser(rtf, cursor, false).run();
    cursor.endEditBlock();
    return true;
}

} // namespace RtfReader
