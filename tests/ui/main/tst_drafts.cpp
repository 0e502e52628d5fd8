#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftKeeper.h"
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/ListBox.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ProgramWindows.h"
#include "ui/drafts/DroppedDraftsWindow.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <functional>

using namespace Qt::StringLiterals;
using Kind = ScriptedDialogs::Kind;

// Drafts of unsaved changes in the real main window: the live draft while changes are
// unsaved, the question after a run that left one, every command that drops changes keeping
// them, and drafts that can't be kept stopping nothing.
class TestDrafts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void liveDraftFollowsUnsavedChanges();
    void leftBehindDraft_data();
    void leftBehindDraft();
    void droppedChangesReopen_data();
    void droppedChangesReopen();
    void stateFolderUnusable();
    void runningProgramsDraftNotOffered();

private:
    std::unique_ptr<QTemporaryDir> m_stateHome;
};

namespace {

const QString askRestore = u"前回保存されなかったメモの変更があります。復元しますか？"_s;
const QString askSave = u"メモが変更されています。保存しますか？"_s;
const QString askOverwrite = u"上書きします。よろしいですか？"_s;
const QString askSaveCurrent = u"メモが変更されています。現在のメモを保存しますか？"_s;

// The memos a and b; a is open at start.
struct Program
{
    ProgramFolder folder;
    ProgramWindows windows {folder};

    Program()
    {
        folder.write(u"list"_s, "a\r\nb\r\n");
        folder.write(u"memo/a"_s, "body of a");
        folder.write(u"memo/b"_s, "body of b");
    }
    TForm6 *main() const { return windows.main(); }
    QString livePath() const { return DraftFolder::folderFor(folder.path()) + u"/live.draft"_s; }
    std::optional<Draft> live() const
    {
        QFile file(livePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return DraftFile::parse(file.readAll());
    }
    // Types at the end of the memo, as the user does.
    void type(const QString &text) const
    {
        main()->RichEdit1->setFocus();
        main()->RichEdit1->moveCursor(QTextCursor::End);
        QTest::keyClicks(main()->RichEdit1, text);
    }
};

// The editor's text with its formats, as a memo file would hold it.
QByteArray bodyOf(const TForm6 *w)
{
    return w->RichEdit1->fileBytes();
}

} // namespace

void TestDrafts::init()
{
    m_stateHome = std::make_unique<QTemporaryDir>();
    qputenv("XDG_STATE_HOME", m_stateHome->path().toUtf8());
}

void TestDrafts::liveDraftFollowsUnsavedChanges()
{
    Program p;
    p.windows.start();
    TForm6 *w = p.main();

    // Nothing unsaved: no draft, however long the wait.
    QTest::qWait(DraftKeeper::delayMs + 300);
    QVERIFY(!QFile::exists(p.livePath()));

    p.type(u" typed"_s);
    QTRY_VERIFY_WITH_TIMEOUT(p.live().has_value(), 5000);
    const Draft live = *p.live();
    QCOMPARE(live.title, u"a"_s);
    QCOMPARE(live.readFrom, u"a"_s);
    QCOMPARE(live.body, bodyOf(w));
    QCOMPARE(live.firstLine, u"body of a typed"_s);
    QCOMPARE(p.folder.read(u"memo/a"_s), QByteArray("body of a"));

    // Undone back to the memo as read: nothing unsaved, no live draft.
    for (int k = 0; k < 6 && w->RichEdit1->document()->isModified(); ++k)
        w->RichEdit1->undo();
    QVERIFY(!w->RichEdit1->document()->isModified());
    QTRY_VERIFY(!QFile::exists(p.livePath()));

    // A save ends the draft of what it saved.
    p.type(u" again"_s);
    QTRY_VERIFY_WITH_TIMEOUT(p.live().has_value(), 5000);
    p.windows.dialogs.expect(Kind::Question, askOverwrite, DialogButton::Yes)
        .expect(Kind::Information, u"上書き保存しました"_s);
    w->Button7->click();
    QVERIFY(p.windows.dialogs.verify());
    w->drafts()->dropped(); // waits for the writer
    QVERIFY(!QFile::exists(p.livePath()));
    QVERIFY(w->drafts()->dropped().isEmpty());
}

void TestDrafts::leftBehindDraft_data()
{
    QTest::addColumn<DialogButton>("answer");
    QTest::newRow("はい: restored, unsaved") << DialogButton::Yes;
    QTest::newRow("いいえ: kept as a dropped draft") << DialogButton::No;
}

void TestDrafts::leftBehindDraft()
{
    QFETCH(DialogButton, answer);

    // A run that died with b changed: its live draft stays behind.
    Program p;
    Draft left;
    {
        ProgramWindows first(p.folder);
        first.start();
        first.main()->ListBox1->setItemIndex(1);
        first.main()->ListBox1Click();
        first.main()->RichEdit1->moveCursor(QTextCursor::End);
        first.main()->RichEdit1->setFocus();
        QTest::keyClicks(first.main()->RichEdit1, u" lost"_s);
        first.main()->RichEdit1->setSelStart(0);
        first.main()->RichEdit1->setSelLength(4);
        first.main()->RichEdit1->setSelectionSize(12);
        QTRY_VERIFY_WITH_TIMEOUT(p.live().has_value() && p.live()->body == bodyOf(first.main()),
                                 5000);
        left = *p.live();
        // As a kill would: the live draft is copied back after the clean end removed it.
        QFile copy(p.livePath());
        const QByteArray bytes = DraftFile::serialize(left);
        first.dialogs.expect(Kind::Question, askSave, DialogButton::Cancel);
        first.main()->close();
        first.dialogs.verify();
        first.main()->drafts()->dropped();
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    }
    QCOMPARE(left.title, u"b"_s);

    p.windows.dialogs.expect(Kind::Question, askRestore, answer);
    p.windows.start();
    QTRY_COMPARE(p.windows.dialogs.pendingCount(), 0);
    QVERIFY(p.windows.dialogs.verify());
    TForm6 *w = p.main();

    if (answer == DialogButton::Yes) {
        QCOMPARE(w->Edit1->text(), u"b"_s);
        QCOMPARE(bodyOf(w), left.body);
        QVERIFY(w->RichEdit1->modified());
        QCOMPARE(w->ListBox1->itemIndex(), 1);
        QCOMPARE(w->book().openMemo().title, u"b"_s);
        // Live again until saved.
        QTRY_VERIFY_WITH_TIMEOUT(p.live().has_value() && p.live()->body == left.body, 5000);
    } else {
        QCOMPARE(w->Edit1->text(), u"a"_s);
        QVERIFY(!w->RichEdit1->modified());
    }
    QCOMPARE(p.folder.read(u"memo/b"_s), QByteArray("body of b"));
    // Either way it is among the dropped drafts.
    bool kept = false;
    for (const DroppedDraft &dropped : w->drafts()->dropped())
        kept = kept || dropped.draft.body == left.body;
    QVERIFY(kept);
}

void TestDrafts::droppedChangesReopen_data()
{
    // How the command that drops the changes is run: boxes scripted first.
    using Drop = std::function<void(Program &)>;
    QTest::addColumn<Drop>("drop");
    // The way out leaves the editor as it was; every other command replaces or empties it.
    QTest::addColumn<bool>("editorKeepsIt");

    QTest::newRow("new memo, キャンセル") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, askSaveCurrent, DialogButton::Cancel);
        p.main()->Button5->click();
    }) << false;
    QTest::newRow("switch, キャンセル") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, askSave, DialogButton::Cancel);
        p.main()->ListBox1->setItemIndex(1);
        p.main()->ListBox1Click();
    }) << false;
    QTest::newRow("import") << Drop([](Program &p) {
        p.folder.write(u"other.txt"_s, "imported");
        p.windows.dialogs.expectOpen(p.folder.path() + u"/other.txt"_s);
        p.main()->N33->trigger();
    }) << false;
    QTest::newRow("delete") << Drop([](Program &p) {
        p.main()->ListBox1->setItemIndex(1);
        p.windows.dialogs.expect(Kind::Question, u"\"b\"を削除します。よろしいですか？"_s,
                                 DialogButton::Yes);
        p.main()->Button4->click();
    }) << false;
    QTest::newRow("export with removal") << Drop([](Program &p) {
        p.main()->ListBox1->setItemIndex(0);
        p.windows.dialogs.expectSave(p.folder.path() + u"/a.txt"_s)
            .expect(Kind::Information, u"書き出し完了"_s)
            .expect(Kind::Question, u"メモリストから削除しますか？"_s, DialogButton::Yes);
        p.main()->N29->trigger();
    }) << false;
    QTest::newRow("終了, キャンセル at the save question") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, u"終了します"_s, DialogButton::Yes)
            .expect(Kind::Question, askSave, DialogButton::Cancel);
        p.main()->Button3->click();
    }) << true;
    QTest::newRow("search's load") << Drop([](Program &p) {
        TForm7 *search = p.windows.search();
        search->Edit1->setText(u"body of b"_s);
        search->CheckBox1->setChecked(true);
        search->Button1->click();
    }) << false;
}

void TestDrafts::droppedChangesReopen()
{
    QFETCH(std::function<void(Program &)>, drop);
    QFETCH(bool, editorKeepsIt);

    Program p;
    p.windows.start();
    TForm6 *w = p.main();
    p.type(u" unsaved"_s);
    w->RichEdit1->setSelStart(0);
    w->RichEdit1->setSelLength(4);
    w->RichEdit1->setSelectionSize(12);
    const QByteArray typed = bodyOf(w);

    drop(p);
    QVERIFY(p.windows.dialogs.verify());
    QCOMPARE(bodyOf(w) == typed, editorKeepsIt);
    const QStringList memosAfterDrop = p.folder.memoFiles();
    const QByteArray aAfterDrop = p.folder.read(u"memo/a"_s);

    // 破棄した変更 lists it first; 開く brings it back as an import brings a file.
    w->N36->trigger();
    DroppedDraftsWindow *window = w->DroppedDrafts;
    QVERIFY(window && window->isVisible());
    QVERIFY(window->List->count() >= 1);
    QVERIFY(window->List->item(0)->text().contains(u"a  body of a unsaved"_s));
    // What 開く replaces is asked about first, and what it drops is kept in turn.
    const bool unsavedHere = w->RichEdit1->modified();
    if (unsavedHere)
        p.windows.dialogs.expect(Kind::Question, askSave, DialogButton::Cancel);
    const QByteArray replaced = bodyOf(w);
    const bool replacedUnsaved = w->RichEdit1->document()->isModified();
    const qsizetype droppedBefore = w->drafts()->dropped().size();
    window->OpenButton->click();
    QVERIFY(p.windows.dialogs.verify());
    QCOMPARE(bodyOf(w), typed);
    const QList<DroppedDraft> droppedAfter = w->drafts()->dropped();
    QCOMPARE(droppedAfter.size(), droppedBefore + (replacedUnsaved ? 1 : 0));
    if (replacedUnsaved)
        QCOMPARE(droppedAfter.first().draft.body, replaced);
    QCOMPARE(w->Edit1->text(), u"a"_s);
    QVERIFY(w->RichEdit1->modified());
    // Reopening writes nothing to the memo folder.
    QCOMPARE(p.folder.memoFiles(), memosAfterDrop);
    QCOMPARE(p.folder.read(u"memo/a"_s), aAfterDrop);
}

void TestDrafts::stateFolderUnusable()
{
    // The state folder is a file: no draft can be kept. Editing and saving go on; the window
    // says so once, without a box.
    QFile blocker(m_stateHome->filePath(u"pennroy"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Program p;
    p.windows.start();
    TForm6 *w = p.main();
    QTRY_VERIFY(w->DraftsNotice->isVisible());
    QCOMPARE(w->DraftsNotice->text(), u"変更の控えを保存できません"_s);
    p.type(u" typed"_s);
    p.windows.dialogs.expect(Kind::Question, askOverwrite, DialogButton::Yes)
        .expect(Kind::Information, u"上書き保存しました"_s);
    w->Button7->click();
    QVERIFY(p.windows.dialogs.verify());
    QVERIFY(p.folder.read(u"memo/a"_s).contains("typed"));
    QVERIFY(w->drafts()->dropped().isEmpty());
}

void TestDrafts::runningProgramsDraftNotOffered()
{
    // Another run holds the drafts of this program folder, with a live draft: a second start
    // (past the single-program guard) neither offers it nor keeps drafts of its own.
    Program p;
    DraftFolder running(p.folder.path());
    QVERIFY(running.claim());
    Draft draft;
    draft.title = u"a"_s;
    draft.body = "{\\rtf1 running}";
    running.writeLive(draft);

    p.windows.start();
    QTest::qWait(50);
    QCOMPARE(p.windows.dialogs.shown().size(), 0);
    QVERIFY(p.main()->DraftsNotice->isVisible());
    QVERIFY(p.live().has_value());
}

QTEST_MAIN(TestDrafts)
#include "tst_drafts.moc"
