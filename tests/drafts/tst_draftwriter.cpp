/*
 * Tests DraftWriter against a claimed DraftFolder in a temporary state home. They cover several
 * things: queued live writes, drops and removals land in the order given, as seen after flush(); a
 * live draft built from a shadow that follows an editor's recorded edits encodes exactly as the
 * editor does; a dropped draft's header carries a preview kind and text chosen by how its body
 * differs from the memo file; write failures are signalled once per run of failures; and a writer
 * on a folder it could not claim leaves the owner's files alone. Results are read back by parsing
 * live.draft directly or through the folder's dropped list.
 */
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

#include <functional>

using namespace Qt::StringLiterals;

// Every slot runs between init and cleanup, so each test opens and claims its own folder under a
// fresh state home.
class TestDraftWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tasksRunInOrder();
    void liveDraftFromTheShadow();
    void previewShowsWhatDiffers_data();
    void previewShowsWhatDiffers();
    void deletedMemoKeptWithItsFirstLine_data();
    void deletedMemoKeptWithItsFirstLine();
    void failureIsToldOnce();
    void unclaimedFolderKeepsNothing();

private:
    // Made in init and destroyed in cleanup, so no test sees drafts another left behind.
    std::unique_ptr<TemporaryStateHome> m_home;
};

namespace {

// The title doubles as the body bytes and the save time is fixed, so drafts can be told apart by
// title alone.
Draft draftNamed(const QString &title)
{
    Draft draft;
    draft.title = title;
    draft.body = title.toUtf8();
    draft.savedAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    return draft;
}

// Reads live.draft from disk rather than through the writer, giving nullopt when no live draft
// exists, so a test sees only what actually reached the file.
std::optional<Draft> liveDraft(const DraftFolder &folder)
{
    const QString path = folder.path() + u"/live.draft"_s;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return DraftFile::parse(FileSystem::readWholeFile(path));
}

// Kept in the order folder.dropped() lists them, which tasksRunInOrder expects to be newest first.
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
    // A home that could not be set up would send every test's files somewhere unknown, so stop
    // here.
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
        // 50 writes per round and 20 rounds: after flush each of the 20 drops must hold write 49
        // of its own round, not a later round's write.
        for (int i = 0; i < 50; ++i)
            writer.writeLiveFromShadow(draftNamed(u"round %1 write %2"_s.arg(round).arg(i)));
        writer.dropLive();
    }
    // "kept" is written live but never dropped, and removeLive takes it away, so it appears
    // nowhere; only the direct drop joins the list, and "last" ends as the live draft.
    writer.writeLiveFromShadow(draftNamed(u"kept"_s));
    writer.drop(draftNamed(u"dropped directly"_s));
    writer.removeLive();
    writer.writeLiveFromShadow(draftNamed(u"last"_s));
    writer.flush();

    // 21 titles, newest first: the direct drop, queued last, then rounds 19 down to 0.
    QStringList expected {u"dropped directly"_s};
    for (int round = 19; round >= 0; --round)
        expected.append(u"round %1 write 49"_s.arg(round));
    QCOMPARE(droppedTitles(folder), expected);
    QCOMPARE(liveDraft(folder)->title, u"last"_s);

    // Removing the newest drop leaves the 20 round drops; removeLive leaves no live file.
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
    // The shadow starts from the same bytes the editor was read from, so the recorder's edits
    // apply to matching content.
    writer.rebaseShadow(memo);

    QTextCursor cursor(editor.get());
    // Positions 0 to 4 in turn, with a paragraph break after every tenth insert; each step's edits
    // reach the shadow before that step's live write, so the last write must reflect all 30.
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
    // The preview written is the editor's first line as it stands after the edits.
    QCOMPARE(live->preview, editor->begin().text());
    QCOMPARE(live->readFrom, u"t"_s);

    // A new memo: the shadow starts empty again.
    writer.rebaseShadow({});
    // After an empty rebase, the body written is what an empty editor with the memo default font
    // encodes.
    writer.writeLiveFromShadow(draftNamed(u"new"_s));
    writer.flush();
    QTextDocument empty;
    empty.setDefaultFont(MemoDocument::defaultCharFormat().font());
    QCOMPARE(liveDraft(folder)->body, RtfWriter::write(&empty));
}

using Edit = std::function<void(QTextCursor &)>;
// QTest data columns can only hold registered types, so Edit and PreviewKind are declared here.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(PreviewKind)

namespace {

// A memo file of three lines, as a memo is saved.
const QByteArray threeLines = "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil Tahoma;}}"
                              "\\pard\\f0\\fs20 one\\par\r\ntwo\\par\r\nthree\\par\r\n}"_ba;

// The cursor on the line's text, the whole line selected.
void selectLine(QTextCursor &cursor, int line)
{
    const QTextBlock block = cursor.document()->findBlockByNumber(line);
    cursor.setPosition(block.position());
    // length() counts the block separator, so one less selects the line's text without its break.
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
}

} // namespace

void TestDraftWriter::previewShowsWhatDiffers_data()
{
    QTest::addColumn<bool>("fromMemoFile");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<PreviewKind>("kind");
    QTest::addColumn<QString>("preview");

    QTest::newRow("a middle line changed") << true << Edit([](QTextCursor &c) {
        selectLine(c, 1);
        c.insertText(u"zwei"_s);
    }) << PreviewKind::ChangedLine << u"zwei"_s;
    QTest::newRow("a word typed into the middle line") << true << Edit([](QTextCursor &c) {
        c.setPosition(c.document()->findBlockByNumber(1).position() + 1);
        c.insertText(u"字"_s);
    }) << PreviewKind::ChangedLine << u"t字wo"_s;
    QTest::newRow("a line appended") << true << Edit([](QTextCursor &c) {
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText(u"four"_s);
    }) << PreviewKind::ChangedLine << u"four"_s;
    QTest::newRow("a line put before the first") << true << Edit([](QTextCursor &c) {
        c.insertText(u"zero"_s);
        c.insertBlock();
    }) << PreviewKind::ChangedLine << u"zero"_s;
    QTest::newRow("an empty line put in") << true << Edit([](QTextCursor &c) {
        c.setPosition(c.document()->findBlockByNumber(1).position());
        c.insertBlock();
    }) << PreviewKind::ChangedLine << QString();
    QTest::newRow("the middle line removed") << true << Edit([](QTextCursor &c) {
        c.setPosition(c.document()->findBlockByNumber(1).position());
        c.setPosition(c.document()->findBlockByNumber(2).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }) << PreviewKind::AfterRemoved << u"three"_s;
    QTest::newRow("the last line removed") << true << Edit([](QTextCursor &c) {
        c.setPosition(c.document()->findBlockByNumber(2).position() - 1);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }) << PreviewKind::AfterRemoved << QString();
    QTest::newRow("only a format changed") << true << Edit([](QTextCursor &c) {
        selectLine(c, 1);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.mergeCharFormat(bold);
    }) << PreviewKind::FormatsOnly << QString();
    // "xy" typed and removed again leaves the text as in the file: Unchanged, with no preview.
    QTest::newRow("typed and taken back") << true << Edit([](QTextCursor &c) {
        c.setPosition(c.document()->findBlockByNumber(1).position() + 1);
        c.insertText(u"xy"_s);
        c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 2);
        c.removeSelectedText();
    }) << PreviewKind::Unchanged << QString();
    // No memo file to differ from: a new memo, a restored draft.
    QTest::newRow("new memo") << false << Edit([](QTextCursor &c) {
        selectLine(c, 1);
        c.insertText(u"zwei"_s);
    }) << PreviewKind::FirstLine
                              << u"one"_s;
}

void TestDraftWriter::previewShowsWhatDiffers()
{
    QFETCH(bool, fromMemoFile);
    QFETCH(Edit, edit);
    QFETCH(PreviewKind, kind);
    QFETCH(QString, preview);

    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    DraftWriter writer(folder);

    // The editor as a load fills it, then the user's edit; the writer's copy follows.
    std::unique_ptr<QTextDocument> editor = std::move(MemoDocument::read(threeLines).document);
    DraftEditRecorder recorder(editor.get());
    if (fromMemoFile) {
        writer.rebaseShadow(threeLines, true);
    } else {
        // Without a memo file the shadow starts empty and takes the whole loaded document as one
        // edit, so it matches the editor before the user's edit is applied.
        writer.rebaseShadow({});
        writer.applyToShadow({recorder.wholeDocument()});
    }
    QTextCursor cursor(editor.get());
    edit(cursor);
    writer.applyToShadow(recorder.takeEdits());
    Draft draft = draftNamed(u"memo"_s);
    draft.readFrom = fromMemoFile ? u"memo"_s : QString();
    writer.writeLiveFromShadow(draft);
    // Dropping turns the live draft into a dropped one, whose header carries the preview kind and
    // text checked below.
    writer.dropLive(DropCause::Switch);
    writer.flush();

    // The list reads it from the header.
    const QList<DroppedDraft> dropped = folder.dropped();
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().draft.previewKind, kind);
    QCOMPARE(dropped.first().draft.preview, preview);
    QCOMPARE(folder.droppedDraft(dropped.first().id).body, RtfWriter::write(editor.get()));
}

void TestDraftWriter::deletedMemoKeptWithItsFirstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("rtf") << threeLines << u"one"_s;
    // Read from its start alone: a first line longer than that start is cut, which the list
    // cuts shorter still.
    const QByteArray longLine(200 * 1024, 'a');
    // 200 KiB of one letter, yet the list shows only 200 characters of it.
    QTest::newRow("rtf of one long line")
        << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Tahoma;}}\\pard\\f0 "_ba + longLine + "\\par\r\n}"_ba
        << QString(200, u'a');
    QTest::newRow("plain text") << "shopping\r\nmilk\r\n"_ba << u"shopping"_s;
    // No bytes at all give an empty first line.
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestDraftWriter::deletedMemoKeptWithItsFirstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, firstLine);

    DraftFolder folder(m_home->programPath());
    QVERIFY(folder.claim());
    DraftWriter writer(folder);
    Draft draft;
    draft.title = u"消したメモ"_s;
    draft.readFrom = draft.title;
    draft.body = bytes;
    draft.cause = DropCause::DeletedMemo;
    // A deleted memo is dropped directly, with no shadow, and its preview is always its first
    // line.
    writer.drop(draft);
    writer.flush();

    const QList<DroppedDraft> dropped = folder.dropped();
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().draft.previewKind, PreviewKind::FirstLine);
    QCOMPARE(dropped.first().draft.preview, firstLine);
    // Kept byte for byte.
    QCOMPARE(folder.droppedDraft(dropped.first().id).body, bytes);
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
        writer.writeLiveFromShadow(draftNamed(u"a"_s));
        writer.flush();
    }
    // Three failures in a row give one signal, carrying a non-empty message.
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());

    // Writes work again, then fail again: told again.
    QVERIFY(QDir(folder.path() + u"/live.draft"_s).removeRecursively());
    writer.writeLiveFromShadow(draftNamed(u"b"_s));
    writer.flush();
    QCOMPARE(liveDraft(folder)->title, u"b"_s);
    // The good file is removed and the directory put back, so the next write fails once more and a
    // second signal is expected.
    QVERIFY(QFile::remove(folder.path() + u"/live.draft"_s));
    QVERIFY(QDir().mkpath(folder.path() + u"/live.draft/x"_s));
    writer.writeLiveFromShadow(draftNamed(u"c"_s));
    writer.flush();
    QCOMPARE(failed.size(), 2);
}

void TestDraftWriter::unclaimedFolderKeepsNothing()
{
    DraftFolder owner(m_home->programPath());
    QVERIFY(owner.claim());
    owner.writeLive(draftNamed(u"owner's"_s));

    DraftFolder second(m_home->programPath());
    // The owner already holds the folder, so this claim fails, and everything the second writer
    // queues must leave the owner's live draft and dropped list as they were.
    QVERIFY(!second.claim());
    DraftWriter writer(second);
    writer.writeLiveFromShadow(draftNamed(u"second's"_s));
    writer.drop(draftNamed(u"second's dropped"_s));
    writer.dropLive();
    writer.flush();
    QCOMPARE(liveDraft(owner)->title, u"owner's"_s);
    QCOMPARE(droppedTitles(owner), QStringList());
}

QTEST_MAIN(TestDraftWriter)
#include "tst_draftwriter.moc"
