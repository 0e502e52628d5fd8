/*
 * Tests AccessibleTextItems' at, before and after. For a text, an offset and a boundary type, each
 * returns a start/end Item: the piece holding the offset, or the piece on either side of it. A
 * table fixes exact answers for kana and kanji runs, mixed and Latin words, sentences, surrogate
 * pairs, and offsets at, past and before the ends. A second test checks, for every offset of a
 * list of texts and every boundary type, that the pieces hold the offset, follow one another
 * without a gap, and agree with their neighbours. A third installs AccessibleFactory and asks a
 * QLineEdit's accessible text interface the same questions. It requires the same spans and
 * substrings from it, and the whole run must finish within five seconds.
 */
#include "platform/accessibility/AccessibleFactory.h"
#include "platform/accessibility/AccessibleTextItems.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using Item = AccessibleTextItems::Item;

// Lets QTest columns and QFETCH carry Item values. QCOMPARE on Items relies on Item's own
// equality.
Q_DECLARE_METATYPE(Item)

namespace {

// Every check below runs once for each of these six types, NoBoundary included.
constexpr QAccessible::TextBoundaryType boundaryTypes[] = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary,
};

// The texts a memo title or a search text holds: Japanese, mixed, punctuation first and
// last, surrogate pairs, spaces only.
const QStringList texts = {
    u"買い物"_s,
    u"あいう"_s,
    u"「買い物」"_s,
    u"メモ"_s,
    u"a買い物"_s,
    u"買い物 memo 2024"_s,
    u"memo text, two words."_s,
    u"終了します。保存しますか？"_s,
    u"😀絵文字😀"_s,
    u" (memo) "_s,
    u"   "_s,
    u"x"_s,
};

// Builds the failure message from the text, the offset, the boundary as its number, the function's
// name and the span it returned.
QString failure(const QString &text, int offset, QAccessible::TextBoundaryType type,
                const char *what, Item item)
{
    return u"%1 at %2, boundary %3: %4 gave %5..%6"_s.arg(text)
        .arg(offset)
        .arg(int(type))
        .arg(QLatin1StringView(what))
        .arg(item.start)
        .arg(item.end);
}

} // namespace

class TestAccessibleTextItems : public QObject
{
    Q_OBJECT

private slots:
    void items_data();
    void items();
    void everyOffsetTilesTheText_data();
    void everyOffsetTilesTheText();
    void lineEditAnswersEveryQuery_data();
    void lineEditAnswersEveryQuery();
};

void TestAccessibleTextItems::items_data()
{
    QTest::addColumn<QString>("text");
    // Kept as int in the table and turned back into a boundary type in items().
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Item>("at");
    QTest::addColumn<Item>("before");
    QTest::addColumn<Item>("after");

    const int word = QAccessible::WordBoundary;
    const int character = QAccessible::CharBoundary;
    const int sentence = QAccessible::SentenceBoundary;
    const int line = QAccessible::LineBoundary;
    // Kanji and kana make no words of their own: the run is one item, as in Qt where its
    // search ends.
    QTest::newRow("買い物, word at the start: the whole run (Qt hangs here)")
        << u"買い物"_s << word << 0 << Item {0, 3} << Item {0, 0} << Item {3, 3};
    QTest::newRow("買い物, word inside")
        << u"買い物"_s << word << 2 << Item {0, 3} << Item {0, 0} << Item {3, 3};
    QTest::newRow("「買い物」, word at the bracket")
        << u"「買い物」"_s << word << 0 << Item {0, 5} << Item {0, 0} << Item {5, 5};
    // The Latin letter is a word of its own, so at offset 0 the item is just "a" {0,1}, and the
    // kana-kanji run {1,4} comes after it.
    QTest::newRow("a買い物: the word a, then the run")
        << u"a買い物"_s << word << 0 << Item {0, 1} << Item {0, 0} << Item {1, 4};
    QTest::newRow("a買い物, at the run")
        << u"a買い物"_s << word << 2 << Item {1, 4} << Item {0, 1} << Item {4, 4};
    // In this 13-unit text, the space after the run belongs to the run's item {0,4}, while the
    // space after memo is an item of its own {8,9}.
    QTest::newRow("買い物 memo 2024, at memo")
        << u"買い物 memo 2024"_s << word << 5 << Item {4, 8} << Item {0, 4} << Item {8, 9};
    QTest::newRow("買い物 memo 2024, at the last number")
        << u"買い物 memo 2024"_s << word << 12 << Item {9, 13} << Item {8, 9} << Item {13, 13};
    // The comma and the space after it form one item {9,11}, between "text" {5,9} and "two"
    // {11,14}.
    QTest::newRow("Latin words, at the comma")
        << u"memo text, two words."_s << word << 9 << Item {9, 11} << Item {5, 9} << Item {11, 14};
    // The first sentence ends with its full stop at unit 5, so it is {0,6}. Offset 8 lies in the
    // second sentence {6,13}, and nothing follows it.
    QTest::newRow("two sentences, in the second")
        << u"終了します。保存しますか？"_s << sentence << 8 << Item {6, 13} << Item {0, 6}
        << Item {13, 13};
    QTest::newRow("two sentences, at the start") << u"終了します。保存しますか？"_s << sentence << 0
                                                 << Item {0, 6} << Item {0, 0} << Item {6, 13};
    // The emoji takes the two UTF-16 units 0 and 1. Offset 1 falls inside the pair and still
    // yields the whole pair {0,2}.
    QTest::newRow("character: a surrogate pair is one")
        << u"😀絵"_s << character << 1 << Item {0, 2} << Item {0, 0} << Item {2, 3};
    QTest::newRow("character: the last one")
        << u"😀絵"_s << character << 2 << Item {2, 3} << Item {0, 2} << Item {3, 3};
    // The 8 units (3 kanji and kana, a space, 4 letters) are one line, and both neighbours are
    // empty.
    QTest::newRow("line: the whole text, nothing around it")
        << u"買い物 memo"_s << line << 3 << Item {0, 8} << Item {0, 0} << Item {8, 8};
    // At offset == length the item is empty at the end. The item before it is the last real one.
    QTest::newRow("the end of the text: empty there")
        << u"買い物"_s << word << 3 << Item {3, 3} << Item {0, 3} << Item {3, 3};
    // -1 gives the same answers as offset 3, the text's length.
    QTest::newRow("-1 is the end of the text")
        << u"買い物"_s << word << -1 << Item {3, 3} << Item {0, 3} << Item {3, 3};
    QTest::newRow("empty text: no item") << QString() << word << 0 << Item {} << Item {} << Item {};
    // Offset 4 is one past the length 3 and gets default Items, whereas offset 3 would get the
    // empty item at the end.
    QTest::newRow("behind the text: no item")
        << u"abc"_s << word << 4 << Item {} << Item {} << Item {};
    QTest::newRow("before the text: no item")
        << u"abc"_s << character << -3 << Item {} << Item {} << Item {};
}

void TestAccessibleTextItems::items()
{
    QFETCH(QString, text);
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(Item, at);
    QFETCH(Item, before);
    QFETCH(Item, after);
    const auto type = QAccessible::TextBoundaryType(boundary);
    // The three functions are compared one by one, so a failure names which one went wrong.
    QCOMPARE(AccessibleTextItems::at(text, offset, type), at);
    QCOMPARE(AccessibleTextItems::before(text, offset, type), before);
    QCOMPARE(AccessibleTextItems::after(text, offset, type), after);
}

void TestAccessibleTextItems::everyOffsetTilesTheText_data()
{
    QTest::addColumn<QString>("text");
    for (const QString &text : texts)
        QTest::newRow(qPrintable(text)) << text;
}

void TestAccessibleTextItems::everyOffsetTilesTheText()
{
    QFETCH(QString, text);
    const int length = int(text.size());
    for (const auto type : boundaryTypes) {
        int expectedStart = 0;
        // expectedStart is where the previous offset's item ended; items must start there or
        // continue the same item.
        for (int offset = 0; offset < length; ++offset) {
            const Item at = AccessibleTextItems::at(text, offset, type);
            // The item holds the offset, and the items follow one another without a gap.
            QVERIFY2(at.start <= offset && offset < at.end && at.end <= length,
                     qPrintable(failure(text, offset, type, "at", at)));
            // A new start must equal the previous offset's start, meaning the offset is still
            // inside the item already seen. For "買い物" with words: offset 0 gives {0,3}; at offset
            // 1 the start 0 differs from expectedStart 3 but equals offset 0's start, so the check
            // passes.
            if (at.start != expectedStart) {
                QVERIFY2(at.start == AccessibleTextItems::at(text, offset - 1, type).start,
                         qPrintable(failure(text, offset, type, "at", at)));
            }
            expectedStart = at.end;
            // Its neighbours are the items at its edges.
            const Item before = AccessibleTextItems::before(text, offset, type);
            // The item before is the one holding the unit just before at.start, or {0,0} when at
            // begins the text.
            const Item expectedBefore
                = at.start == 0 ? Item {0, 0} : AccessibleTextItems::at(text, at.start - 1, type);
            // before is compared only for character, word and sentence boundaries. For paragraph,
            // line and NoBoundary it is computed but not checked.
            if (type == QAccessible::CharBoundary || type == QAccessible::WordBoundary
                || type == QAccessible::SentenceBoundary)
                QVERIFY2(before == expectedBefore,
                         qPrintable(failure(text, offset, type, "before", before)));
            const Item after = AccessibleTextItems::after(text, offset, type);
            // The item after is the one starting at at.end, or the empty item at the length when
            // at reaches the end.
            const Item expectedAfter = at.end == length
                ? Item {length, length}
                : AccessibleTextItems::at(text, at.end, type);
            QVERIFY2(after == expectedAfter,
                     qPrintable(failure(text, offset, type, "after", after)));
        }
        // After the loop, offset == length itself must give the empty item there, for every type.
        QCOMPARE(AccessibleTextItems::at(text, length, type), (Item {length, length}));
    }
}

void TestAccessibleTextItems::lineEditAnswersEveryQuery_data()
{
    // Reuses the other test's data, which also declares the column, and adds an empty text that
    // the tiling test does not get.
    everyOffsetTilesTheText_data();
    QTest::newRow("empty") << QString();
}

void TestAccessibleTextItems::lineEditAnswersEveryQuery()
{
    QFETCH(QString, text);
    // install is called before the field's interface is queried. The checks that follow require
    // the EditableText role, the field's text as value, and both text interfaces.
    AccessibleFactory::install();
    QLineEdit field;
    field.setText(text);
    // The caret is put at 0, which is why offset -2, the caret, is checked below against the items
    // at 0.
    field.setCursorPosition(0);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&field);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Value), text);
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);
    QVERIFY(accessible->editableTextInterface());

    // Every query at every offset, and at the caret (-2): each answers at once, with the
    // text's own pieces.
    QElapsedTimer clock;
    clock.start();
    const int length = int(text.size());
    for (const auto type : boundaryTypes) {
        // Runs from -2 (the caret) through length + 1, one past the end, so -1 and out-of-range
        // answers are compared as well.
        for (int offset = -2; offset <= length + 1; ++offset) {
            const int resolved = offset == -2 ? 0 : offset;
            int start = 0;
            int end = 0;
            // Pairs each interface method with the AccessibleTextItems function that must agree
            // with it, so one loop checks all three.
            const struct
            {
                const char *name;
                QString (QAccessibleTextInterface::*query)(int, QAccessible::TextBoundaryType,
                                                           int *, int *) const;
                Item (*expected)(QStringView, int, QAccessible::TextBoundaryType);
            } queries[] = {
                {"at", &QAccessibleTextInterface::textAtOffset, &AccessibleTextItems::at},
                {"before", &QAccessibleTextInterface::textBeforeOffset,
                 &AccessibleTextItems::before},
                {"after", &QAccessibleTextInterface::textAfterOffset, &AccessibleTextItems::after},
            };
            for (const auto &query : queries) {
                const QString piece = (textInterface->*query.query)(offset, type, &start, &end);
                // Only -2 is replaced, by 0. Every other offset, -1 and length + 1 included, goes
                // to AccessibleTextItems unchanged.
                const Item expected = query.expected(text, resolved, type);
                QVERIFY2((Item {start, end}) == expected,
                         qPrintable(failure(text, offset, type, query.name, Item {start, end})));
                // The returned text must be exactly the span's substring, or a null string when
                // the expected item starts below zero.
                QCOMPARE(piece,
                         expected.start < 0
                             ? QString()
                             : text.mid(expected.start, expected.end - expected.start));
            }
        }
    }
    // One limit for all queries over all texts and types together. The elapsed milliseconds are
    // printed on failure.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestAccessibleTextItems)
#include "tst_accessibletextitems.moc"
