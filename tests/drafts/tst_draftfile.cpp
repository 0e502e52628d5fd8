#include "drafts/DraftFile.h"

#include <QCryptographicHash>
#include <QTest>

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
};

namespace {

Draft smallDraft()
{
    Draft draft;
    draft.title = u"買い物"_s;
    draft.body = "{\\rtf1\\ansi \\'94\\'83 milk\\par\r\n}\r\n"_ba;
    draft.readFrom = u"買い物"_s;
    draft.readStamp = FileStamp::of("{\\rtf1 old}"_ba);
    draft.savedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    draft.firstLine = u"牛乳 milk"_s;
    return draft;
}

QByteArray withChecksum(QByteArray content)
{
    return content + QCryptographicHash::hash(content, QCryptographicHash::Sha256);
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
    binary.title = u"a\u0000b\nc"_s;
    QTest::newRow("NULs, line ends, long body") << binary;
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
    QCOMPARE(parsed->firstLine, draft.firstLine);
}

void TestDraftFile::everyTruncationIsRefused()
{
    const QByteArray bytes = DraftFile::serialize(smallDraft());
    for (qsizetype length = 0; length < bytes.size(); ++length) {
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
    const QByteArray content = good.chopped(32);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a memo file") << "{\\rtf1\\ansi hello\\par\r\n}\r\n"_ba;
    QByteArray magic = content;
    magic[0] = 'Q';
    QTest::newRow("another magic, checksum made good") << withChecksum(magic);
    QByteArray version = content;
    version[11] = 2;
    QTest::newRow("a later version, checksum made good") << withChecksum(version);
    QTest::newRow("bytes after the checksum") << good + "x"_ba;
    QTest::newRow("a field running past the end, checksum made good")
        << withChecksum(content.chopped(1));
    QTest::newRow("bytes after the last field, checksum made good")
        << withChecksum(content + "x"_ba);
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
    QTest::newRow("an empty file") << QByteArray() << true;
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
    QVERIFY(!FileStamp::fromBytes(stamp.toBytes().chopped(1)));
}

QTEST_GUILESS_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
