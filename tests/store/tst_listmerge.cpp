/*
 * Tests the three-way merge of title lists and the writer that applies it when saving the list
 * file. ListMerge::merge takes the list last read (base), the list now on disk (theirs) and the
 * list being saved (ours), and is checked against table rows. ListFileWriter holds the content it
 * last read or wrote, with its encoding and a stamp of its bytes. On write it merges in a disk
 * file that differs from that stamp, writes the result in the known encoding and returns the
 * entries written. The tests check both the file bytes and the writer's updated state.
 */
#include "store/ListFile.h"
#include "store/ListFileWriter.h"
#include "store/ListMerge.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A list of one-letter titles written as "abc".
QStringList titles(const QString &letters)
{
    QStringList list;
    for (const QChar letter : letters)
        list.append(QString(letter));
    return list;
}

// The list file another program writes in that encoding, with its mark.
QByteArray listIn(const QStringList &entries, TextEncoding encoding)
{
    return ListFile::serialize(entries, encoding).bytes;
}

// Returns a marker rather than an empty array when the file can't be opened, so a missing file
// never matches expected bytes.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each _data slot fills a table, and QTest runs the slot of the same name once per row.
class TestListMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void writeMerged_data();
    void writeMerged();
};

void TestListMerge::merge_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("merged");

    // Nothing changed on disk, so our reordering wins outright.
    QTest::newRow("nothing changed there: our order")
        << titles(u"abc"_s) << titles(u"abc"_s) << titles(u"cab"_s) << titles(u"cab"_s);
    QTest::newRow("added there: appended")
        << titles(u"abc"_s) << titles(u"abcxy"_s) << titles(u"abc"_s) << titles(u"abcxy"_s);
    // y and x are new there; ours cba keeps its order and they follow in theirs' order, y before
    // x, giving cbayx.
    QTest::newRow("added there between others: appended in their order")
        << titles(u"abc"_s) << titles(u"aybxc"_s) << titles(u"cba"_s) << titles(u"cbayx"_s);
    QTest::newRow("removed there: dropped")
        << titles(u"abc"_s) << titles(u"ac"_s) << titles(u"abc"_s) << titles(u"ac"_s);
    QTest::newRow("removed there, reordered here")
        << titles(u"abc"_s) << titles(u"ac"_s) << titles(u"cba"_s) << titles(u"ca"_s);
    QTest::newRow("removed here, still there: stays removed")
        << titles(u"abc"_s) << titles(u"abc"_s) << titles(u"ac"_s) << titles(u"ac"_s);
    QTest::newRow("removed on both sides")
        << titles(u"abc"_s) << titles(u"ac"_s) << titles(u"ac"_s) << titles(u"ac"_s);
    QTest::newRow("added here: kept where it is")
        << titles(u"abc"_s) << titles(u"abcx"_s) << titles(u"zabc"_s) << titles(u"zabcx"_s);
    QTest::newRow("reordered on both sides: our order")
        << titles(u"abcd"_s) << titles(u"dcba"_s) << titles(u"badc"_s) << titles(u"badc"_s);
    // a and c left theirs, so ours dcba shrinks to db; x and y are new there and are appended,
    // giving dbxy.
    QTest::newRow("removed there, added there, moved here")
        << titles(u"abcd"_s) << titles(u"xbdy"_s) << titles(u"dcba"_s) << titles(u"dbxy"_s);
    // x is already in ours, so only y is appended after xa.
    QTest::newRow("both add the same title: once, where we have it")
        << titles(u"a"_s) << titles(u"ayx"_s) << titles(u"xa"_s) << titles(u"xay"_s);
    // Titles match without regard to letter case, so X there counts as our x and isn't added
    // twice.
    QTest::newRow("both add it in other letter cases: ours")
        << titles(u"a"_s) << titles(u"aX"_s) << titles(u"ax"_s) << titles(u"ax"_s);
    // MEMO matches Memo without regard to case, so the title counts as still there and keeps our
    // spelling.
    QTest::newRow("renamed there only in letter case: not removed")
        << QStringList {u"Memo"_s} << QStringList {u"MEMO"_s} << QStringList {u"Memo"_s}
        << QStringList {u"Memo"_s};
    // The case-insensitive match works for removal too: Memo left theirs, so our memo goes.
    QTest::newRow("removed there, a letter-case twin left here: dropped")
        << QStringList {u"Memo"_s, u"b"_s} << QStringList {u"b"_s}
        << QStringList {u"memo"_s, u"b"_s} << QStringList {u"b"_s};
    // b is in base and ours but gone from theirs, so it is dropped and the result is a.
    QTest::newRow("removed there and here, then saved anew here: kept")
        << titles(u"ab"_s) << titles(u"a"_s) << titles(u"ab"_s) << titles(u"a"_s);
    // b was not in base, so it counts as our addition and stays.
    QTest::newRow("gone from the list we wrote and from theirs, added here again: kept")
        << titles(u"a"_s) << titles(u"a"_s) << titles(u"ab"_s) << titles(u"ab"_s);
    // With an empty base, a is new there and is appended to ours cb, giving cba.
    QTest::newRow("no list seen before: everything there is new")
        << QStringList() << titles(u"ab"_s) << titles(u"cb"_s) << titles(u"cba"_s);
    // a and b were in base and are gone there, so only z, added here, is left.
    QTest::newRow("emptied there: only what we added since")
        << titles(u"ab"_s) << QStringList() << titles(u"abz"_s) << titles(u"z"_s);
    QTest::newRow("Japanese titles and full-width letters")
        << QStringList {u"日本語"_s} << QStringList {u"日本語"_s, u"ＡＢＣ"_s}
        << QStringList {u"メモ"_s, u"日本語"_s}
        << QStringList {u"メモ"_s, u"日本語"_s, u"ＡＢＣ"_s};
}

void TestListMerge::merge()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, theirs);
    QFETCH(QStringList, ours);
    QFETCH(QStringList, merged);

    // merge takes its arguments as base, theirs, ours.
    QCOMPARE(ListMerge::merge(base, theirs, ours), merged);
}

// The file is written in the encoding this program read, whatever the other program wrote
// it in; a file the same as the one known is simply written over.
void TestListMerge::writeMerged_data()
{
    QTest::addColumn<QStringList>("known");
    // knownBytes is hashed into the stamp the writer compares the disk file against.
    QTest::addColumn<QByteArray>("knownBytes"); // null: no file seen
    QTest::addColumn<TextEncoding>("knownEncoding");
    QTest::addColumn<QByteArray>("onDisk"); // null: no file
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QByteArray>("bytes");

    const QStringList nihon {u"日本"_s};
    const QStringList nihonMemo {u"日本"_s, u"メモ"_s};
    const QByteArray nihon932 = QByteArray::fromHex("93fa967b0d0a");
    const QByteArray nihonMemo932 = QByteArray::fromHex("93fa967b0d0a83818382 0d0a");
    const auto ansi = TextEncoding::Ansi;
    const auto utf8 = TextEncoding::Utf8;
    const auto le = TextEncoding::Utf16LE;

    // The disk bytes match the known stamp, so ours is written with no merge.
    QTest::newRow("unchanged on disk: ours written over it")
        << nihonMemo << nihonMemo932 << ansi << nihonMemo932 << nihon << nihon << nihon932;
    QTest::newRow("added there in code page 932")
        << nihon << nihon932 << ansi << nihonMemo932 << QStringList {u"日本"_s, u"a"_s}
        << QStringList {u"日本"_s, u"a"_s, u"メモ"_s}
        << QByteArray::fromHex("93fa967b0d0a610d0a838183820d0a");
    // The bytes differ at the same length, so the stamp detects the change; モメ replaces メモ by the
    // merge.
    QTest::newRow("renamed there, the file the same size: taken in")
        << nihonMemo << nihonMemo932 << ansi << QByteArray::fromHex("93fa967b0d0a838283810d0a")
        << nihonMemo << QStringList {u"日本"_s, u"モメ"_s}
        << QByteArray::fromHex("93fa967b0d0a838283810d0a");
    QTest::newRow("added there in UTF-8 with its mark, we keep UTF-8")
        << nihon << listIn(nihon, utf8) << utf8 << listIn(nihonMemo, utf8) << nihon << nihonMemo
        << QByteArray("\xef\xbb\xbf日本\r\nメモ\r\n");
    QTest::newRow("removed there in UTF-16 with its mark, we keep UTF-16")
        << nihonMemo << listIn(nihonMemo, le) << le << listIn(nihon, le)
        << QStringList {u"メモ"_s, u"日本"_s, u"b"_s} << QStringList {u"日本"_s, u"b"_s}
        << QByteArray::fromHex("fffee5652c670d000a0062000d000a00");
    // The output stays in the known encoding even though the disk file is now UTF-8.
    QTest::newRow("rewritten there in UTF-8, we keep code page 932")
        << nihon << nihon932 << ansi << listIn(nihonMemo, utf8) << nihon << nihonMemo
        << nihonMemo932;
    // With no known file the base is empty, so the disk entry follows ours.
    QTest::newRow("none at start, made there since: all of it taken in")
        << QStringList() << QByteArray() << ansi << nihon932 << QStringList {u"a"_s}
        << QStringList {u"a"_s, u"日本"_s} << QByteArray("a\r\n") + nihon932;
    // No file on disk means nothing to merge in.
    QTest::newRow("gone from disk: ours as it is")
        << nihonMemo << nihonMemo932 << ansi << QByteArray() << nihon << nihon << nihon932;
}

void TestListMerge::writeMerged()
{
    QFETCH(QStringList, known);
    QFETCH(QByteArray, knownBytes);
    QFETCH(TextEncoding, knownEncoding);
    QFETCH(QByteArray, onDisk);
    QFETCH(QStringList, ours);
    QFETCH(QStringList, written);
    QFETCH(QByteArray, bytes);

    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    // A null onDisk leaves the path without a file.
    if (!onDisk.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(onDisk), onDisk.size());
    }
    // Without known content the writer starts as if it had read nothing.
    ListFileWriter list = knownBytes.isNull()
        ? ListFileWriter(path)
        : ListFileWriter(path, ListFile::Content {known, knownEncoding, FileStamp::of(knownBytes)});

    QCOMPARE(list.write(ours), written);

    QCOMPARE(contentOf(path), bytes);
    // encoding() is empty when nothing was known; it is read as Ansi to match that row's column.
    QCOMPARE(list.encoding().value_or(TextEncoding::Ansi), knownEncoding);
    // What was written is what is known now: a second write merges nothing.
    QCOMPARE(list.entries(), written);
    // The file now matches the stamp of what was written, so ours comes back unmerged.
    QCOMPARE(list.write(ours), ours);
    // The second write is plain serialization of ours, mark included, in the kept encoding.
    QCOMPARE(contentOf(path), listIn(ours, knownEncoding));
}

QTEST_MAIN(TestListMerge)
#include "tst_listmerge.moc"
