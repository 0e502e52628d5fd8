/*
 * Checks, table by table, that ConflictCopyName::parse recognises the names a synchronising
 * service gives a kept-aside copy, and recovers the title it was copied from and any time the name
 * carries. It also checks that ConflictCopyName::isTemporary tells files still on their way from
 * memos. Each _data slot fills rows that its paired slot fetches by column name, so the columns'
 * names, order and types must match on both sides. writersPendingFilesAreTemporary ties the two
 * sides together by feeding FileSystem::pendingName's output back into isTemporary.
 */
#include "platform/files/FileSystem.h"
#include "store/ConflictCopyName.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// The names synchronising services give the version of a file they did not keep, and the
// names of files on their way, against names a user may well give a memo.
class TestConflictCopyName : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void temporary_data();
    void temporary();
    void writersPendingFilesAreTemporary();
};

void TestConflictCopyName::parse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isCopy");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QDateTime>("time"); // invalid when the name gives only the day

    // Every row whose name carries both a day and a time expects this value, so all of those rows
    // must spell the same day, 2026-12-18, and time, 02:01:19.
    const QDateTime clash(QDate(2026, 12, 18), QTime(2, 1, 19));
    // A default QDateTime is invalid. Rows with only a day expect it, and so do rejected rows,
    // whose time is never compared.
    const QDateTime none;
    // Each service, with and without an extension, split at the last dot.
    QTest::newRow("device mark, no extension")
        << u"list.sync-conflict-20261218-020119-ABCDEF1"_s << true << u"list"_s << clash;
    // The original is rebuilt by dropping the mark and joining what stands before it to the
    // extension after it, so a plus .b gives a.b.
    QTest::newRow("device mark, extension")
        << u"a.sync-conflict-20261218-020119-ABCDEF1.b"_s << true << u"a.b"_s << clash;
    // Only the last dot starts the extension, so the dots inside v1.2 stay in the title; the
    // device id may mix digits and upper-case letters.
    QTest::newRow("device mark, dotted title")
        << u"v1.2.sync-conflict-20261218-020119-7ZZZZZZ.txt"_s << true << u"v1.2.txt"_s << clash;
    QTest::newRow("device mark, Japanese title")
        << u"買い物.sync-conflict-20261218-020119-ABCDEF1"_s << true << u"買い物"_s << clash;
    QTest::newRow("day mark, no extension")
        << u"list (conflict_on_2026-12-18)"_s << true << u"list"_s << none;
    QTest::newRow("day mark, extension")
        << u"a (conflict_on_2026-12-18).b"_s << true << u"a.b"_s << none;
    QTest::newRow("day mark, kept of a file deleted on the other side")
        << u"共通 (conflict_on_2026-12-18_was_deleted)"_s << true << u"共通"_s << none;
    QTest::newRow("day and time, no extension")
        << u"メモ (conflicted copy 2026-12-18 020119)"_s << true << u"メモ"_s << clash;
    // The mark stands before the last dot's extension .c, so a.b is the title and a.b.c the
    // original.
    QTest::newRow("day and time, extension")
        << u"a.b (conflicted copy 2026-12-18 020119).c"_s << true << u"a.b.c"_s << clash;
    QTest::newRow("owner's copy") << u"notes (Taro's conflicted copy 2026-12-18)"_s << true
                                  << u"notes"_s << none;
    // A straight and a typographic apostrophe are both accepted, and the owner may be more than
    // one word.
    QTest::newRow("owner's copy, typographic apostrophe, extension")
        << u"notes (Taro Yamada’s conflicted copy 2026-12-18).txt"_s << true << u"notes.txt"_s
        << none;
    QTest::newRow("copy without owner")
        << u"notes (conflicted copy 2026-12-18)"_s << true << u"notes"_s << none;

    // Near misses: what a user may call a memo.
    const QString nothing;
    // Rejected rows hold a null QString as the original, which is never compared because parse()
    // stops at has_value.
    QTest::newRow("plain title") << u"conflict"_s << false << nothing << none;
    QTest::newRow("the mark alone")
        << u".sync-conflict-20261218-020119-ABCDEF1"_s << false << nothing << none;
    // The device id must be exactly seven upper-case letters or digits; six of them, or lower
    // case, leave the name an ordinary title.
    QTest::newRow("device id too short")
        << u"a.sync-conflict-20261218-020119-ABCDEF"_s << false << nothing << none;
    QTest::newRow("device id in lower case")
        << u"a.sync-conflict-20261218-020119-abcdef1"_s << false << nothing << none;
    // Month 13 and hour 25 are rejected, so the day and time are checked as a date and a clock
    // time, not only as digits.
    QTest::newRow("no such day") << u"a.sync-conflict-20261318-020119-ABCDEF1"_s << false << nothing
                                 << none;
    QTest::newRow("no such time") << u"a.sync-conflict-20261218-250119-ABCDEF1"_s << false
                                  << nothing << none;
    // The mark counts only when a single extension follows it; two dotted parts after it reject
    // the name.
    QTest::newRow("mark not before the extension")
        << u"a.sync-conflict-20261218-020119-ABCDEF1.b.c"_s << false << nothing << none;
    QTest::newRow("day mark without its space")
        << u"a(conflict_on_2026-12-18)"_s << false << nothing << none;
    QTest::newRow("day mark with another day form")
        << u"a (conflict_on_18-12-2026)"_s << false << nothing << none;
    QTest::newRow("day mark, text after it")
        << u"a (conflict_on_2026-12-18) draft"_s << false << nothing << none;
    QTest::newRow("conflicted copy, time too short")
        << u"a (conflicted copy 2026-12-18 0201)"_s << false << nothing << none;
    QTest::newRow("conflicted copy in words")
        << u"about the conflicted copy (2026-12-18)"_s << false << nothing << none;
    // A mark with nothing before it would leave an empty original, so such a name is not a copy.
    QTest::newRow("nothing before the mark")
        << u" (conflict_on_2026-12-18)"_s << false << nothing << none;
}

void TestConflictCopyName::parse()
{
    QFETCH(QString, name);
    QFETCH(bool, isCopy);
    QFETCH(QString, original);
    QFETCH(QDateTime, time);

    // An ordinary name yields no value; the early return below keeps the fields of an empty
    // optional from being read.
    const std::optional<ConflictCopyName::Parsed> parsed = ConflictCopyName::parse(name);
    QCOMPARE(parsed.has_value(), isCopy);
    if (!parsed)
        return;
    QCOMPARE(parsed->original, original);
    // Two invalid QDateTime values compare equal, which is how the rows with only a day pass.
    QCOMPARE(parsed->time, time);
}

void TestConflictCopyName::temporary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTemporary");

    QTest::newRow("one service's file on its way") << u".syncthing.買い物.tmp"_s << true;
    QTest::newRow("its other form") << u"~syncthing~a.b.tmp"_s << true;
    QTest::newRow("another service's") << u".unison.a.0123456789abcdef.unison.tmp"_s << true;
    // The row's names put a dot, a fixed marker, a hyphen and six letters or digits after the
    // title, and the title itself may hold dots.
    QTest::newRow("this program's pending file") << u"買い物.pennroy-Ab3xQ9"_s << true;
    QTest::newRow("this program's, for a dotted title") << u"a.b.pennroy-zzzzzz"_s << true;
    // This row's name has no title before the marker; it covers the form used for long names.
    QTest::newRow("this program's, for a long name") << u".pennroy.Q1w2E3"_s << true;

    QTest::newRow("plain title") << u"買い物"_s << false;
    // Six characters after a dot are not enough on their own: five, seven, or a hyphen among the
    // six each leave a memo.
    QTest::newRow("five after the dot") << u"memo.abcde"_s << false;
    QTest::newRow("seven after the dot") << u"memo.abcdefg"_s << false;
    QTest::newRow("a mark in the six") << u"memo.ab-def"_s << false;
    // With an empty title before the marker, the name is not pending.
    QTest::newRow("nothing before the mark") << u".pennroy-Ab3xQ9"_s << false;
    // Titles that merely end in a dot and six letters or digits are memos.
    QTest::newRow("a title ending in a month") << u"日報.202612"_s << false;
    QTest::newRow("a title ending in a word") << u"notes.backup"_s << false;
    // A .tmp ending alone is not enough; the service's own prefix must come first.
    QTest::newRow("tmp of no service") << u"syncthing.tmp"_s << false;
    QTest::newRow("a conflict copy is no temporary")
        << u"a.sync-conflict-20261218-020119-ABCDEF1"_s << false;
}

void TestConflictCopyName::temporary()
{
    QFETCH(QString, name);
    QFETCH(bool, isTemporary);
    QCOMPARE(ConflictCopyName::isTemporary(name), isTemporary);
}

// A file a kill leaves on its way to a memo's name is never taken for a memo, a long name's
// included.
void TestConflictCopyName::writersPendingFilesAreTemporary()
{
    // The titles are 82 copies of one character for the long-name case, plus a Japanese title, a
    // dotted one and one ending like a month.
    for (const QString &title : {u"買い物"_s, u"a.b"_s, u"日報.202612"_s, QString(82, u'長')}) {
        // pendingName works on encoded bytes, so the title goes through QFile::encodeName and the
        // result comes back through decodeName, as names on disk do.
        const QString pending
            = QFile::decodeName(FileSystem::pendingName(QFile::encodeName(title)));
        QVERIFY2(ConflictCopyName::isTemporary(pending), qPrintable(pending));
        // The title itself must stay a memo, so isTemporary cannot simply accept every name it is
        // given.
        QVERIFY(!ConflictCopyName::isTemporary(title));
    }
}

QTEST_GUILESS_MAIN(TestConflictCopyName)
#include "tst_conflictcopyname.moc"
