/*
 * Checks that DraftFile turns a Draft into bytes and back with nothing lost, and that it refuses
 * any bytes it did not write whole. serialize feeds parse in the round trip, truncation, bit flip
 * and foreign-bytes checks; headerEnd and parseHeader are checked on the leading bytes alone, as
 * the list of dropped drafts reads them. The file's layout, as withHeaderChecksum and
 * secondVersionFile build it, is a 16-byte prefix whose last four bytes hold the header's length,
 * then length-prefixed fields, a SHA-256 of the prefix and fields, then the body. FileStamp's own
 * bytes are checked as they pass inside a draft.
 */
#include "drafts/DraftFile.h"

#include <QCryptographicHash>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Draft)

class TestDraftFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void everyTruncationIsRefused();
    void everyFlippedBitIsRefused();
    void foreignBytes_data();
    void foreignBytes();
    void stampBytes_data();
    void stampBytes();
    void headerAlone();
    void secondVersionStillRead();
};

namespace {

Draft smallDraft()
{
    Draft draft;
    draft.title = u"買い物"_s;
    // An RTF body with CRLF line ends and escaped bytes, so the round trip must keep bytes exactly
    // and not as text.
    draft.body = "{\\rtf1\\ansi \\'94\\'83 milk\\par\r\n}\r\n"_ba;
    draft.readFrom = u"買い物"_s;
    draft.readStamp = FileStamp::of("{\\rtf1 old}"_ba);
    // The 250 milliseconds check that the saved time keeps sub-second precision, not just whole
    // seconds.
    draft.savedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    draft.preview = u"牛乳 milk"_s;
    return draft;
}

// The header's checksum made good again after a change before it.
QByteArray withHeaderChecksum(QByteArray bytes)
{
    // The header's length sits big-endian in bytes 12 to 15 and does not count the 16-byte prefix.
    const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + 12);
    const QByteArray header = bytes.first(16 + length);
    // The 32 bytes right after the header are its SHA-256, so only the change under test is left
    // for parse to refuse.
    bytes.replace(16 + length, 32, QCryptographicHash::hash(header, QCryptographicHash::Sha256));
    return bytes;
}

} // namespace

void TestDraftFile::roundTrip_data()
{
    QTest::addColumn<Draft>("draft");

    QTest::newRow("a memo read from a file") << smallDraft();
    Draft fresh = smallDraft();
    fresh.readFrom.clear();
    fresh.readStamp = FileStamp();
    QTest::newRow("a new memo") << fresh;
    QTest::newRow("all empty") << Draft();
    Draft binary = smallDraft();
    // Bytes that would end a field in a format without lengths.
    binary.body = QByteArray("\0\r\n\xff\x00}", 6).repeated(1000);
    // A NUL and a newline inside the title, which only length-prefixed fields carry intact.
    binary.title = u"a\u0000b\nc"_s;
    QTest::newRow("NULs, line ends, long body") << binary;
    Draft deleted = smallDraft();
    deleted.cause = DropCause::DeletedMemo;
    QTest::newRow("a deleted memo") << deleted;
    Draft changed = smallDraft();
    changed.previewKind = PreviewKind::ChangedLine;
    changed.cause = DropCause::Switch;
    QTest::newRow("a changed line") << changed;
    Draft formats = smallDraft();
    formats.preview.clear();
    formats.previewKind = PreviewKind::FormatsOnly;
    QTest::newRow("formats only") << formats;
}

void TestDraftFile::roundTrip()
{
    QFETCH(Draft, draft);
    const std::optional<Draft> parsed = DraftFile::parse(DraftFile::serialize(draft));
    QVERIFY(parsed);
    QCOMPARE(parsed->title, draft.title);
    QCOMPARE(parsed->body, draft.body);
    QCOMPARE(parsed->readFrom, draft.readFrom);
    QVERIFY(parsed->readStamp == draft.readStamp);
    QCOMPARE(parsed->savedAt, draft.savedAt);
    QCOMPARE(parsed->preview, draft.preview);
    QCOMPARE(parsed->previewKind, draft.previewKind);
    QCOMPARE(parsed->cause, draft.cause);
}

void TestDraftFile::everyTruncationIsRefused()
{
    const QByteArray bytes = DraftFile::serialize(smallDraft());
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        // Every proper prefix, including the empty one, must be refused; the full length is left
        // out of the loop.
        if (DraftFile::parse(QByteArrayView(bytes).first(length)))
            QFAIL(qPrintable(
                u"a draft cut to %1 of %2 bytes was read"_s.arg(length).arg(bytes.size())));
    }
}

void TestDraftFile::everyFlippedBitIsRefused()
{
    const QByteArray bytes = DraftFile::serialize(smallDraft());
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray damaged = bytes;
            // Each of the 8 bits of every byte is flipped alone, body included, so the body must
            // be covered by a check as well as the header.
            damaged[at] = char(damaged[at] ^ (1 << bit));
            if (DraftFile::parse(damaged))
                QFAIL(qPrintable(u"bit %1 of byte %2 flipped was read"_s.arg(bit).arg(at)));
        }
    }
}

void TestDraftFile::foreignBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = DraftFile::serialize(smallDraft());
    // Dereferenced without a check, since a freshly serialized draft is expected to have a
    // readable header.
    const qsizetype headerEnd = *DraftFile::headerEnd(good);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a memo file") << "{\\rtf1\\ansi hello\\par\r\n}\r\n"_ba;
    QByteArray magic = good;
    magic[0] = 'Q';
    QTest::newRow("another magic, checksum made good") << withHeaderChecksum(magic);
    QByteArray version = good;
    // Byte 11 is the version's low byte, and the checksum is remade so that only the version
    // itself can cause the refusal.
    version[11] = 4;
    QTest::newRow("a later version, checksum made good") << withHeaderChecksum(version);
    QTest::newRow("bytes after the body") << good + "x"_ba;
    QByteArray longer = good;
    // The header's length grows by one while its checksum is left as it was, so the checksum is
    // looked for one byte late.
    longer[15] = char(longer[15] + 1);
    QTest::newRow("a header running into the body") << longer;
    // The header and its checksum with no body, which contradicts the body size the header
    // records.
    QTest::newRow("the header alone") << good.first(headerEnd);
    // A second copy appended is extra bytes after the body, refused like the single trailing byte
    // above.
    QTest::newRow("the file twice") << good + good;
}

void TestDraftFile::foreignBytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!DraftFile::parse(bytes));
}

void TestDraftFile::stampBytes_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<bool>("isFile");

    QTest::newRow("no file") << QByteArray() << false;
    // Empty bytes in both rows: a stamp of no file and a stamp of an empty file must each come
    // back equal to itself.
    QTest::newRow("an empty file") << QByteArray() << true;
    // 16 bytes repeated 20000 times, 320000 bytes in all.
    QTest::newRow("a file of several blocks")
        << QByteArray("0123456789abcdef").repeated(20000) << true;
}

void TestDraftFile::stampBytes()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(bool, isFile);
    const FileStamp stamp = isFile ? FileStamp::of(fileBytes) : FileStamp();
    const std::optional<FileStamp> back = FileStamp::fromBytes(stamp.toBytes());
    QVERIFY(back);
    QVERIFY(*back == stamp);
    // A stamp of other bytes must stay different through its bytes.
    const std::optional<FileStamp> other
        = FileStamp::fromBytes(FileStamp::of(fileBytes + 'x').toBytes());
    QVERIFY(other);
    QVERIFY(!(*other == stamp));
    // One byte short of a stamp's bytes is refused, so the stamp has a fixed or self-described
    // length.
    QVERIFY(!FileStamp::fromBytes(stamp.toBytes().chopped(1)));
}

void TestDraftFile::headerAlone()
{
    // What the list shows, from the header's bytes alone, however long the body.
    Draft draft = smallDraft();
    draft.body = QByteArray(1 << 20, 'b');
    draft.cause = DropCause::Switch;
    const QByteArray bytes = DraftFile::serialize(draft);
    // The first prefixSize bytes are enough to find where the header ends, so a lister reads no
    // further than that.
    const std::optional<qsizetype> end = DraftFile::headerEnd(bytes.first(DraftFile::prefixSize));
    QVERIFY(end);
    // With a 1048576-byte body the header still ends within 1024 bytes, so the body's size does
    // not reach it.
    QVERIFY(*end < 1024);
    const std::optional<DroppedDraft> header = DraftFile::parseHeader(bytes.first(*end));
    QVERIFY(header);
    Draft expected = draft;
    // parseHeader gives back the draft without its body, along with the body's size and hash.
    expected.body.clear();
    QCOMPARE(header->draft, expected);
    QCOMPARE(header->bodySize, draft.body.size());
    QCOMPARE(header->bodyHash, QCryptographicHash::hash(draft.body, QCryptographicHash::Sha256));
    // A header cut short or damaged is no header.
    for (qsizetype length = 0; length < *end; ++length) {
        if (DraftFile::parseHeader(bytes.first(length)))
            QFAIL(qPrintable(u"a header cut to %1 bytes was read"_s.arg(length)));
    }
    QByteArray damaged = bytes.first(*end);
    damaged[20] = char(damaged[20] ^ 1);
    QVERIFY(!DraftFile::parseHeader(damaged));
}

namespace {

// A draft file as the second version wrote it: the header without the preview's kind.
QByteArray secondVersionFile(const Draft &draft)
{
    // Version 2 in byte 11; the length in bytes 12 to 15 stays zero until it is filled in below.
    QByteArray header("PNRYDRFT\0\0\0\2\0\0\0\0", 16);
    auto field = [&header](const QByteArray &bytes) {
        char length[4];
        qToBigEndian(quint32(bytes.size()), length);
        header.append(length, 4);
        header.append(bytes);
    };
    QByteArray time(8, '\0');
    qToBigEndian(qint64(draft.savedAt.toMSecsSinceEpoch()), time.data());
    QByteArray size(8, '\0');
    qToBigEndian(qint64(draft.body.size()), size.data());
    field(draft.title.toUtf8());
    field(draft.readFrom.toUtf8());
    field(draft.readStamp.toBytes());
    field(time);
    field(draft.preview.toUtf8());
    // The cause is stored as a single byte holding its enum value.
    field(QByteArray(1, char(draft.cause)));
    field(size);
    field(QCryptographicHash::hash(draft.body, QCryptographicHash::Sha256));
    // The length leaves out the 16-byte prefix, as withHeaderChecksum reads it.
    qToBigEndian(quint32(header.size() - 16), header.data() + 12);
    // The checksum covers the prefix and all of the fields, and the body follows it raw.
    return header + QCryptographicHash::hash(header, QCryptographicHash::Sha256) + draft.body;
}

} // namespace

void TestDraftFile::secondVersionStillRead()
{
    // Drafts the previous run wrote: their line is the first line.
    Draft draft = smallDraft();
    draft.cause = DropCause::Exit;
    const QByteArray bytes = secondVersionFile(draft);
    const std::optional<Draft> parsed = DraftFile::parse(bytes);
    QVERIFY(parsed);
    QCOMPARE(*parsed, draft);
    const std::optional<qsizetype> end = DraftFile::headerEnd(bytes);
    QVERIFY(end);
    const std::optional<DroppedDraft> listed = DraftFile::parseHeader(bytes.first(*end));
    QVERIFY(listed);
    QCOMPARE(listed->draft.preview, draft.preview);
    // A file with no preview kind field is read with FirstLine as its kind.
    QCOMPARE(listed->draft.previewKind, PreviewKind::FirstLine);
    QCOMPARE(listed->draft.cause, DropCause::Exit);
    QCOMPARE(listed->bodySize, draft.body.size());
}

QTEST_GUILESS_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
