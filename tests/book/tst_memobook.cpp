#include "book/MemoBook.h"
#include "platform/files/PlatformError.h"
#include "store/FileStamp.h"
#include "tests/support/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The memo book's decisions without a window: which other version is kept and under which
// title, where its entry goes, which titles are refused, what a delete may touch, and that a
// memo it wrote stays listed. The windows' tests keep what only a window shows.
class TestMemoBook : public QObject
{
    Q_OBJECT

private slots:
    void keepOtherVersion_data();
    void keepOtherVersion();
    void copyTakesAFreeName();
    void copyEntryPlace_data();
    void copyEntryPlace();
    void writtenMemoStaysListed();
    void titleRules_data();
    void titleRules();
    void importedTitle_data();
    void importedTitle();
    void deleteStaysInTheMemoFolder_data();
    void deleteStaysInTheMemoFolder();
};

namespace {

// The memos a and b listed, with their files; the book started on them.
struct Started
{
    ProgramFolder folder;
    MemoBook book;

    Started()
    {
        folder.write(u"list"_s, "a\r\nb\r\n");
        folder.write(u"memo/a"_s, "body of a");
        folder.write(u"memo/b"_s, "body of b");
        book = MemoBook(folder.path());
        book.makeMemoFolder();
        book.takeListFile(ListFile::read(book.listFilePath()));
    }

    // The editor shows the memo read from the title's file as it is now.
    void open(const QString &title) { book.opened(title, FileStamp::of(book.readMemo(title))); }
};

QString copyTitle(const QString &title, const QString &file, int n = 1)
{
    const QString mark = QFileInfo(file).lastModified().toString(u"yyyy-MM-dd HH.mm.ss"_s);
    return title + u" ("_s + mark + (n > 1 ? u' ' + QString::number(n) : QString()) + u')';
}

} // namespace

void TestMemoBook::keepOtherVersion_data()
{
    QTest::addColumn<QString>("opened"); // the memo the editor read; empty for a new memo
    QTest::addColumn<QString>("elsewhere"); // what another program did to memo/a since
    QTest::addColumn<bool>("overwriteConfirmed");
    QTest::addColumn<bool>("kept");

    QTest::newRow("a read, unchanged: nothing kept") << u"a"_s << u""_s << false << false;
    QTest::newRow("a read, rewritten elsewhere: kept") << u"a"_s << u"rewrite"_s << false << true;
    QTest::newRow("a read, rewritten, confirmed: still kept")
        << u"a"_s << u"rewrite"_s << true << true;
    QTest::newRow("A read (letter case), rewritten: kept")
        << u"A"_s << u"rewrite"_s << false << true;
    QTest::newRow("a read, deleted elsewhere: nothing to keep")
        << u"a"_s << u"delete"_s << false << false;
    QTest::newRow("a read, a link there now: written over")
        << u"a"_s << u"link"_s << false << false;
    QTest::newRow("b read, saved as a: the save's own question")
        << u"b"_s << u"rewrite"_s << false << false;
    QTest::newRow("new memo over a: kept") << u""_s << u""_s << false << true;
    QTest::newRow("new memo over a, confirmed: the user's choice")
        << u""_s << u""_s << true << false;
}

void TestMemoBook::keepOtherVersion()
{
    QFETCH(QString, opened);
    QFETCH(QString, elsewhere);
    QFETCH(bool, overwriteConfirmed);
    QFETCH(bool, kept);

    Started s;
    if (opened.isEmpty())
        s.book.openedNew();
    else
        s.open(opened);
    const QString file = s.folder.memoFile(u"a"_s);
    if (elsewhere == u"rewrite"_s)
        s.folder.write(u"memo/a"_s, "their version of a");
    else if (elsewhere == u"delete"_s)
        QVERIFY(QFile::remove(file));
    else if (elsewhere == u"link"_s)
        QVERIFY(QFile::remove(file) && QFile::link(s.folder.memoFile(u"b"_s), file));
    const QByteArray other = s.folder.read(u"memo/a"_s);
    const QString expectedCopy = copyTitle(u"a"_s, file);

    const std::optional<QString> copy = s.book.keepOtherVersion(u"a"_s, overwriteConfirmed);

    QCOMPARE(copy.has_value(), kept);
    if (kept) {
        QCOMPARE(*copy, expectedCopy);
        QCOMPARE(s.folder.read(u"memo/"_s + *copy), other);
        QCOMPARE(s.book.titles(), (QStringList {u"a"_s, *copy, u"b"_s}));
        QCOMPARE(s.folder.read(u"list"_s), (u"a\r\n"_s + *copy + u"\r\nb\r\n"_s).toUtf8());
    } else {
        QCOMPARE(s.folder.memoFiles().size(), elsewhere == u"delete"_s ? 1 : 2);
        QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
    }
}

void TestMemoBook::copyTakesAFreeName()
{
    // The copy's name is foreseeable: one taken by a listed title, a file, or a dangling link
    // someone planted is passed over, and the link's target is never made.
    Started s;
    s.open(u"a"_s);
    s.folder.write(u"memo/a"_s, "their version of a");
    const QString file = s.folder.memoFile(u"a"_s);
    const QString target = s.folder.path() + u"/planted-target"_s;
    QVERIFY(QFile::link(target, s.folder.memoFile(copyTitle(u"a"_s, file))));
    s.folder.write(u"memo/"_s + copyTitle(u"a"_s, file, 2), "someone's file");
    s.book.append(copyTitle(u"a"_s, file, 3));

    const std::optional<QString> copy = s.book.keepOtherVersion(u"a"_s, false);

    QCOMPARE(copy, copyTitle(u"a"_s, file, 4));
    QCOMPARE(s.folder.read(u"memo/"_s + *copy), QByteArray("their version of a"));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(s.folder.read(u"memo/"_s + copyTitle(u"a"_s, file, 2)), QByteArray("someone's file"));
}

void TestMemoBook::copyEntryPlace_data()
{
    QTest::addColumn<bool>("listedHere"); // c is in this program's list
    QTest::addColumn<QByteArray>("theirList"); // the list file another program wrote since
    QTest::addColumn<QStringList>("titlesAfter"); // with C for the copy

    QTest::newRow("listed here: after its entry")
        << true << QByteArray("a\r\nb\r\nc\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s, u"C"_s};
    QTest::newRow("listed only there: the merge brings it first, the copy follows it")
        << false << QByteArray("a\r\nc\r\nb\r\n") << QStringList {u"a"_s, u"b"_s, u"c"_s, u"C"_s};
    QTest::newRow("listed nowhere: at the end")
        << false << QByteArray("a\r\nb\r\n") << QStringList {u"a"_s, u"b"_s, u"C"_s};
}

void TestMemoBook::copyEntryPlace()
{
    QFETCH(bool, listedHere);
    QFETCH(QByteArray, theirList);
    QFETCH(QStringList, titlesAfter);

    // The user saves a new memo as c over a file another program made.
    Started s;
    if (listedHere) {
        s.book.append(u"c"_s);
        s.book.writeList();
    }
    s.folder.write(u"memo/c"_s, "their c");
    s.folder.write(u"list"_s, theirList);
    s.book.openedNew();

    const std::optional<QString> copy = s.book.keepOtherVersion(u"c"_s, false);

    QVERIFY(copy);
    titlesAfter.replace(titlesAfter.indexOf(u"C"_s), *copy);
    QCOMPARE(s.book.titles(), titlesAfter);
    QCOMPARE(ListFile::read(s.book.listFilePath()).entries, titlesAfter);
}

void TestMemoBook::writtenMemoStaysListed()
{
    // Another program takes a out of the list file after this one wrote a's memo: the user's
    // save is the newer intent, so a stays listed, once, in its place. A memo not written since
    // goes as the other program said.
    Started s;
    s.open(u"a"_s);
    s.book.writeMemo(u"a"_s, "saved a");
    s.folder.write(u"list"_s, "b\r\n");
    s.book.writeList();
    QCOMPARE(s.book.titles(), (QStringList {u"a"_s, u"b"_s}));
    QCOMPARE(s.book.openMemo().title, u"a"_s);
    QCOMPARE(s.book.openMemo().stamp, FileStamp::of("saved a"));

    s.folder.write(u"list"_s, "b\r\n");
    s.book.writeList();
    QCOMPARE(s.book.titles(), QStringList {u"b"_s});
}

void TestMemoBook::titleRules_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<MemoBook::TitleProblem>("problem");
    QTest::addColumn<bool>("namesFile");

    using P = MemoBook::TitleProblem;
    QTest::newRow("plain") << u"買い物"_s << P::None << true;
    QTest::newRow("empty") << QString() << P::Empty << false;
    QTest::newRow("a path") << u"../secret"_s << P::NotAFileName << false;
    QTest::newRow("backslash") << u"a\\b"_s << P::NotAFileName << false;
    QTest::newRow("a control character") << u"a\tb"_s << P::NotAFileName << false;
    QTest::newRow("question mark") << u"why?"_s << P::NotAFileName << false;
    QTest::newRow("dot: a folder's name") << u"."_s << P::None << false;
    QTest::newRow("dot dot") << u".."_s << P::None << false;
    QTest::newRow("three dots") << u"..."_s << P::None << true;
}

void TestMemoBook::titleRules()
{
    QFETCH(QString, title);
    QFETCH(MemoBook::TitleProblem, problem);
    QFETCH(bool, namesFile);

    QCOMPARE(MemoBook::checkTitle(title), problem);
    QCOMPARE(MemoBook::canNameFile(title), namesFile);
}

void TestMemoBook::importedTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("extension dropped") << u"/home/u/notes.txt"_s << u"notes"_s;
    QTest::newRow("only the last extension") << u"/home/u/a.b.txt"_s << u"a.b"_s;
    QTest::newRow("no extension") << u"/home/u/README"_s << u"README"_s;
    QTest::newRow("a dotted folder is not an extension") << u"/home/u.d/notes"_s << u"notes"_s;
    QTest::newRow("a hidden file has an empty title") << u"/home/u/.profile"_s << QString();
}

void TestMemoBook::importedTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(MemoBook::titleOfImportedFile(path), title);
}

void TestMemoBook::deleteStaysInTheMemoFolder_data()
{
    QTest::addColumn<QString>("listed"); // the title a list made elsewhere holds
    QTest::addColumn<QString>("victim"); // a file outside the memo folder it names

    QTest::newRow("a relative path") << u"../secret"_s << u"secret"_s;
    QTest::newRow("the program folder itself") << u".."_s << u"secret"_s;
    QTest::newRow("the memo folder itself") << u"."_s << u"secret"_s;
}

void TestMemoBook::deleteStaysInTheMemoFolder()
{
    QFETCH(QString, listed);
    QFETCH(QString, victim);

    ProgramFolder folder;
    folder.write(u"list"_s, "a\r\n" + listed.toUtf8() + "\r\n");
    folder.write(u"memo/a"_s, "body of a");
    folder.write(victim, "not a memo");
    MemoBook book(folder.path());
    book.makeMemoFolder();
    book.takeListFile(ListFile::read(book.listFilePath()));

    book.deleteMemo(1);

    QCOMPARE(book.titles(), QStringList {u"a"_s});
    QCOMPARE(folder.read(u"list"_s), QByteArray("a\r\n"));
    QCOMPARE(folder.read(victim), QByteArray("not a memo"));
    QCOMPARE(folder.memoFiles(), QStringList {u"a"_s});

    // A memo's own file goes with its entry.
    book.deleteMemo(0);
    QVERIFY(book.titles().isEmpty());
    QVERIFY(folder.memoFiles().isEmpty());
}

QTEST_GUILESS_MAIN(TestMemoBook)
#include "tst_memobook.moc"
