#include "drafts/DraftEditRecorder.h"
#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftWriter.h"
#include "platform/files/FileSystem.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"
#include "tests/drafts/TemporaryStateHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

class TestDraftWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tasksRunInOrder();
    void liveDraftFromTheShadow();
    void failureIsToldOnce();
    void unclaimedFolderKeepsNothing();

private:
    std::unique_ptr<TemporaryStateHome> m_home;
};

namespace {

Draft draftNamed(const QString &title)
{
    Draft draft;
    draft.title = title;
    draft.body = title.toUtf8();
    draft.savedAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    return draft;
}

std::optional<Draft> liveDraft(const DraftFolder &folder)
{
    const QString path = folder.path() + u"/live.draft"_s;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return DraftFile::parse(FileSystem::readWholeFile(path));
}

QStringList droppedTitles(const DraftFolder &folder)
{
    QStringList titles;
    for (const DroppedDraft &dropped : folder.dropped())
        titles.append(dropped.draft.title);
    return titles;
}

} // namespace

void TestDraftWriter::init()
{
    m_home = std::make_unique<TemporaryStateHome>();
    QVERIFY(m_home->isValid());
}

void TestDraftWriter::cleanup()
{
    m_home.reset();
}

void TestDraftWriter::tasksRunInOrder()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    DraftWriter writer(folder);
    // Live writes one after another are coalesced, but never across a drop: each dropped
    // draft is the live draft as it was when its drop was queued.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i)
            writer.writeLive(draftNamed(u"round %1 write %2"_s.arg(round).arg(i)));
        writer.dropLive();
    }
    writer.writeLive(draftNamed(u"kept"_s));
    writer.drop(draftNamed(u"dropped directly"_s));
    writer.removeLive();
    writer.writeLive(draftNamed(u"last"_s));
    writer.flush();

    QStringList expected {u"dropped directly"_s};
    for (int round = 19; round >= 0; --round)
        expected.append(u"round %1 write 49"_s.arg(round));
    QCOMPARE(droppedTitles(folder), expected);
    QCOMPARE(liveDraft(folder)->title, u"last"_s);

    writer.removeDropped(folder.dropped().first().id);
    writer.removeLive();
    writer.flush();
    QCOMPARE(droppedTitles(folder).size(), 20);
    QVERIFY(!liveDraft(folder));
}

void TestDraftWriter::liveDraftFromTheShadow()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    DraftWriter writer(folder);

    const QByteArray memo = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil Tahoma;}}"
                            "\\pard\\f0\\fs20 first line\\par\r\n\\b second\\b0\\par\r\n}"_ba;
    std::unique_ptr<QTextDocument> editor = std::move(MemoDocument::read(memo).document);
    DraftEditRecorder recorder(editor.get());
    writer.rebaseShadow(memo);

    QTextCursor cursor(editor.get());
    for (int i = 0; i < 30; ++i) {
        cursor.setPosition(i % 5);
        cursor.insertText(u"字"_s);
        if (i % 10 == 9)
            cursor.insertBlock();
        writer.applyToShadow(recorder.takeEdits());
        Draft draft;
        draft.title = u"t"_s;
        draft.readFrom = u"t"_s;
        writer.writeLiveFromShadow(draft);
    }
    writer.flush();
    const std::optional<Draft> live = liveDraft(folder);
    QVERIFY(live);
    QCOMPARE(live->body, RtfWriter::write(editor.get()));
    QCOMPARE(live->firstLine, editor->begin().text());
    QCOMPARE(live->readFrom, u"t"_s);

    // A new memo: the shadow starts empty again.
    writer.rebaseShadow({});
    writer.writeLiveFromShadow(draftNamed(u"new"_s));
    writer.flush();
    QTextDocument empty;
    empty.setDefaultFont(MemoDocument::defaultCharFormat().font());
    QCOMPARE(liveDraft(folder)->body, RtfWriter::write(&empty));
}

void TestDraftWriter::failureIsToldOnce()
{
    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    DraftWriter writer(folder);
    QSignalSpy failed(&writer, &DraftWriter::writeFailed);

    // A folder at the live name: every live write fails.
    QVERIFY(QDir().mkpath(folder.path() + u"/live.draft/x"_s));
    for (int i = 0; i < 3; ++i) {
        writer.writeLive(draftNamed(u"a"_s));
        writer.flush();
    }
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());

    // Writes work again, then fail again: told again.
    QVERIFY(QDir(folder.path() + u"/live.draft"_s).removeRecursively());
    writer.writeLive(draftNamed(u"b"_s));
    writer.flush();
    QCOMPARE(liveDraft(folder)->title, u"b"_s);
    QVERIFY(QFile::remove(folder.path() + u"/live.draft"_s));
    QVERIFY(QDir().mkpath(folder.path() + u"/live.draft/x"_s));
    writer.writeLive(draftNamed(u"c"_s));
    writer.flush();
    QCOMPARE(failed.size(), 2);
}

void TestDraftWriter::unclaimedFolderKeepsNothing()
{
    DraftFolder owner(m_home->programPath());
    QVERIFY(owner.claim());
    owner.writeLive(draftNamed(u"owner's"_s));

    DraftFolder second(m_home->programPath());
    QVERIFY(!second.claim());
    DraftWriter writer(second);
    writer.writeLive(draftNamed(u"second's"_s));
    writer.drop(draftNamed(u"second's dropped"_s));
    writer.dropLive();
    writer.flush();
    QCOMPARE(liveDraft(owner)->title, u"owner's"_s);
    QCOMPARE(droppedTitles(owner), QStringList());
}

QTEST_MAIN(TestDraftWriter)
#include "tst_draftwriter.moc"
