#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftKeeper.h"
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/ListBox.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ProgramWindows.h"
#include "tests/ui/main/CommandTexts.h"
#include "ui/drafts/DroppedDraftsWindow.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void openOncePerChoice_data();
    void openOncePerChoice();
    void deletedMemoBroughtBack_data();
    void deletedMemoBroughtBack();
    void hugeLiveDraftAtStart();
    void removeInTheWindow_data();
    void removeInTheWindow();

private:
    std::unique_ptr<QTemporaryDir> m_stateHome;
};

namespace {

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

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The dropped drafts holding exactly these bytes.
qsizetype keptCount(TForm6 *w, const QByteArray &body)
{
    qsizetype count = 0;
    for (const DroppedDraft &dropped : w->drafts()->dropped())
        count += dropped.bodyHash == sha256(body) ? 1 : 0;
    return count;
}

// Dropped drafts made before the program starts, oldest first: their titles, each a memo of
// one line, its title.
void dropBeforeStart(const Program &p, const QStringList &titles)
{
    DraftFolder folder(p.folder.path());
    QVERIFY(folder.claim());
    QDateTime clock = QDateTime::currentDateTimeUtc().addSecs(-600);
    folder.setClock([&clock] { return clock = clock.addSecs(1); });
    for (const QString &title : titles) {
        Draft draft;
        draft.title = title;
        draft.body = "{\\rtf1\\ansi "_ba + title.toUtf8() + " text\\par\r\n}\r\n"_ba;
        draft.savedAt = clock;
        draft.preview = title + u" text"_s;
        draft.cause = DropCause::Switch;
        folder.drop(draft);
    }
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
    QCOMPARE(live.preview, u"body of a typed"_s);
    QCOMPARE(p.folder.read(u"memo/a"_s), QByteArray("body of a"));

    // Undone back to the memo as read: nothing unsaved, no live draft.
    for (int k = 0; k < 6 && w->RichEdit1->document()->isModified(); ++k)
        w->RichEdit1->undo();
    QVERIFY(!w->RichEdit1->document()->isModified());
    QTRY_VERIFY(!QFile::exists(p.livePath()));

    // A save ends the draft of what it saved.
    p.type(u" again"_s);
    QTRY_VERIFY_WITH_TIMEOUT(p.live().has_value(), 5000);
    p.windows.dialogs.expect(Kind::Question, askOverwrite(), DialogButton::Yes)
        .expect(Kind::Information, overwritten());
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
        first.dialogs.expect(Kind::Question, askSave(), DialogButton::Cancel);
        first.main()->close();
        first.dialogs.verify();
        first.main()->drafts()->dropped();
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    }
    QCOMPARE(left.title, u"b"_s);

    // The question names the memo and the time of the draft.
    p.windows.dialogs.expect(Kind::Question,
                             askRestore() + u"\n「b」 今日 "_s
                                 + left.savedAt.toLocalTime().toString(u"HH:mm"_s),
                             answer);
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
        // Live again until saved, and no longer among the dropped changes; the window says
        // it was restored.
        QTRY_VERIFY_WITH_TIMEOUT(p.live().has_value() && p.live()->body == left.body, 5000);
        QCOMPARE(keptCount(w, left.body), 0);
        QVERIFY(w->DraftStatus->isVisible());
        QVERIFY(w->DraftStatus->text().endsWith(u"の変更を復元しました"_s));
    } else {
        QCOMPARE(w->Edit1->text(), u"a"_s);
        QVERIFY(!w->RichEdit1->modified());
        // Kept among the dropped changes, once.
        QCOMPARE(keptCount(w, left.body), 1);
        QVERIFY(!w->DraftStatus->isVisible());
    }
    QCOMPARE(p.folder.read(u"memo/b"_s), QByteArray("body of b"));
}

void TestDrafts::droppedChangesReopen_data()
{
    // How the command that drops the changes is run: boxes scripted first.
    using Drop = std::function<void(Program &)>;
    QTest::addColumn<Drop>("drop");
    // The way out leaves the editor as it was; every other command replaces or empties it.
    QTest::addColumn<bool>("editorKeepsIt");
    // How the entry names the command.
    QTest::addColumn<QString>("cause");
    // The memo file the command deleted, kept too; empty for none.
    QTest::addColumn<QString>("deleted");

    QTest::newRow("new memo, キャンセル") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, askSaveCurrent(), DialogButton::Cancel);
        p.main()->Button5->click();
    }) << false << u"新規作成"_s << QString();
    QTest::newRow("switch, キャンセル") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, askSave(), DialogButton::Cancel);
        p.main()->ListBox1->setItemIndex(1);
        p.main()->ListBox1Click();
    }) << false << u"切り替え"_s << QString();
    QTest::newRow("import") << Drop([](Program &p) {
        p.folder.write(u"other.txt"_s, "imported");
        p.windows.dialogs.expectOpen(p.folder.path() + u"/other.txt"_s);
        p.main()->N33->trigger();
    }) << false << u"読み込み"_s
                            << QString();
    QTest::newRow("delete") << Drop([](Program &p) {
        p.main()->ListBox1->setItemIndex(1);
        p.windows.dialogs.expect(Kind::Question, askDelete(u"b"_s), DialogButton::Yes);
        p.main()->Button4->click();
    }) << false << u"削除"_s << u"b"_s;
    QTest::newRow("export with removal") << Drop([](Program &p) {
        p.main()->ListBox1->setItemIndex(0);
        p.windows.dialogs.expectSave(p.folder.path() + u"/a.txt"_s)
            .expect(Kind::Information, u"書き出し完了"_s)
            .expect(Kind::Question, askRemove(), DialogButton::Yes);
        p.main()->N29->trigger();
    }) << false << u"書き出し"_s << u"a"_s;
    QTest::newRow("終了, キャンセル at the save question") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, u"終了します"_s, DialogButton::Yes)
            .expect(Kind::Question, askSave(), DialogButton::Cancel);
        p.main()->Button3->click();
        // The close that follows the way out keeps nothing a second time.
        p.main()->close();
    }) << true << u"終了"_s << QString();
    QTest::newRow("Ctrl+Q, キャンセル at the save question") << Drop([](Program &p) {
        p.windows.dialogs.expect(Kind::Question, u"終了します"_s, DialogButton::Yes)
            .expect(Kind::Question, askSave(), DialogButton::Cancel);
        p.main()->N6->trigger();
        p.main()->close();
    }) << true << u"終了"_s << QString();
    QTest::newRow("search's load") << Drop([](Program &p) {
        TForm7 *search = p.windows.search();
        search->Edit1->setText(u"body of b"_s);
        search->CheckBox1->setChecked(true);
        search->Button1->click();
    }) << false << u"検索"_s << QString();
}

void TestDrafts::droppedChangesReopen()
{
    QFETCH(std::function<void(Program &)>, drop);
    QFETCH(bool, editorKeepsIt);
    QFETCH(QString, cause);
    QFETCH(QString, deleted);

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

    // One drop, one entry: the changes once, and the memo file a delete removed.
    QCOMPARE(keptCount(w, typed), 1);
    QCOMPARE(w->drafts()->dropped().size(), deleted.isEmpty() ? 1 : 2);

    // 破棄した変更 lists it first, saying what it is; 開く brings it back as an import brings
    // a file.
    w->N36->trigger();
    DroppedDraftsWindow *window = w->DroppedDrafts;
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->List->count(), deleted.isEmpty() ? 1 : 2);
    const QString entry = window->List->item(0)->text();
    const QString time = u"今日 "_s + QTime::currentTime().toString(u"HH:mm"_s).left(3);
    for (const QString &part :
         {u"a、"_s, time, u"、"_s + cause + u"、"_s, u"、変更行 body of a unsaved"_s})
        QVERIFY2(entry.contains(part), qPrintable(entry + u" lacks "_s + part));
    QVERIFY2(entry.contains(u" バイト"_s) || entry.contains(u" KB"_s), qPrintable(entry));
    QVERIFY(window->List->item(0)->isSelected());
    // What 開く replaces is asked about first, and what it drops is kept in turn, unless it
    // is the very changes kept already (after a way out, the editor still holds them).
    const bool unsavedHere = w->RichEdit1->modified();
    if (unsavedHere)
        p.windows.dialogs.expect(Kind::Question, askSave(), DialogButton::Cancel);
    const QByteArray replaced = bodyOf(w);
    const bool keptInTurn = w->RichEdit1->document()->isModified() && !editorKeepsIt;
    const qsizetype droppedBefore = w->drafts()->dropped().size();
    window->OpenButton->click();
    QVERIFY(p.windows.dialogs.verify());
    QCOMPARE(bodyOf(w), typed);
    const QList<DroppedDraft> droppedAfter = w->drafts()->dropped();
    QCOMPARE(droppedAfter.size(), droppedBefore + (keptInTurn ? 1 : 0));
    if (keptInTurn)
        QCOMPARE(w->drafts()->droppedDraft(droppedAfter.first().id).body, replaced);
    QCOMPARE(w->Edit1->text(), u"a"_s);
    QVERIFY(w->RichEdit1->modified());
    // The window has closed; the memo list highlights the opened memo's title, or nothing
    // when it is not listed.
    QVERIFY(!window->isVisible());
    QCOMPARE(w->ListBox1->itemIndex(), w->book().indexOf(u"a"_s));
    QVERIFY(w->DraftStatus->isVisible());
    QVERIFY(w->DraftStatus->text().contains(u"開きました"_s));
    // Reopening writes nothing to the memo folder.
    QCOMPARE(p.folder.memoFiles(), memosAfterDrop);
    QCOMPARE(p.folder.read(u"memo/a"_s), aAfterDrop);
    // Still listed while unsaved; saved, it is no longer lost work.
    QCOMPARE(keptCount(w, typed), 1);
    p.windows.dialogs.expect(Kind::Question, askOverwrite(), DialogButton::Yes)
        .expect(Kind::Information, overwritten());
    w->Button7->click();
    QVERIFY(p.windows.dialogs.verify());
    QCOMPARE(keptCount(w, typed), 0);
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
    // A notification to a screen reader, which announces it as it appears; no box.
    QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(w->DraftsNotice);
    QVERIFY(notice);
    QCOMPARE(notice->role(), QAccessible::Notification);
    QCOMPARE(notice->text(QAccessible::Name), u"変更の控えを保存できません"_s);
    QCOMPARE(p.windows.dialogs.shown().size(), 0);
    p.type(u" typed"_s);
    p.windows.dialogs.expect(Kind::Question, askOverwrite(), DialogButton::Yes)
        .expect(Kind::Information, overwritten());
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

void TestDrafts::openOncePerChoice_data()
{
    using Choose = std::function<void(DroppedDraftsWindow *)>;
    QTest::addColumn<Choose>("choose");

    QTest::newRow("Return in the list") << Choose([](DroppedDraftsWindow *window) {
        window->List->setFocus();
        QTest::keyClick(window->List, Qt::Key_Return);
    });
    QTest::newRow("Return on 開く") << Choose([](DroppedDraftsWindow *window) {
        window->OpenButton->setFocus();
        QTest::keyClick(window->OpenButton, Qt::Key_Return);
    });
    QTest::newRow("double click") << Choose([](DroppedDraftsWindow *window) {
        QListWidget *list = window->List;
        const QPoint at = list->visualItemRect(list->currentItem()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    QTest::newRow("開く clicked") << Choose(
        [](DroppedDraftsWindow *window) { QTest::mouseClick(window->OpenButton, Qt::LeftButton); });
}

void TestDrafts::openOncePerChoice()
{
    QFETCH(std::function<void(DroppedDraftsWindow *)>, choose);

    // Opened twice, the second open would ask about the draft just opened, and its answer
    // would open the next entry: no box may come at all.
    Program p;
    dropBeforeStart(p, {u"older"_s, u"newer"_s});
    p.windows.start();
    TForm6 *w = p.main();
    w->N36->trigger();
    DroppedDraftsWindow *window = w->DroppedDrafts;
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->List->count(), 2);
    QCOMPARE(window->List->currentRow(), 0);

    choose(window);
    QTest::qWait(20);
    QCOMPARE(p.windows.dialogs.shown().size(), 0);
    QCOMPARE(w->Edit1->text(), u"newer"_s);
    QCOMPARE(w->RichEdit1->text(), u"newer text"_s);
    QVERIFY(w->RichEdit1->modified());
    QVERIFY(!window->isVisible());
    // "newer" is no memo of the list: nothing there is highlighted.
    QCOMPARE(w->ListBox1->itemIndex(), -1);
    // Both entries stay until the opened one is saved; opening adds none.
    QCOMPARE(w->drafts()->dropped().size(), 2);
}

void TestDrafts::deletedMemoBroughtBack_data()
{
    QTest::addColumn<bool>("byExport");
    QTest::newRow("メモを削除") << false;
    QTest::newRow("the export's removal") << true;
}

void TestDrafts::deletedMemoBroughtBack()
{
    QFETCH(bool, byExport);

    Program p;
    // Bytes as no save would write them: they must come back as they were on disk.
    const QByteArray onDisk = "first line\r\nsecond \x82\xa0 line\r\n"_ba;
    p.folder.write(u"memo/b"_s, onDisk);
    p.windows.start();
    TForm6 *w = p.main();
    w->ListBox1->setItemIndex(1);
    if (byExport) {
        p.windows.dialogs.expectSave(p.folder.path() + u"/b.txt"_s)
            .expect(Kind::Information, u"書き出し完了"_s)
            .expect(Kind::Question, askRemove(), DialogButton::Yes);
        w->N29->trigger();
    } else {
        p.windows.dialogs.expect(Kind::Question, askDelete(u"b"_s), DialogButton::Yes);
        w->Button4->click();
    }
    QVERIFY(p.windows.dialogs.verify());
    QVERIFY(!p.folder.memoFiles().contains(u"b"_s));

    const QList<DroppedDraft> dropped = w->drafts()->dropped();
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().draft.title, u"b"_s);
    QCOMPARE(dropped.first().draft.cause, DropCause::DeletedMemo);
    QCOMPARE(w->drafts()->droppedDraft(dropped.first().id).body, onDisk);

    w->N36->trigger();
    // Named by the memo's first line.
    QVERIFY2(w->DroppedDrafts->List->item(0)->text().contains(u"削除したメモ、"_s)
                 && w->DroppedDrafts->List->item(0)->text().endsWith(u"、first line"_s),
             qPrintable(w->DroppedDrafts->List->item(0)->text()));
    w->DroppedDrafts->OpenButton->click();
    QVERIFY(p.windows.dialogs.verify());
    QCOMPARE(w->Edit1->text(), u"b"_s);
    QCOMPARE(w->RichEdit1->text(), u"first line\r\nsecond あ line\r\n"_s);
    QVERIFY(w->RichEdit1->modified());
    QCOMPARE(w->ListBox1->itemIndex(), -1);
}

void TestDrafts::hugeLiveDraftAtStart()
{
    // A live draft of 64 GiB (sparse), hostile or broken: said in Japanese in the error box,
    // and the start goes on to the list and the first memo.
    Program p;
    const QString folder = DraftFolder::folderFor(p.folder.path());
    QVERIFY(QDir().mkpath(folder));
    QFile live(folder + u"/live.draft"_s);
    QVERIFY(live.open(QIODevice::WriteOnly));
    if (!live.resize(qint64(64) << 30))
        QSKIP("the file system here has no sparse files");
    live.close();

    p.windows.dialogs.expect(Kind::Error,
                             u"前回保存されなかったメモの変更を読み込めません。"
                             u"ストリームからの読み込みに失敗しました"_s);
    p.windows.start();
    QTRY_COMPARE(p.windows.dialogs.pendingCount(), 0);
    QVERIFY(p.windows.dialogs.verify());
    TForm6 *w = p.main();
    QCOMPARE(w->ListBox1->entries(), (QStringList {u"a"_s, u"b"_s}));
    QCOMPARE(w->Edit1->text(), u"a"_s);
    QCOMPARE(w->RichEdit1->text(), u"body of a"_s);
    QVERIFY(!w->DraftsNotice->isVisible());
}

void TestDrafts::removeInTheWindow_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("byKey"); // Delete in the list rather than the button
    QTest::addColumn<DialogButton>("answer");
    QTest::addColumn<QStringList>("left"); // the entries' titles after, newest first

    QTest::newRow("削除, はい") << false << false << DialogButton::Yes << QStringList {u"one"_s};
    QTest::newRow("削除, いいえ") << false << false << DialogButton::No
                                  << QStringList {u"two"_s, u"one"_s};
    QTest::newRow("Delete, はい") << false << true << DialogButton::Yes << QStringList {u"one"_s};
    QTest::newRow("すべて削除, はい") << true << false << DialogButton::Yes << QStringList {};
    QTest::newRow("すべて削除, いいえ")
        << true << false << DialogButton::No << QStringList {u"two"_s, u"one"_s};
}

void TestDrafts::removeInTheWindow()
{
    QFETCH(bool, all);
    QFETCH(bool, byKey);
    QFETCH(DialogButton, answer);
    QFETCH(QStringList, left);

    Program p;
    dropBeforeStart(p, {u"one"_s, u"two"_s});
    p.windows.start();
    TForm6 *w = p.main();
    w->N36->trigger();
    DroppedDraftsWindow *window = w->DroppedDrafts;
    const QString dropped = DraftFolder::folderFor(p.folder.path()) + u"/dropped/"_s;
    const QString chosen = window->chosenId();
    QVERIFY(QFileInfo::exists(dropped + chosen));

    p.windows.dialogs.expect(
        Kind::Question,
        all ? u"破棄した変更をすべて削除します。元に戻せません。よろしいですか？"_s
            : u"選んだ変更を削除します。元に戻せません。よろしいですか？"_s,
        answer);
    if (byKey) {
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->List->setFocus();
        QTest::keyClick(window->List, Qt::Key_Delete);
    } else {
        (all ? window->RemoveAllButton : window->RemoveButton)->click();
    }
    QVERIFY(p.windows.dialogs.verify());

    QStringList titles;
    for (const DroppedDraft &draft : w->drafts()->dropped())
        titles.append(draft.draft.title);
    QCOMPARE(titles, left);
    // Its file is gone, not only its entry.
    QCOMPARE(QFileInfo::exists(dropped + chosen), answer == DialogButton::No);
    QCOMPARE(window->List->count(), std::max<qsizetype>(left.size(), 1));
    QCOMPARE(window->OpenButton->isEnabled(), !left.isEmpty());
    if (left.isEmpty())
        QCOMPARE(window->List->item(0)->text(), u"破棄した変更はありません"_s);
    else
        QVERIFY(window->List->item(window->List->currentRow())->text().startsWith(left.first()));
}

QTEST_MAIN(TestDrafts)
#include "tst_drafts.moc"
