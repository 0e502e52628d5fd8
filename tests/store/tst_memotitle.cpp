/*
 * Data-driven checks of MemoTitle's three static functions. The isEmpty and isValidFileName
 * functions are fed one shared table of titles, and indexOf gets list entries plus a title to look
 * up. QTest runs each row built by a *_data slot through the matching slot, which fetches the
 * columns and compares the result.
 */
#include "store/MemoTitle.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMemoTitle : public QObject
{
    Q_OBJECT

private slots:
    void tests_data();
    void tests();
    void indexOf_data();
    void indexOf();
};

void TestMemoTitle::tests_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("validFileName");

    // The 32 control characters U+0000 to U+001F plus nine ASCII symbols give 41 entries. The
    // QCOMPARE below fails if either range is edited, so the table can't quietly lose rows.
    QList<char16_t> forbidden;
    for (char16_t c = 0; c < 0x20; ++c)
        forbidden.append(c);
    for (const QChar c : u"\"*/:<>?\\|"_s)
        forbidden.append(c.unicode());
    QCOMPARE(forbidden.size(), 41);
    // Each forbidden character gives four rows (alone, first, inside, last), 164 rows in all. The
    // "last" case follows non-ASCII text.
    for (const char16_t c : forbidden) {
        // Builds the row name from the code point, zero-padded to four hex digits and upper-cased:
        // 0x1f becomes "U+001F".
        const QString code = u"U+%1"_s.arg(int(c), 4, 16, QChar(u'0')).toUpper();
        const QString one(QChar {c});
        QTest::addRow("%s alone", qPrintable(code)) << one << false << false;
        QTest::addRow("%s first", qPrintable(code)) << one + u"ab"_s << false << false;
        QTest::addRow("%s inside", qPrintable(code)) << u"a"_s + one + u"b"_s << false << false;
        QTest::addRow("%s last", qPrintable(code)) << u"メモ"_s + one << false << false;
    }

    // Only the null string counts as empty. A single space is not empty and is still a valid name,
    // and so are "." and "..".
    QTest::newRow("no characters") << QString() << true << true;
    QTest::newRow("one space") << u" "_s << false << true;
    QTest::newRow(".") << u"."_s << false << true;
    QTest::newRow("..") << u".."_s << false << true;
    QTest::newRow("a.txt") << u"a.txt"_s << false << true;
    QTest::newRow("a*b") << u"a*b"_s << false << false;
    QTest::newRow("what?") << u"what?"_s << false << false;
    // This prefix is rejected because it holds a backslash and '?', both in the forbidden set.
    QTest::newRow("\\\\?\\ at the start") << u"\\\\?\\memo"_s << false << false;
    // Full-width lookalikes are different code points from the forbidden ASCII symbols, so they
    // are accepted.
    QTest::newRow("full-width ＊？／＼＂：＜＞｜") << u"＊？／＼＂：＜＞｜"_s << false << true;
    QTest::newRow("U+007F, U+0080, U+3000, 😀") << u"\u007F\u0080\u3000😀"_s << false << true;
}

void TestMemoTitle::tests()
{
    QFETCH(QString, title);
    QFETCH(bool, empty);
    QFETCH(bool, validFileName);

    QCOMPARE(MemoTitle::isEmpty(title), empty);
    QCOMPARE(MemoTitle::isValidFileName(title), validFileName);
}

void TestMemoTitle::indexOf_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("index");

    // These rows pin indexOf down. It matches without regard to case, including full-width and
    // accented letters. It returns the first match, so "memo" in [Memo, memo] gives 0. A prefix or
    // a trailing space does not match. The empty title is found like any other entry, and an empty
    // list gives -1.
    const QStringList both {u"Memo"_s, u"memo"_s};
    QTest::newRow("memo in [Memo, memo] → 0") << both << u"memo"_s << 0;
    QTest::newRow("MEMO in [Memo, memo] → 0") << both << u"MEMO"_s << 0;
    QTest::newRow("Memo in [Memo, memo] → 0") << both << u"Memo"_s << 0;
    QTest::newRow("mem in [Memo, memo] → -1") << both << u"mem"_s << -1;
    QTest::newRow("memo  (trailing space) → -1") << both << u"memo "_s << -1;
    QTest::newRow("MEMO in [a, memo, Memo] → 1")
        << QStringList {u"a"_s, u"memo"_s, u"Memo"_s} << u"MEMO"_s << 1;
    QTest::newRow("empty title in [a, \"\"] → 1")
        << QStringList {u"a"_s, QString()} << QString() << 1;
    QTest::newRow("full-width ＭＥＭＯ in [ｍｅｍｏ] → 0")
        << QStringList {u"ｍｅｍｏ"_s} << u"ＭＥＭＯ"_s << 0;
    QTest::newRow("Ä in [ä] → 0") << QStringList {u"ä"_s} << u"Ä"_s << 0;
    QTest::newRow("no entries → -1") << QStringList() << u"memo"_s << -1;
}

void TestMemoTitle::indexOf()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, title);
    QFETCH(int, index);

    QCOMPARE(MemoTitle::indexOf(entries, title), index);
}

QTEST_MAIN(TestMemoTitle)
#include "tst_memotitle.moc"
