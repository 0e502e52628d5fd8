/*
 * Checks how ListFile parses, reads and serialises a list of titles, and how ListFileWriter
 * rewrites that list on disk. For the same bytes, parse and read must agree on entries, encoding
 * and stamp. read takes the file a piece at a time and reports the first title through a callback.
 * serialize chooses an encoding from the remembered one and from the titles, and every row's bytes
 * must parse back to its entries. The writer tests check that after each write the file holds
 * exactly what serialising the whole list makes, that a failed write leaves the writer unchanged,
 * and that a file another user cannot read gives a PlatformError message.
 */
#include "platform/files/PlatformError.h"
#include "store/ListFile.h"
#include "store/ListFileWriter.h"
#include "tests/platform/files/AsNobody.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

using Remembered = std::optional<TextEncoding>;
// Q_DECLARE_METATYPE needs a single name, so the optional gets an alias before it can be a QTest
// column.
Q_DECLARE_METATYPE(Remembered)

namespace {

// Lets rows state the exact bytes a file holds by spelling them in hex.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Returns a marker instead of failing, so a missing or unreadable file shows up as a mismatch in
// the hex comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes verbatim, replacing any file at path; an open failure or a short write fails
// the check.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void serialize_data();
    void serialize();
    void rewrite_data();
    void rewrite();
    void rewriteAfterChanges_data();
    void rewriteAfterChanges();
    void failedWriteChangesNothing();
    void unreadableList();
};

void TestListFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<TextEncoding>("encoding");

    const auto ansi = TextEncoding::Ansi;
    // An empty file gives no entries and Ansi, while a lone byte-order mark gives no entries but
    // sets the encoding it names.
    QTest::newRow("empty file → nothing") << QByteArray() << QStringList() << ansi;
    QTest::newRow("EF BB BF alone → nothing, UTF-8")
        << hex("efbbbf") << QStringList() << TextEncoding::Utf8;
    QTest::newRow("FF FE alone → nothing, UTF-16LE")
        << hex("fffe") << QStringList() << TextEncoding::Utf16LE;
    QTest::newRow("FE FF alone → nothing, UTF-16BE")
        << hex("feff") << QStringList() << TextEncoding::Utf16BE;
    QTest::newRow("a⏎b⏎ in CR LF")
        << QByteArray("a\r\nb\r\n") << QStringList {u"a"_s, u"b"_s} << ansi;
    QTest::newRow("a⏎b, no final break")
        << QByteArray("a\r\nb") << QStringList {u"a"_s, u"b"_s} << ansi;
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList {u"a"_s, u"b"_s} << ansi;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList {u"a"_s, u"b"_s} << ansi;
    // Only CR LF counts as one break; LF followed by CR, or a CR before CR LF, each leave an empty
    // entry in between.
    QTest::newRow("LF CR → two breaks")
        << QByteArray("a\n\rb") << QStringList {u"a"_s, QString(), u"b"_s} << ansi;
    QTest::newRow("CR CR LF → two breaks")
        << QByteArray("a\r\r\nb") << QStringList {u"a"_s, QString(), u"b"_s} << ansi;
    QTest::newRow("blank lines, a leading one too")
        << QByteArray("\r\na\r\n\r\nb\r\n") << QStringList {QString(), u"a"_s, QString(), u"b"_s}
        << ansi;
    // A single break ends one empty line, so the list holds one empty title, not none.
    QTest::newRow("a single break → one empty entry")
        << QByteArray("\r\n") << QStringList {QString()} << ansi;
    QTest::newRow("spaces kept, duplicates kept")
        << QByteArray(" a \r\n a \r\n") << QStringList {u" a "_s, u" a "_s} << ansi;
    QTest::newRow("メモ in code page 932")
        << hex("838183820d0a") << QStringList {u"メモ"_s} << ansi;
    // With no mark, bytes are read as code page 932 even when they are valid UTF-8.
    QTest::newRow("UTF-8 あい without a mark → read as 932")
        << hex("e38182e381840d0a") << QStringList {u"縺ゅ＞"_s} << ansi;
    QTest::newRow("UTF-8 あ with a mark")
        << hex("efbbbfe381820d0a") << QStringList {u"あ"_s} << TextEncoding::Utf8;
    // Only the first mark is consumed; a second one stays in the title as U+FEFF.
    QTest::newRow("a second mark is text")
        << hex("efbbbfefbbbf610d0a") << QStringList {u"\uFEFFa"_s} << TextEncoding::Utf8;
    QTest::newRow("UTF-16LE a, b")
        << hex("fffe61000d000a0062000a00") << QStringList {u"a"_s, u"b"_s} << TextEncoding::Utf16LE;
    QTest::newRow("UTF-16BE メ⏎") << hex("feff30e1000d000a") << QStringList {u"メ"_s}
                                  << TextEncoding::Utf16BE;

    // Read in pieces of 64 KiB: a line across a piece's end, CR LF split by it, a lone CR
    // before it and a blank line after it.
    constexpr qsizetype Piece = 64 * 1024;
    // Piece - 1 = 65535 letters put the CR at the last byte of the first piece and its LF at the
    // first byte of the second, and the two must still count as one break.
    const QByteArray line(Piece - 1, 'a');
    QTest::newRow("CR LF split between pieces")
        << line + "\r\nb\r\n"
        << QStringList {QString::fromLatin1(line), u"b"_s} << ansi;
    // Piece + 10 letters cross the piece boundary, so the reader must join the parts of a line.
    QTest::newRow("a line across two pieces") << QByteArray(Piece + 10, 'a') + "\r\n"
                                              << QStringList {QString(Piece + 10, u'a')} << ansi;
    // The second CR opens the next piece; it must end an empty line rather than wait for an LF
    // that never comes.
    QTest::newRow("lone CR ending a piece, blank line after")
        << line + "\r\rc" << QStringList {QString::fromLatin1(line), QString(), u"c"_s} << ansi;
    // Three mark bytes plus Piece letters put the break at offset Piece + 3, inside the second
    // piece, so the encoding found in the first piece must carry over.
    QTest::newRow("UTF-8 with a mark, longer than a piece")
        << hex("efbbbf") + QByteArray(Piece, 'u') + "\r\nv"
        << QStringList {QString(Piece, u'u'), u"v"_s} << TextEncoding::Utf8;
}

void TestListFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QFETCH(TextEncoding, encoding);

    // parse works on the bytes in memory; read below must give the same result from the file.
    const ListFile::Content content = ListFile::parse(bytes);

    QCOMPARE(content.entries, entries);
    QCOMPARE(content.encoding, encoding);

    // Read from a file a piece at a time, the list is the same, its first title is told once
    // and its stamp is that of the bytes.
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    put(path, bytes);
    QStringList told;
    const ListFile::Content read
        = ListFile::read(path, [&told](const QString &first) { told.append(first); });
    QCOMPARE(read.entries, entries);
    QCOMPARE(read.encoding, encoding);
    QCOMPARE(told, entries.mid(0, 1));
    // FileStamp::of over the whole bytes must equal the stamp that read builds up piece by piece.
    QVERIFY(read.stamp == FileStamp::of(bytes));
}

void TestListFile::serialize_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<Remembered>("remembered");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");

    // An empty optional means no encoding is remembered; the expected encoding is then Ansi unless
    // a title forces UTF-8.
    const Remembered none;
    const Remembered utf8 = TextEncoding::Utf8;
    const Remembered le = TextEncoding::Utf16LE;
    const Remembered be = TextEncoding::Utf16BE;
    const auto ansi = TextEncoding::Ansi;
    QTest::newRow("a, b, nothing remembered → 61 0D 0A 62 0D 0A")
        << QStringList {u"a"_s, u"b"_s} << none << hex("610d0a620d0a") << ansi;
    QTest::newRow("empty list → 0 bytes") << QStringList() << none << QByteArray() << ansi;
    QTest::newRow("empty list, UTF-8 → the mark alone")
        << QStringList() << utf8 << hex("efbbbf") << *utf8;
    QTest::newRow("empty list, UTF-16LE → the mark alone")
        << QStringList() << le << hex("fffe") << *le;
    QTest::newRow("an empty title, then a")
        << QStringList {QString(), u"a"_s} << none << hex("0d0a610d0a") << ansi;
    // Full-width backslash and tilde are written as code page 932's own bytes, and the round trip
    // through parse gives them back unchanged.
    QTest::newRow("メモ, ＼, ～ in 932 → as 932 writes them")
        << QStringList {u"メモ"_s, u"＼"_s, u"～"_s} << Remembered(TextEncoding::Ansi)
        << hex("838183820d0a815f0d0a81600d0a") << ansi;
    QTest::newRow("a, UTF-16BE") << QStringList {u"a"_s} << be << hex("feff0061000d000a") << *be;
    // A title that 932 cannot hold switches the whole file to UTF-8 with its mark, even when
    // nothing was remembered.
    QTest::newRow("😀 outside 932 → UTF-8 with its mark from now on")
        << QStringList {u"a"_s, u"😀"_s} << none << hex("efbbbf610d0af09f98800d0a") << *utf8;
    QTest::newRow("〜 U+301C outside 932 → UTF-8 with its mark from now on")
        << QStringList {u"〜"_s} << none << hex("efbbbfe3809c0d0a") << *utf8;
    // A remembered UTF-16 encoding can hold any character, so it is kept.
    QTest::newRow("😀, UTF-16LE holds it → UTF-16LE")
        << QStringList {u"😀"_s} << le << hex("fffe3dd800de0d000a00") << *le;
}

void TestListFile::serialize()
{
    QFETCH(QStringList, entries);
    QFETCH(Remembered, remembered);
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);

    const ListFile::Serialized serialized = ListFile::serialize(entries, remembered);
    // Comparing hex with spaces makes a failure print the differing bytes readably.
    QCOMPARE(serialized.bytes.toHex(' '), bytes.toHex(' '));
    QCOMPARE(serialized.encoding, encoding);
    // The expected bytes must also parse back to the entries, so each row checks the round trip.
    QCOMPARE(ListFile::parse(bytes).entries, entries);
}

// A list file read at start, one title appended, written back.
void TestListFile::rewrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("FF FE → FF FE and UTF-16LE")
        << hex("fffe61000d000a00") << u"あ"_s << hex("fffe61000d000a0042300d000a00");
    QTest::newRow("FE FF → FE FF and UTF-16BE")
        << hex("feff0061000d000a") << u"あ"_s << hex("feff0061000d000a3042000d000a");
    QTest::newRow("EF BB BF → EF BB BF and UTF-8")
        << hex("efbbbf610d0a") << u"あ"_s << hex("efbbbf610d0ae381820d0a");
    QTest::newRow("no mark → 932") << QByteArray("a\r\n") << u"あ"_s << hex("610d0a82a00d0a");
    // Whatever breaks the file had, the rewrite puts CR LF after every title, the last one
    // included.
    QTest::newRow("CR and LF breaks, no final one → CR LF everywhere")
        << QByteArray("a\rb\nc") << u"d"_s << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("932 list gets 😀 → UTF-8 with its mark")
        << QByteArray("a\r\n") << u"😀"_s << hex("efbbbf610d0af09f98800d0a");
}

void TestListFile::rewrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, added);
    QFETCH(QByteArray, after);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    put(path, before);

    // The writer starts from what read found, so it has the entries and the remembered encoding
    // before its first write.
    ListFileWriter list(path, ListFile::read(path));
    QStringList entries = list.entries();
    entries.append(added);
    // write returns the list it stored, which must be the one it was given.
    QCOMPARE(list.write(entries), entries);

    QCOMPARE(contentOf(path).toHex(' '), after.toHex(' '));
    QCOMPARE(ListFile::read(path).entries, entries);
    // The writer's encoding after the write must match what a fresh read of the file reports.
    QCOMPARE(list.encoding(), ListFile::read(path).encoding);
}

// Every write after the first one encodes only the titles changed since the one before; the
// file holds each time what a write of the whole list makes.
void TestListFile::rewriteAfterChanges_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QList<QStringList>>("lists"); // written one after the other

    QStringList many;
    for (int n = 0; n < 50; ++n)
        many.append(u"メモ %1"_s.arg(n));
    const auto with = [](QStringList list, qsizetype at, const QString &title) {
        list.insert(at, title);
        return list;
    };
    const auto without = [](QStringList list, qsizetype at) {
        list.removeAt(at);
        return list;
    };
    const auto moved = [](QStringList list, qsizetype from, qsizetype to) {
        list.move(from, to);
        return list;
    };
    // The starting file is the whole list serialised with nothing remembered, so these rows begin
    // in 932.
    const QByteArray manyBytes = ListFile::serialize(many, std::nullopt).bytes;

    // Each list differs from the one before it by a small edit, at the end or the start, so
    // changes are tested at both ends of the file.
    QTest::newRow("932: added at the end, removed, moved up and down there")
        << manyBytes
        << QList {with(many, 50, u"新しい"_s), many, moved(many, 49, 48), many,
                  with(many, 0, u"a"_s)};
    QTest::newRow("932: changed at the start, in the middle, in two places")
        << manyBytes
        << QList {with(many, 0, u"先頭"_s), without(many, 0), without(many, 25),
                  moved(without(many, 25), 3, 40), many};
    QStringList tenMore = many;
    for (int n = 0; n < 10; ++n)
        tenMore.insert(20, u"追加 %1"_s.arg(n));
    // Fifteen titles kept, twenty dropped, the rest kept: the middle changes by twenty titles at
    // once, while tenMore changes it by ten.
    const QStringList twentyFewer = many.mid(0, 15) + many.mid(35);
    QTest::newRow("932: many titles at once in the middle, in and out")
        << manyBytes << QList {tenMore, twentyFewer, tenMore, many};
    // A null before means no file exists, and the writer then starts with nothing remembered.
    QTest::newRow("no file: from nothing to a list and back")
        << QByteArray() << QList {QStringList(), many, QStringList(), QStringList {u"a"_s}};
    // Repeated titles make it ambiguous which lines changed; the bytes must still equal those of a
    // whole write.
    QTest::newRow("the same title over and over") << QByteArray()
                                                  << QList<QStringList> {{u"a"_s, u"a"_s, u"a"_s},
                                                                         {u"a"_s, u"a"_s},
                                                                         {u"a"_s, u"a"_s, u"a"_s},
                                                                         {u"b"_s, u"a"_s, u"a"_s},
                                                                         {u"a"_s, u"b"_s, u"a"_s}};
    // After the 😀 write the remembered encoding stays UTF-8, so the later lists keep the mark even
    // without such a title.
    QTest::newRow("932 until a title needs UTF-8, which stays")
        << manyBytes << QList {with(many, 10, u"😀"_s), many, with(many, 50, u"〜"_s)};
    QTest::newRow("UTF-16LE with its mark: the first line changed")
        << ListFile::serialize(many, TextEncoding::Utf16LE).bytes
        << QList {without(many, 0), many, moved(many, 1, 0)};
    // 0xD800 on its own is a lone surrogate; however it is encoded, a partial write must produce
    // the same bytes as a whole one.
    QTest::newRow("UTF-8: a lone surrogate added and removed")
        << ListFile::serialize(many, TextEncoding::Utf8).bytes
        << QList {with(many, 5, u"x"_s + QChar(0xD800)), many};
    // The file's breaks differ from what serialize makes for its entries, so the first write
    // cannot keep any of its bytes.
    QTest::newRow("read with lone CR and LF breaks: the first write makes CR LF everywhere")
        << QByteArray("a\rb\nc") << QList<QStringList> {{u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"c"_s}};
}

void TestListFile::rewriteAfterChanges()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<QStringList>, lists);
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    // Follows the encoding that whole-list serialisation would remember, so each expected file is
    // built from the same history the writer went through.
    std::optional<TextEncoding> remembered;
    ListFileWriter list(path);
    if (!before.isNull()) {
        put(path, before);
        // A writer built from the read replaces the empty one, and its encoding seeds the
        // remembered value exactly as the writer holds it.
        list = ListFileWriter(path, ListFile::read(path));
        remembered = list.encoding();
    }

    for (const QStringList &entries : lists) {
        // The expected bytes come from serialising the whole list, and the encoding it picks
        // becomes the remembered one for the next list.
        const ListFile::Serialized whole = ListFile::serialize(entries, remembered);
        remembered = whole.encoding;

        QCOMPARE(list.write(entries), entries);

        QCOMPARE(contentOf(path).toHex(' '), whole.bytes.toHex(' '));
        // The writer can report no encoding where serialize reports Ansi, so an empty value is
        // mapped to Ansi before comparing.
        QCOMPARE(list.encoding().value_or(TextEncoding::Ansi), whole.encoding);
    }
}

void TestListFile::failedWriteChangesNothing()
{
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    // A folder standing at the list's path makes creating the file fail.
    QVERIFY(QDir(tmp.path()).mkdir(u"list"_s));

    ListFileWriter list(path);
    QString message;
    try {
        // 😀 forces UTF-8, so a writer that changed its state before failing would show the new
        // encoding below.
        list.write({u"😀"_s});
    } catch (const PlatformError &error) {
        message = error.message();
    }

    QCOMPARE(message,
             u"ファイル \""_s + path + u"\" を作成できません。アクセスが拒否されました。"_s);
    QVERIFY(QFileInfo(path).isDir());
    // The folder must stay empty, so no pending file is left behind by the failed write.
    QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // With nothing remembered and no entries, the writer is just as it was built.
    QCOMPARE(list.encoding(), Remembered());
    QCOMPARE(list.entries(), QStringList());
}

void TestListFile::unreadableList()
{
    // In the child this branch reads the list and reports either its entries joined by | or the
    // error's message; the parent compares that text.
    if (AsNobody::inChild()) {
        const QString path = AsNobody::childFolder() + u"/list"_s;
        try {
            AsNobody::report(ListFile::read(path).entries.join(u'|'));
        } catch (const PlatformError &error) {
            AsNobody::report(error.message());
        }
        return;
    }
    // unavailable gives a reason when the test cannot run as another user, and the test is skipped
    // with that reason.
    if (const QString why = AsNobody::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir tmp;
    QVERIFY2(tmp.isValid(), qPrintable(tmp.errorString()));
    const QString path = tmp.filePath(u"list"_s);
    put(path, "a\r\n");
    // Mode 0600 lets only the owner read the file, while 0755 lets any user enter the folder, so
    // the child reaches the file but cannot open it.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);

    QString log;
    // rerun is given the folder that the child finds through childFolder, and returns what the
    // child reported; log collects the child's output for the failure message.
    const QString outcome = AsNobody::rerun(tmp.path(), &log);

    // A null outcome means nothing was reported.
    QVERIFY2(!outcome.isNull(), qPrintable(log));
    QCOMPARE(outcome, u"ファイル "_s + path + u" は開けません。 アクセスが拒否されました。 "_s);
}

QTEST_MAIN(TestListFile)
#include "tst_listfile.moc"
