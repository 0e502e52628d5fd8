#include "platform/richedit/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// A memo our writer wrote, read by an independent reader (LibreOffice's headless writer):
// it must see the same text and the same character sizes.
class TestRtfOracle : public QObject
{
    Q_OBJECT

private slots:
    void libreOfficeReadsWhatWeWrite();

private:
    QByteArray convert(const QTemporaryDir &dir, const QString &rtfPath, const QString &filter,
                       const QString &suffix);
};

QByteArray TestRtfOracle::convert(const QTemporaryDir &dir, const QString &rtfPath,
                                  const QString &filter, const QString &suffix)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A private profile: no first-start dialogs, no lock shared with another run.
    process.start(
        soffice,
        {u"-env:UserInstallation="_s + QUrl::fromLocalFile(dir.filePath(u"profile"_s)).toString(),
         u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, filter, u"--outdir"_s,
         dir.filePath(u"out"_s), rtfPath});
    if (!process.waitForFinished(240'000)) {
        process.kill();
        process.waitForFinished();
        qWarning("soffice did not finish: %s", process.readAll().constData());
        return {};
    }
    QFile file(dir.filePath(u"out/memo."_s + suffix));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("soffice wrote nothing: %s", process.readAll().constData());
        return {};
    }
    return file.readAll();
}

void TestRtfOracle::libreOfficeReadsWhatWeWrite()
{
    if (QStandardPaths::findExecutable(u"soffice"_s).isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));

    // Sizes no default would give by chance; text with trail bytes \ { }, a surrogate pair,
    // U+301C, a no-break space, a tab, a line break and an empty paragraph.
    const QList<qreal> sizes = {10.5, 17, 23, 8};
    const QStringList texts = {u"日本語のメモ 表示{\\}"_s, u"😀x\u301Cy\u00A0z\tw"_s,
                               u"2行目\u2028ソ能\u2029"_s, u"ｱｲｳ abc"_s};
    QTextDocument document;
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QTextCharFormat format;
        format.setFontFamilies({u"Tahoma"_s});
        format.setFontPointSize(sizes.at(i));
        format.setFontWeight(i % 2 ? QFont::Bold : QFont::Normal);
        cursor.insertText(texts.at(i), format);
    }
    const QString rtfPath = dir.filePath(u"memo.rtf"_s);
    {
        QFile file(rtfPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(RtfWriter::write(&document)) > 0);
    }

    QString seen
        = QString::fromUtf8(convert(dir, rtfPath, u"txt:Text (encoded):UTF8,LF"_s, u"txt"_s));
    if (seen.startsWith(u'\uFEFF'))
        seen.remove(0, 1);
    // LibreOffice ends every paragraph with LF and shows a line break as LF as well.
    QString expected = document.toRawText();
    expected.replace(u'\u2029', u'\n').replace(u'\u2028', u'\n');
    QCOMPARE(seen, expected + u'\n');

    const QString flat = QString::fromUtf8(convert(dir, rtfPath, u"fodt"_s, u"fodt"_s));
    QSet<qreal> found;
    static const QRegularExpression fontSize(uR"(fo:font-size="([0-9.]+)pt")"_s);
    for (const auto &match : fontSize.globalMatch(flat))
        found.insert(match.captured(1).toDouble());
    for (const qreal size : sizes)
        QVERIFY2(found.contains(size), qPrintable(u"size %1 not seen"_s.arg(size)));
}

QTEST_MAIN(TestRtfOracle)
#include "tst_rtforacle.moc"
