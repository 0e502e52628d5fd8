// A memo folder that another program writes as well (the same folder on another machine,
// kept in step by a synchronising service): its files are rewritten between two commands.

#include "store/ListFile.h"
#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QCheckBox>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

QString kept(const QString &title, const QString &copy)
{
    return u"「"_s + title + u"」は他の場所で変更されていました。その内容を「"_s + copy
        + u"」として残しました。"_s;
}

// The list file as written in that encoding, with its mark.
QByteArray listIn(const QStringList &titles, TextEncoding encoding)
{
    return ListFile::serialize(titles, encoding).bytes;
}

// What the other program leaves: its list file, and a memo file for each title it added.
void writeElsewhere(const ProgramFolder &folder, const QStringList &titles, TextEncoding encoding)
{
    for (const QString &title : titles) {
        if (!folder.exists(u"memo/"_s + title))
            folder.write(u"memo/"_s + title, "written elsewhere: " + title.toUtf8());
    }
    // A memo deleted there leaves with its file: a file still here is a memo of ours.
    for (const QString &name : folder.memoFiles()) {
        if (!titles.contains(name))
            QFile::remove(folder.memoFile(name));
    }
    folder.write(u"list"_s, listIn(titles, encoding));
}

// The other version of memo a, bytes no writer of this program makes, and when it was made.
const QByteArray otherA = QByteArray("{\\rtf1 other\r\n\0\xff", 16);
const QDateTime otherTime(QDate(2026, 12, 16), QTime(10, 21, 33));
const QString copyOfA = u"a (2026-12-16 10.21.33)"_s;

void writeOtherA(const ProgramFolder &folder)
{
    folder.write(u"memo/a"_s, otherA);
    QFile file(folder.memoFile(u"a"_s));
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(otherTime, QFileDevice::FileModificationTime))
        qFatal("cannot date the other version");
}

} // namespace

Q_DECLARE_METATYPE(TextEncoding)

class TestSharedFolder : public QObject
{
    Q_OBJECT

private slots:
    void listMerged_data();
    void listMerged();
    void listGoneElsewhere();
    void listChangedRightAfterOurWrite();
    void otherVersionKept_data();
    void otherVersionKept();
    void otherVersionKeptOnce();
    void searchedMemoKept();
    void newMemoOverAFileMadeThere_data();
    void newMemoOverAFileMadeThere();
    void windowsMadeName_data();
    void windowsMadeName();
};

// Memos a, b, c; a is open. Between the start and the command the other program rewrites
// the list file; the command's write holds both programs' changes.
void TestSharedFolder::listMerged_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("selectRow");
    QTest::addColumn<QString>("title"); // typed into the title field first, when not null
    QTest::addColumn<QStringList>("elsewhere");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("itemIndex");

    const auto ansi = TextEncoding::Ansi;
    QTest::newRow("up, x added there")
        << Command::MoveUp << 2 << QString() << QStringList {u"a"_s, u"b"_s, u"c"_s, u"x"_s} << ansi
        << QList<Box>() << QStringList {u"a"_s, u"c"_s, u"b"_s, u"x"_s} << -1;
    QTest::newRow("down, b removed there")
        << Command::MoveDown << 0 << QString() << QStringList {u"a"_s, u"c"_s} << ansi
        << QList<Box>() << QStringList {u"a"_s, u"c"_s} << -1;
    QTest::newRow("down, reordered there: our order")
        << Command::MoveDown << 0 << QString() << QStringList {u"c"_s, u"b"_s, u"a"_s} << ansi
        << QList<Box>() << QStringList {u"b"_s, u"a"_s, u"c"_s} << -1;
    QTest::newRow("delete c, x added there in UTF-8")
        << Command::Delete << 2 << QString() << QStringList {u"a"_s, u"b"_s, u"c"_s, u"x"_s}
        << TextEncoding::Utf8 << QList {warning(askDelete(u"c"_s), Yes)}
        << QStringList {u"a"_s, u"b"_s, u"x"_s} << -1;
    QTest::newRow("save d, y and x added there: d stays selected")
        << Command::Save << 0 << u"d"_s << QStringList {u"a"_s, u"y"_s, u"b"_s, u"c"_s, u"x"_s}
        << ansi << QList {info(savingAs(u"d"_s))}
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"y"_s, u"x"_s} << 3;
    QTest::newRow("save d, a removed there: d stays selected")
        << Command::Save << 0 << u"d"_s << QStringList {u"b"_s, u"c"_s} << ansi
        << QList {info(savingAs(u"d"_s))} << QStringList {u"b"_s, u"c"_s, u"d"_s} << 2;
    QTest::newRow("overwrite a, 日本 added there in code page 932")
        << Command::Overwrite << 0 << QString() << QStringList {u"a"_s, u"b"_s, u"c"_s, u"日本"_s}
        << ansi << QList {warning(askOverwrite(), Yes), info(overwritten())}
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"日本"_s} << 0;
    QTest::newRow("switch saving n, y added there in UTF-16: b stays picked")
        << Command::Switch << 0 << u"n"_s << QStringList {u"a"_s, u"b"_s, u"c"_s, u"y"_s}
        << TextEncoding::Utf16LE << QList {confirmation(askSave(), Yes)}
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"n"_s, u"y"_s} << 1;
    QTest::newRow("save D, d made there: asked, listed once as there")
        << Command::Save << 0 << u"D"_s << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s} << ansi
        << QList {info(savingAs(u"D"_s)), warning(askOverwriteTitle(), Yes)}
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s} << -1;
}

void TestSharedFolder::listMerged()
{
    QFETCH(Command, command);
    QFETCH(int, selectRow);
    QFETCH(QString, title);
    QFETCH(QStringList, elsewhere);
    QFETCH(TextEncoding, encoding);
    QFETCH(QList<Box>, boxes);
    QFETCH(QStringList, entries);
    QFETCH(int, itemIndex);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, abc);
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    form->ListBox1->setItemIndex(selectRow);
    if (!title.isNull()) {
        form->Edit1->setText(title);
        typeIntoMemo(form->RichEdit1, edits);
    }
    writeElsewhere(folder, elsewhere, encoding);
    expect(windows.dialogs, boxes);

    run(form, command);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries(), entries);
    QCOMPARE(form->ListBox1->itemIndex(), itemIndex);
    // Written in the encoding read at the start, whatever the other program wrote it in.
    QCOMPARE(folder.read(u"list"_s), listIn(entries, TextEncoding::Ansi));
}

// A list file gone (or not there at the start) is no change to merge: ours is written.
void TestSharedFolder::listGoneElsewhere()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, abc);
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    QVERIFY(QFile::remove(folder.listFile()));
    form->ListBox1->setItemIndex(2);

    form->N31->trigger();

    QVERIFY(windows.dialogs.verify());
    QCOMPARE(folder.read(u"list"_s), listBytes({u"a"_s, u"c"_s, u"b"_s}));
}

// The other program rewrites the list in place the moment after a command of ours wrote it,
// to a file of the same size: the next command still takes that change in.
void TestSharedFolder::listChangedRightAfterOurWrite()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, {u"a"_s, u"b"_s, u"c"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    form->ListBox1->setItemIndex(2);
    form->N31->trigger();
    QCOMPARE(folder.read(u"list"_s), listBytes({u"a"_s, u"c"_s, u"b"_s}));

    writeElsewhere(folder, {u"a"_s, u"c"_s, u"x"_s}, TextEncoding::Ansi);
    form->ListBox1->setItemIndex(0);
    form->N32->trigger();

    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries(), (QStringList {u"c"_s, u"a"_s, u"x"_s}));
    QCOMPARE(folder.read(u"list"_s), listBytes({u"c"_s, u"a"_s, u"x"_s}));
}

// Memos a, b, c; a is open and edited. Between the start and the command the other program
// rewrites memo a (or not); each command that writes a keeps that version first.
void TestSharedFolder::otherVersionKept_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("elsewhere"); // a's new bytes; null: a deleted
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("itemIndex");

    const QStringList withCopy {u"a"_s, copyOfA, u"b"_s, u"c"_s};
    const Box keptBox = info(kept(u"a"_s, copyOfA));
    QTest::newRow("save over a, rewritten there")
        << Command::Save << otherA
        << QList {info(savingAs(u"a"_s)), warning(askOverwriteTitle(), Yes), keptBox} << withCopy
        << 0;
    QTest::newRow("overwrite a, rewritten there")
        << Command::Overwrite << otherA
        << QList {warning(askOverwrite(), Yes), keptBox, info(overwritten())} << withCopy << 0;
    QTest::newRow("switch to b saving a, rewritten there: b picked")
        << Command::Switch << otherA << QList {confirmation(askSave(), Yes), keptBox} << withCopy
        << 2;
    QTest::newRow("new memo saving a, rewritten there")
        << Command::NewMemo << otherA << QList {confirmation(askSaveCurrent(), Yes), keptBox}
        << withCopy << 0;
    QTest::newRow("save over a, rewritten there with the same bytes: nothing kept")
        << Command::Save << QByteArray("body of a")
        << QList {info(savingAs(u"a"_s)), warning(askOverwriteTitle(), Yes)} << abc << 0;
    QTest::newRow("switch saving a, deleted there: written anew, nothing kept")
        << Command::Switch << QByteArray() << QList {confirmation(askSave(), Yes)}
        << QStringList {u"a"_s, u"b"_s, u"c"_s, u"a"_s} << 1;
}

void TestSharedFolder::otherVersionKept()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, elsewhere);
    QFETCH(QList<Box>, boxes);
    QFETCH(QStringList, entries);
    QFETCH(int, itemIndex);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, abc);
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    typeIntoMemo(form->RichEdit1, edits);
    if (elsewhere == otherA)
        writeOtherA(folder);
    else if (elsewhere.isNull())
        QVERIFY(QFile::remove(folder.memoFile(u"a"_s)));
    else
        folder.write(u"memo/a"_s, elsewhere);
    QMap<QString, QByteArray> before = snapshot(folder.path());
    expect(windows.dialogs, boxes);

    run(form, command);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries(), entries);
    QCOMPARE(form->ListBox1->itemIndex(), itemIndex);
    QMap<QString, QByteArray> after = snapshot(folder.path());
    const QByteArray ours = after.take(u"/memo/a"_s);
    QVERIFY(isRtf(ours));
    QCOMPARE(textOf(ours), u"body of a edited"_s);
    before.remove(u"/memo/a"_s);
    if (entries.contains(copyOfA))
        QCOMPARE(after.take(u"/memo/"_s + copyOfA), otherA);
    if (after.value(u"/list"_s) != before.value(u"/list"_s))
        QCOMPARE(after.take(u"/list"_s), listBytes(entries));
    before.remove(u"/list"_s);
    after.remove(u"/list"_s);
    const QString rest = differences(before, after);
    QVERIFY2(rest.isEmpty(), qPrintable(rest));
}

// The box comes once: after the write the editor knows the file as it wrote it. A memo
// changed there that the editor did not change is shown as it is now when picked.
void TestSharedFolder::otherVersionKeptOnce()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, {u"a"_s, u"b"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    typeIntoMemo(form->RichEdit1, edits);
    writeOtherA(folder);
    const QList<Box> first {warning(askOverwrite(), Yes), info(kept(u"a"_s, copyOfA)),
                            info(overwritten())};
    const QList<Box> second {warning(askOverwrite(), Yes), info(overwritten())};
    expect(windows.dialogs, first + second);

    form->Button7->click();
    typeIntoMemo(form->RichEdit1, u" again"_s);
    form->Button7->click();

    QCOMPARE(windows.dialogs.shown(), shownOf(first + second));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(folder.memoFiles(), (QStringList {u"a"_s, copyOfA, u"b"_s}));
    QCOMPARE(textOf(folder.read(u"memo/a"_s)), u"body of a edited again"_s);

    folder.write(u"memo/b"_s, "b written there");
    expect(windows.dialogs, {confirmation(askSave(), DialogButton::Cancel)});
    pick(form->ListBox1, 2);
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->RichEdit1->text(), u"b written there"_s);
}

// The search loads the memo it stops on: that is the file the editor read.
void TestSharedFolder::searchedMemoKept()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, abc);
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    windows.search()->Edit1->setText(u"of b"_s);
    windows.search()->CheckBox1->setChecked(true);
    windows.search()->Button1->click();
    QCOMPARE(form->Edit1->text(), u"b"_s);
    typeIntoMemo(form->RichEdit1, edits);
    folder.write(u"memo/b"_s, otherA);
    QFile file(folder.memoFile(u"b"_s));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(otherTime, QFileDevice::FileModificationTime));
    file.close();
    const QString copy = u"b (2026-12-16 10.21.33)"_s;
    const QList<Box> boxes {warning(askOverwrite(), Yes), info(kept(u"b"_s, copy)),
                            info(overwritten())};
    expect(windows.dialogs, boxes);

    form->Button7->click();

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries(), (QStringList {u"a"_s, u"b"_s, copy, u"c"_s}));
    QCOMPARE(folder.read(u"memo/"_s + copy), otherA);
    QCOMPARE(textOf(folder.read(u"memo/b"_s)), u"body of b edited"_s);
}

// A new memo has read no file: a memo file of its title that is there when it is written
// without a question was made elsewhere and is kept. Where the command asks whether to write
// over it, the user's Yes is the answer: nothing is kept.
void TestSharedFolder::newMemoOverAFileMadeThere_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("itemIndex");

    const QString copy = u"x (2026-12-16 10.21.33)"_s;
    const Box keptBox = info(kept(u"x"_s, copy));
    QTest::newRow("save, asked") << Command::Save
                                 << QList {info(savingAs(u"x"_s)),
                                           warning(askOverwriteTitle(), Yes)}
                                 << QStringList {u"a"_s, u"b"_s, u"x"_s} << -1;
    QTest::newRow("overwrite, asked")
        << Command::Overwrite << QList {warning(askOverwrite(), Yes), info(overwritten())}
        << QStringList {u"a"_s, u"b"_s, u"x"_s} << -1;
    QTest::newRow("switch saving it")
        << Command::Switch << QList {confirmation(askSave(), Yes), keptBox}
        << QStringList {u"a"_s, u"b"_s, u"x"_s, copy} << 1;
    QTest::newRow("new memo saving it")
        << Command::NewMemo << QList {confirmation(askSaveCurrent(), Yes), keptBox}
        << QStringList {u"a"_s, u"b"_s, u"x"_s, copy} << 0;
}

void TestSharedFolder::newMemoOverAFileMadeThere()
{
    QFETCH(Command, command);
    QFETCH(QList<Box>, boxes);
    QFETCH(QStringList, entries);
    QFETCH(int, itemIndex);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    putMemos(folder, {u"a"_s, u"b"_s});
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    form->Button5->click();
    form->Edit1->setText(u"x"_s);
    typeIntoMemo(form->RichEdit1, u"new text"_s);
    folder.write(u"memo/x"_s, otherA);
    QFile made(folder.memoFile(u"x"_s));
    QVERIFY(made.open(QIODevice::ReadWrite));
    QVERIFY(made.setFileTime(otherTime, QFileDevice::FileModificationTime));
    made.close();
    folder.write(u"list"_s, listBytes({u"a"_s, u"b"_s, u"x"_s}));
    expect(windows.dialogs, boxes);

    run(form, command);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(form->ListBox1->entries(), entries);
    QCOMPARE(form->ListBox1->itemIndex(), itemIndex);
    QCOMPARE(textOf(folder.read(u"memo/x"_s)), u"new text"_s);
    const QString copy = u"x (2026-12-16 10.21.33)"_s;
    if (entries.contains(copy))
        QCOMPARE(folder.read(u"memo/"_s + copy), otherA);
    else
        QVERIFY(!QFile::exists(folder.memoFile(copy)));
    QCOMPARE(folder.read(u"list"_s), listBytes(entries));
}

// A folder made on the system that drops the dots and spaces ending a file name: the memo
// "abc." is in the file "abc". It opens, and every command finds that file.
void TestSharedFolder::windowsMadeName_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<QStringList>("files");

    const QString title = u"abc."_s;
    QTest::newRow("save over it") << Command::Save
                                  << QList {info(savingAs(title)),
                                            warning(askOverwriteTitle(), Yes)}
                                  << QStringList {u"abc"_s, u"b"_s};
    QTest::newRow("overwrite") << Command::Overwrite
                               << QList {warning(askOverwrite(), Yes), info(overwritten())}
                               << QStringList {u"abc"_s, u"b"_s};
    QTest::newRow("switch saving it") << Command::Switch << QList {confirmation(askSave(), Yes)}
                                      << QStringList {u"abc"_s, u"b"_s};
    QTest::newRow("delete") << Command::Delete << QList {warning(askDelete(title), Yes)}
                            << QStringList {u"b"_s};
}

void TestSharedFolder::windowsMadeName()
{
    QFETCH(Command, command);
    QFETCH(QList<Box>, boxes);
    QFETCH(QStringList, files);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    folder.write(u"memo/abc"_s, "body of abc.");
    folder.write(u"memo/b"_s, "body of b");
    folder.write(u"list"_s, "abc.\r\nb\r\n");
    ProgramWindows windows(folder);
    windows.start();
    TForm6 *form = windows.main();
    QCOMPARE(form->Edit1->text(), u"abc."_s);
    QCOMPARE(form->RichEdit1->text(), u"body of abc."_s);
    typeIntoMemo(form->RichEdit1, edits);
    expect(windows.dialogs, boxes);

    run(form, command);

    QCOMPARE(windows.dialogs.shown(), shownOf(boxes));
    QVERIFY(windows.dialogs.verify());
    QCOMPARE(folder.memoFiles(), files);
    if (files.contains(u"abc"_s))
        QCOMPARE(textOf(folder.read(u"memo/abc"_s)), u"body of abc. edited"_s);
}

QTEST_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
