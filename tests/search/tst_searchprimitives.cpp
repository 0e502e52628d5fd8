/*
 * Tests the search primitives AnsiPosFrom, CountOccurrences, FindAfterSelection and
 * CollapseLineBreaks. Hand-written tables cover their edge cases: overlaps, offsets before and
 * behind the text, surrogate halves and NUL units. A random comparison checks the same functions
 * against step-by-step reference versions in this file. Positions are 1-based and 0 means no
 * match. units() and notation() turn the tables' short notation into UTF-16 text and back for
 * messages.
 */
#include "search/SearchPrimitives.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Texts in the tables are written in a small notation: '0' is a NUL unit, 'H' and 'L' are
// the high and the low half of U+20BB7, 'X' is that whole character (H then L). Other
// characters stand for themselves. In messages CR shows as '⏎' and LF as '↓'.
QString units(const char *notation)
{
    // Builds the text one notation character at a time. 'X' expands to two units, so "XaX" is five
    // units long.
    QString result;
    for (const QChar c : QString::fromUtf8(notation)) {
        switch (c.unicode()) {
        case u'0':
            result += QChar(u'\0');
            break;
        case u'H':
            result += QChar(0xD842);
            break;
        case u'L':
            result += QChar(0xDFB7);
            break;
        case u'X':
            result += QChar(0xD842);
            result += QChar(0xDFB7);
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Inverse of units() for messages, except that a whole pair shows as "HL", not "X", and CR and LF
// get visible marks.
QString notation(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c.isNull())
            result += u'0';
        else if (c.isHighSurrogate())
            result += u'H';
        else if (c.isLowSurrogate())
            result += u'L';
        else if (c == u'\r')
            result += u'⏎';
        else if (c == u'\n')
            result += u'↓';
        else
            result += c;
    }
    return result;
}

// The position search written out step by step, with no care for speed: the reference the
// real one is compared with.
int naiveAnsiPosFrom(const QString &searchText, const QString &text, int offset)
{
    // m and n count UTF-16 units, so a surrogate pair counts as two.
    const int m = int(searchText.size());
    const int n = int(text.size());
    // Compares unit by unit from index; callers keep index + m within the text, or within the run
    // before a NUL.
    const auto matchesAt = [&](int index) {
        for (int u = 0; u < m; ++u) {
            if (text[index + u] != searchText[u])
                return false;
        }
        return true;
    };
    // An empty search text never matches, whatever the offset.
    if (m == 0)
        return 0;
    // A zero or negative offset scans the whole text, even past NULs, but never reports a match
    // that starts on a NUL. Example: "b" in "a0b" from 0 gives 3.
    if (offset <= 0) {
        for (int index = 0; index + m <= n; ++index) {
            if (!text[index].isNull() && matchesAt(index))
                return index + 1;
        }
        return 0;
    }
    // A positive offset starts the search at index offset, one unit after the unit at 1-based
    // position offset. A high surrogate just before the start moves it on one unit so that a pair
    // is not split. Example: "X" in "XaX" from 1: index 0 is high, so the search starts at 2 and
    // finds the pair at 3, giving 4.
    int start = offset;
    if (offset <= n && text[offset - 1].isHighSurrogate())
        ++start;
    int end = start;
    // After a positive offset the scan ends at the first NUL from the start on. Example: "b" in
    // "a0b" from 1 stops at once and gives 0.
    while (end < n && !text[end].isNull())
        ++end;
    // An offset behind the end leaves end equal to start, so the loop never runs and the result is
    // 0.
    for (int index = start; index + m <= end; ++index) {
        if (matchesAt(index))
            return index + 1;
    }
    return 0;
}

// Feeds each found position back in as the next offset, so the next search starts one unit after
// the match's first unit and overlapping matches count. Example: "aa" in "aaa" from 0 gives 1,
// then 2, then 0, so the counter is 2. On return i is always 0.
int naiveCount(const QString &searchText, const QString &text, int i)
{
    int counter = 0;
    do {
        i = naiveAnsiPosFrom(searchText, text, i);
        if (i > 0)
            ++counter;
    } while (i != 0);
    return counter;
}

// Searches from the selection end first and wraps to a scan from 0 only when that fails. offset
// reports the one last used. Example: "aa" in "aaa" with end 2 finds nothing, then from 0 gives 1
// with offset 0.
int naiveFindAfterSelection(const QString &searchText, const QString &text, int selectionEnd,
                            int &offset)
{
    offset = selectionEnd;
    const int position = naiveAnsiPosFrom(searchText, text, offset);
    if (position != 0)
        return position;
    offset = 0;
    return naiveAnsiPosFrom(searchText, text, offset);
}

// Replaces each CR LF with a lone CR by skipping the LF; lone CRs and lone LFs stay. Example: CR
// CR LF becomes CR CR.
QString naiveCollapseLineBreaks(const QString &text)
{
    QString result;
    for (qsizetype index = 0; index < text.size(); ++index) {
        result += text[index];
        if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
            ++index;
    }
    return result;
}

} // namespace

class TestSearchPrimitives : public QObject
{
    Q_OBJECT

private slots:
    void ansiPosFrom_data();
    void ansiPosFrom();
    void countOccurrences_data();
    void countOccurrences();
    void findAfterSelection_data();
    void findAfterSelection();
    void collapseLineBreaks_data();
    void collapseLineBreaks();
    void collapsedPositionsAreEditorPositions_data();
    void collapsedPositionsAreEditorPositions();
    void matchesTheStepByStepSearch_data();
    void matchesTheStepByStepSearch();
};

void TestSearchPrimitives::ansiPosFrom_data()
{
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("position");

    // Offset 1 starts at index 1, so the match starting there counts and overlapping matches are
    // found.
    QTest::newRow("[aa]a from 0 → 1") << units("aa") << units("aaa") << 0 << 1;
    QTest::newRow("a[aa] from 1 → 2, overlapping") << units("aa") << units("aaa") << 1 << 2;
    QTest::newRow("aa|a from 2 → 0") << units("aa") << units("aaa") << 2 << 0;
    QTest::newRow("a|bc[abc] from 1 → 4") << units("abc") << units("abcabc") << 1 << 4;
    QTest::newRow("abc|[abc] from 3 → 4") << units("abc") << units("abcabc") << 3 << 4;
    QTest::newRow("abca|bc from 4 → 0") << units("abc") << units("abcabc") << 4 << 0;
    QTest::newRow("abc| from 3 = length → 0") << units("abc") << units("abc") << 3 << 0;
    QTest::newRow("[aa]a from -5 → 1, plain scan") << units("aa") << units("aaa") << -5 << 1;
    QTest::newRow("X a [X] from 1 → 4, pair not split") << units("X") << units("XaX") << 1 << 4;
    QTest::newRow("X a X from 4 → 0, start moves to the end")
        << units("X") << units("XaX") << 4 << 0;
    // The plain scan from 0 can match a low half inside a pair; with offset 1 the start moves off
    // it.
    QTest::newRow("H[L] from 0 → 2, plain scan splits") << units("L") << units("X") << 0 << 2;
    QTest::newRow("H|L from 1 → 0, low half passed over") << units("L") << units("X") << 1 << 0;
    QTest::newRow("H|a from 1 → 0, lone high also moves") << units("a") << units("Ha") << 1 << 0;
    QTest::newRow("aH| from 2 → 0, start behind the end") << units("a") << units("aH") << 2 << 0;
    QTest::newRow("abc from 7 → 0, behind the end") << units("abc") << units("abc") << 7 << 0;
    QTest::newRow("empty in aaa from 0 → 0") << QString() << units("aaa") << 0 << 0;
    QTest::newRow("empty in aaa from 2 → 0") << QString() << units("aaa") << 2 << 0;
    QTest::newRow("empty in empty from -1 → 0") << QString() << QString() << -1 << 0;
    QTest::newRow("aa in empty → 0") << units("aa") << QString() << 0 << 0;
    QTest::newRow("abc in ab, shorter → 0") << units("abc") << units("ab") << 0 << 0;
    QTest::newRow("a in A → 0, case kept") << units("a") << units("A") << 0 << 0;
    QTest::newRow("Ａ in A → 0, width kept") << units("Ａ") << units("A") << 0 << 0;
    QTest::newRow("か in カ → 0, kana kept") << units("か") << units("カ") << 0 << 0;
    // The NUL only stops positive-offset searches; the plain scan passes it.
    QTest::newRow("a0[b] from 0 → 3, plain scan runs past NUL")
        << units("b") << units("a0b") << 0 << 3;
    QTest::newRow("a|0b from 1 → 0, NUL ends the scan") << units("b") << units("a0b") << 1 << 0;
    QTest::newRow("a|0ab from 1 → 0, NUL ends the scan") << units("ab") << units("a0ab") << 1 << 0;
    QTest::newRow("a0|[b] from 2 → 3, NUL before the start")
        << units("b") << units("a0b") << 2 << 3;
    QTest::newRow("x0[a] from 0 → 3, occurrence behind a NUL")
        << units("a") << units("x0a") << 0 << 3;
    QTest::newRow("x[a0b] from 0 → 2, NUL inside the search text")
        << units("a0b") << units("xa0b") << 0 << 2;
    QTest::newRow("x|a0b from 1 → 0, NUL inside the search text")
        << units("a0b") << units("xa0b") << 1 << 0;
    // A match starting on a NUL is never reported, so a search text starting with NUL is never
    // found.
    QTest::newRow("x0a from 0 → 0, search text begins with NUL")
        << units("0a") << units("x0a") << 0 << 0;
}

void TestSearchPrimitives::ansiPosFrom()
{
    QFETCH(QString, searchText);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, position);

    QCOMPARE(AnsiPosFrom(searchText, text, offset), position);
}

void TestSearchPrimitives::countOccurrences_data()
{
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("counter");

    QTest::newRow("aa in aaa → 2, overlapping") << units("aa") << units("aaa") << 0 << 2;
    QTest::newRow("aa in aaaa → 3, overlapping") << units("aa") << units("aaaa") << 0 << 3;
    QTest::newRow("abc in abcabc → 2") << units("abc") << units("abcabc") << 0 << 2;
    QTest::newRow("abc in a|bcabc after 1 → 1") << units("abc") << units("abcabc") << 1 << 1;
    QTest::newRow("abc in abca|bc after 4 → 0") << units("abc") << units("abcabc") << 4 << 0;
    QTest::newRow("abc in abc after 9, behind the end → 0")
        << units("abc") << units("abc") << 9 << 0;
    QTest::newRow("x in abc → 0") << units("x") << units("abc") << 0 << 0;
    QTest::newRow("empty from 0 → 0") << QString() << units("abc") << 0 << 0;
    QTest::newRow("empty after 2 → 0") << QString() << units("abc") << 2 << 0;
    QTest::newRow("X in XaX → 2, pair counted whole") << units("X") << units("XaX") << 0 << 2;
    QTest::newRow("X in H|LaX after 1 → 1") << units("X") << units("XaX") << 1 << 1;
    QTest::newRow("L in H|L after 1 → 0, low half passed over")
        << units("L") << units("X") << 1 << 0;
    // Each found H is a high unit, so the next pass skips the following unit too. Example: "HHH"
    // gives H at 1, then a start at index 2 that finds H at 3, so the count is 2.
    QTest::newRow("H in HHH → 2, unit after each H passed over")
        << units("H") << units("HHH") << 0 << 2;
    QTest::newRow("H in H0H → 2, surrogate step passes over NUL")
        << units("H") << units("H0H") << 0 << 2;
    // After the first "a", the next pass starts on the NUL at index 1 and stops at once, so the
    // last "a" is not counted.
    QTest::newRow("a in a0a → 1, next pass starts on NUL") << units("a") << units("a0a") << 0 << 1;
    QTest::newRow("a in aa0a → 2") << units("a") << units("aa0a") << 0 << 2;
    QTest::newRow("a in a0|a after 2 → 1") << units("a") << units("a0a") << 2 << 1;
    QTest::newRow("a0 in a0a0 → 1, only the plain scan finds it")
        << units("a0") << units("a0a0") << 0 << 1;
    QTest::newRow("0 in a0 → 0, search text begins with NUL")
        << units("0") << units("a0") << 0 << 0;
    // Overlapping matches in a periodic text: 3000 - 1000 + 1 = 2001 starting places.
    QTest::newRow("a×1000 in a×3000 → 2001, periodic")
        << QString(1000, u'a') << QString(3000, u'a') << 0 << 2001;
    QTest::newRow("a×999 b in a×3000 → 0, near-matches")
        << QString(999, u'a') + u'b' << QString(3000, u'a') << 0 << 0;
    QTest::newRow("a×999 b in (a×999 b)×2 a×5 → 2")
        << QString(999, u'a') + u'b' << (QString(999, u'a') + u'b').repeated(2) + QString(5, u'a')
        << 0 << 2;
}

void TestSearchPrimitives::countOccurrences()
{
    QFETCH(QString, searchText);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, counter);

    // counted starts at -1, so a CountOccurrences that never writes its result fails the check; i
    // must come back as 0.
    int i = from;
    int counted = -1;
    CountOccurrences(searchText, text, i, counted);
    QCOMPARE(counted, counter);
    QCOMPARE(i, 0);
}

void TestSearchPrimitives::findAfterSelection_data()
{
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("offset");

    // From offset 2 no "aa" fits, so the search wraps to 0, finds 1 and reports offset 0.
    QTest::newRow("[aa]a selected, end 2 → wraps to 1")
        << units("aa") << units("aaa") << 2 << 1 << 0;
    QTest::newRow("[abc]abc selected, end 3 → 4, offset 3")
        << units("abc") << units("abcabc") << 3 << 4 << 3;
    QTest::newRow("abc[abc] selected, end 6 = length → wraps to 1")
        << units("abc") << units("abcabc") << 6 << 1 << 0;
    QTest::newRow("caret a|bxab → 4") << units("ab") << units("abxab") << 1 << 4 << 1;
    QTest::newRow("caret x|ab → 2") << units("ab") << units("xab") << 1 << 2 << 1;
    QTest::newRow("caret |abxab → 1") << units("ab") << units("abxab") << 0 << 1 << 0;
    // A selection end behind the end of the text finds nothing, so the search wraps to the start.
    QTest::newRow("end 10 behind the shortened text → wraps to 1")
        << units("ab") << units("abxab") << 10 << 1 << 0;
    QTest::newRow("ab in xyz → 0") << units("ab") << units("xyz") << 2 << 0 << 0;
    QTest::newRow("empty → 0") << QString() << units("abc") << 1 << 0 << 0;
}

void TestSearchPrimitives::findAfterSelection()
{
    QFETCH(QString, searchText);
    QFETCH(QString, text);
    QFETCH(int, selectionEnd);
    QFETCH(int, position);
    QFETCH(int, offset);

    // -1 is a sentinel that shows whether FindAfterSelection wrote the offset it used.
    int usedOffset = -1;
    QCOMPARE(FindAfterSelection(searchText, text, selectionEnd, usedOffset), position);
    QCOMPARE(usedOffset, offset);
}

void TestSearchPrimitives::collapseLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("collapsed");

    QTest::newRow("a CRLF CRLF b → a CR CR b")
        << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a\r\rb");
    QTest::newRow("a LF CR b unchanged") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\rb");
    QTest::newRow("CR CR LF → CR CR") << QStringLiteral("\r\r\n") << QStringLiteral("\r\r");
    QTest::newRow("CR LF LF → CR LF") << QStringLiteral("\r\n\n") << QStringLiteral("\r\n");
    QTest::newRow("trailing lone CR stays") << QStringLiteral("ab\r") << QStringLiteral("ab\r");
    QTest::newRow("no line break unchanged") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("X CRLF X") << units("X\r\nX") << units("X\rX");
    QTest::newRow("empty") << QString() << QString();
}

void TestSearchPrimitives::collapseLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, collapsed);

    QCOMPARE(CollapseLineBreaks(text), collapsed);
}

// Collapsing each CR LF to one unit makes the found position count a line break as one unit. The
// row names give the matching editor start as position - 1.
void TestSearchPrimitives::collapsedPositionsAreEditorPositions_data()
{
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<int>("position");

    // "ab" CR LF "cd" collapses to "ab" CR "cd"; "cd" starts at index 3, which is position 4.
    QTest::newRow("ab⏎[cd] → 4, editor start 3") << QStringLiteral("ab\r\ncd") << units("cd") << 4;
    QTest::newRow("x⏎[ab] → 3, editor start 2") << QStringLiteral("x\r\nab") << units("ab") << 3;
    QTest::newRow("a⏎⏎[b] → 4, editor start 3") << QStringLiteral("a\r\n\r\nb") << units("b") << 4;
}

void TestSearchPrimitives::collapsedPositionsAreEditorPositions()
{
    QFETCH(QString, editorText);
    QFETCH(QString, searchText);
    QFETCH(int, position);

    // Searches from 0, the plain scan, in the collapsed text.
    QCOMPARE(AnsiPosFrom(searchText, CollapseLineBreaks(editorText), 0), position);
}

// Each row gives the unit alphabet, the maximum text and search lengths, whether texts repeat a
// short word, how many seeds to try and the offset stride in the middle of the text.
void TestSearchPrimitives::matchesTheStepByStepSearch_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("searchLength");
    QTest::addColumn<bool>("repetitive");
    QTest::addColumn<int>("seeds");
    QTest::addColumn<int>("offsetStep");

    // Short texts of at most 24 units with search texts of at most 4, tried at every offset.
    QTest::newRow("a b") << units("ab") << 24 << 4 << false << 1500 << 1;
    QTest::newRow("a NUL") << units("a0") << 24 << 4 << false << 1500 << 1;
    QTest::newRow("a H") << units("aH") << 24 << 4 << false << 1500 << 1;
    QTest::newRow("a H L") << units("aHL") << 24 << 4 << false << 1500 << 1;
    QTest::newRow("a b H L NUL") << units("abHL0") << 24 << 4 << false << 1500 << 1;
    QTest::newRow("a b CR LF") << units("ab\r\n") << 24 << 4 << false << 1500 << 1;
    // Longer search texts, where the search cuts them into two parts.
    QTest::newRow("a b, long") << units("ab") << 80 << 24 << false << 1500 << 1;
    QTest::newRow("a b c H L NUL, long") << units("abcHL0") << 80 << 24 << false << 1500 << 1;
    // Texts repeating a short word with a few units changed, and search texts taken from
    // them, one unit changed in a third of them: periodic search texts, runs of overlapping
    // occurrences and near matches, as they come in a memo of repeated lines.
    QTest::newRow("a b, repeated") << units("ab") << 80 << 24 << true << 1500 << 1;
    QTest::newRow("a b c, repeated") << units("abc") << 80 << 24 << true << 1500 << 1;
    QTest::newRow("a H L, repeated") << units("aHL") << 80 << 24 << true << 1500 << 1;
    QTest::newRow("X CR LF a, repeated") << units("XX\r\na") << 80 << 24 << true << 1500 << 1;
    // Search texts and runs of occurrences long enough to be compared a block at a time, the
    // block where they differ anywhere in it; fewer texts and offsets, as each is long.
    QTest::newRow("a b, long blocks") << units("ab") << 700 << 200 << false << 150 << 23;
    QTest::newRow("a b, repeated, long blocks") << units("ab") << 700 << 200 << true << 150 << 23;
    QTest::newRow("a b c, repeated, long blocks")
        << units("abc") << 700 << 200 << true << 150 << 23;
}

// Random texts over a small alphabet, so that overlaps, surrogate halves, NULs and line breaks
// meet in every arrangement: every offset, from before the start to behind the end, and every
// selection end.
void TestSearchPrimitives::matchesTheStepByStepSearch()
{
    // Seeds run from 1 to seeds, so every run draws the same texts and a failing message names the
    // seed that reproduces it.
    QFETCH(QString, alphabet);
    QFETCH(int, textLength);
    QFETCH(int, searchLength);
    QFETCH(bool, repetitive);
    QFETCH(int, seeds);
    QFETCH(int, offsetStep);

    // Draws one unit from the alphabet; a repeated unit in the alphabet is drawn twice as often.
    const auto randomUnit
        = [&](QRandomGenerator &random) { return alphabet[random.bounded(int(alphabet.size()))]; };
    const auto randomText = [&](QRandomGenerator &random, int maxLength) {
        QString text;
        for (int length = random.bounded(maxLength + 1); length > 0; --length)
            text += randomUnit(random);
        return text;
    };
    // The word has 1 to 5 units and is repeated floor(length / word size) times, with 0 to 2 units
    // then overwritten. Example: a 3-unit word and a drawn length of 80 give 26 repeats, 78 units.
    const auto repeatedText = [&](QRandomGenerator &random) {
        QString word;
        for (int length = random.bounded(1, 6); length > 0; --length)
            word += randomUnit(random);
        QString text = word.repeated(random.bounded(textLength + 1) / word.size());
        for (int changes = random.bounded(3); changes > 0 && !text.isEmpty(); --changes)
            text[random.bounded(int(text.size()))] = randomUnit(random);
        return text;
    };
    for (quint32 seed = 1; seed <= quint32(seeds); ++seed) {
        QRandomGenerator random(seed);
        const QString raw = repetitive ? repeatedText(random) : randomText(random, textLength);
        // The collapsing itself is checked first, on the raw text, before that text is used for
        // searching.
        QCOMPARE(CollapseLineBreaks(raw), naiveCollapseLineBreaks(raw));
        // The search always sees a collapsed text.
        const QString text = naiveCollapseLineBreaks(raw);
        QString searchText = randomText(random, searchLength);
        // Most search texts are taken from the text, so that they occur in it.
        if (random.bounded(4) != 0 && !text.isEmpty()) {
            const int start = random.bounded(int(text.size()));
            searchText = text.mid(start, random.bounded(1, searchLength + 1));
            if (repetitive && random.bounded(3) == 0)
                searchText[random.bounded(int(searchText.size()))] = randomUnit(random);
        }
        // Steps by one near both ends and by offsetStep in the middle. Example: text size 700 and
        // stride 23 give -1, 0, 1, 2, 25, 48, … and then single steps from 698 up to 702.
        for (int offset = -1; offset <= text.size() + 2;
             offset += offset < 2 || offset >= text.size() - 2 ? 1 : offsetStep) {
            // The message shows seed, search text, text and offset in notation, so a failure can
            // be replayed by hand.
            const QByteArray what = QStringLiteral("seed %1: %2 in %3 from %4")
                                        .arg(seed)
                                        .arg(notation(searchText), notation(text))
                                        .arg(offset)
                                        .toUtf8();
            QVERIFY2(AnsiPosFrom(searchText, text, offset)
                         == naiveAnsiPosFrom(searchText, text, offset),
                     what.constData());
            int i = offset;
            int counter = -1;
            CountOccurrences(searchText, text, i, counter);
            // The count must equal the reference's, and i must come back as 0, as the reference's
            // loop always leaves it.
            QVERIFY2(counter == naiveCount(searchText, text, offset) && i == 0, what.constData());
            int usedOffset = -1;
            int expectedOffset = -1;
            // Both the position and the offset actually used must match the reference's, so a
            // search that wraps must report 0.
            QVERIFY2(FindAfterSelection(searchText, text, offset, usedOffset)
                             == naiveFindAfterSelection(searchText, text, offset, expectedOffset)
                         && usedOffset == expectedOffset,
                     what.constData());
        }
    }
}

QTEST_MAIN(TestSearchPrimitives)
#include "tst_searchprimitives.moc"
