// The running window and another program on the same folder (the same folder on another
// machine, kept in step by a synchronising service): what the other program changes shows
// without a command, through the real folder watch.

#include "tests/ui/main/CommandFixture.h"
#include "tests/ui/main/CommandTexts.h"

#include <QDialog>
#include <QLabel>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace CommandFixture;

namespace {

QString deleted(const QString &title)
{
    return u"「"_s + title + u"」は他の場所で削除されたため、一覧から外しました。"_s;
}
QString changed(const QString &title)
{
    return u"「"_s + title
        + u"」は他の場所で変更されました。保存すると、その内容を別のメモとして残します。"_s;
}
QString kept(const QString &title, const QString &copy)
{
    return u"「"_s + title + u"」は他の場所で変更されていました。その内容を「"_s + copy
        + u"」として残しました。"_s;
}

// The notice line's text while it shows; empty while hidden.
QString noticeOf(const TForm6 *form)
{
    return form->FolderNotice->isHidden() ? QString() : form->FolderNotice->text();
}

// What is wrong with the notice line's place: a control it covers, text it can't show.
QString noticeProblems(const TForm6 *form)
{
    const QLabel *notice = form->FolderNotice;
    QStringList problems;
    if (notice->heightForWidth(notice->width()) > notice->height())
        problems.append(u"text cut off"_s);
    for (const QWidget *control :
         form->clientArea()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control != notice && control->isVisibleTo(form)
            && control->geometry().intersects(notice->geometry()))
            problems.append(u"covers "_s + QLatin1StringView(control->metaObject()->className()));
    }
    return problems.join(u", "_s);
}

// Counts the times a widget is shown: a screen reader announces each.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Long enough for the window's watch to have looked at a change and said what it had to.
constexpr int settled = 1500;

using Change = std::function<void(const ProgramFolder &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestFolderWatch : public QObject
{
    Q_OBJECT

private slots:
    void otherProgram_data();
    void otherProgram();
    void changedWhileEditingKeptOnce();
    void sameBytesThereKeepNoCopy();
    void waitsForTheBox();
};

// Memos a, b, c; a open and selected, edited or not. The other program changes the folder.
void TestFolderWatch::otherProgram_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<Change>("change");
    QTest::addColumn<WindowState>("state");
    QTest::addColumn<QString>("notice");

    const QString bodyA = u"body of a"_s;
    const QStringList bc {u"b"_s, u"c"_s};
    const QStringList ac {u"a"_s, u"c"_s};
    QTest::newRow("d added and listed") << false << Change([](const ProgramFolder &folder) {
        folder.replace(u"memo/d"_s, "body of d");
        folder.replace(u"list"_s, "a\r\nb\r\nc\r\nd\r\n");
    }) << WindowState {{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 0, u"a"_s, bodyA, false, false}
                                        << QString();
    QTest::newRow("b deleted, the list not yet in step")
        << false
        << Change([](const ProgramFolder &folder) { QFile::remove(folder.memoFile(u"b"_s)); })
        << WindowState {ac, 0, u"a"_s, bodyA, false, false} << deleted(u"b"_s);
    QTest::newRow("b deleted with its entry") << false << Change([](const ProgramFolder &folder) {
        QFile::remove(folder.memoFile(u"b"_s));
        folder.replace(u"list"_s, "a\r\nc\r\n");
    }) << WindowState {ac, 0, u"a"_s, bodyA, false, false}
                                              << deleted(u"b"_s);
    QTest::newRow("open memo replaced: shown")
        << false
        << Change([](const ProgramFolder &folder) { folder.replace(u"memo/a"_s, "their a"); })
        << WindowState {abc, 0, u"a"_s, u"their a"_s, false, false} << QString();
    QTest::newRow("open memo replaced while edited: said, the edits kept")
        << true
        << Change([](const ProgramFolder &folder) { folder.replace(u"memo/a"_s, "their a"); })
        << WindowState {abc, 0, u"a"_s, editedA, true, false} << changed(u"a"_s);
    // Another editor saving where the file stands changes no folder.
    QTest::newRow("open memo rewritten in place: shown")
        << false
        << Change([](const ProgramFolder &folder) { folder.write(u"memo/a"_s, "their a"); })
        << WindowState {abc, 0, u"a"_s, u"their a"_s, false, false} << QString();
    QTest::newRow("open memo rewritten in place while edited: said, the edits kept")
        << true << Change([](const ProgramFolder &folder) { folder.write(u"memo/a"_s, "their a"); })
        << WindowState {abc, 0, u"a"_s, editedA, true, false} << changed(u"a"_s);
    QTest::newRow("open memo deleted: the editor keeps it")
        << false
        << Change([](const ProgramFolder &folder) { QFile::remove(folder.memoFile(u"a"_s)); })
        << WindowState {bc, -1, u"a"_s, bodyA, false, false} << deleted(u"a"_s);
}

void TestFolderWatch::otherProgram()
{
    QFETCH(bool, edited);
    QFETCH(Change, change);
    QFETCH(WindowState, state);
    QFETCH(QString, notice);

    StartedOnAbc started(edited);
    QVERIFY(started.folder.isValid());
    TForm6 *form = started.form();
    QCOMPARE(form->ListBox1->itemIndex(), 0);

    change(started.folder);

    QTRY_COMPARE(stateOf(form), state);
    QTRY_COMPARE(noticeOf(form), notice);
    if (!notice.isEmpty()) {
        QCOMPARE(noticeProblems(form), QString());
        QCOMPARE(form->FolderNotice->accessibleName(), notice);
    }
    // Nothing is asked, and no box says anything.
    QVERIFY(started.windows.dialogs.shown().isEmpty());
    QVERIFY(started.windows.dialogs.verify());
}

void TestFolderWatch::changedWhileEditingKeptOnce()
{
    // The user edits a while another machine changes it: said once, however often the folder
    // changes after; the save keeps their version once, and the way out's save of the same
    // bytes keeps no second copy.
    StartedOnAbc started(true);
    QVERIFY(started.folder.isValid());
    TForm6 *form = started.form();
    ShowCounter counter(form->FolderNotice);

    started.folder.replace(u"memo/a"_s, "their a");
    QTRY_COMPARE(noticeOf(form), changed(u"a"_s));
    started.folder.replace(u"list"_s, started.folder.read(u"list"_s));
    QTest::qWait(settled);
    QCOMPARE(counter.shows, 1);
    QCOMPARE(form->RichEdit1->text(), editedA);

    const QString copy = u"a ("_s
        + QFileInfo(started.folder.memoFile(u"a"_s))
              .lastModified()
              .toString(u"yyyy-MM-dd HH.mm.ss"_s)
        + u')';
    expect(started.windows.dialogs,
           {warning(askOverwrite(), Yes), info(kept(u"a"_s, copy)), info(overwritten()),
            confirmation(u"終了します"_s, Yes), confirmation(askSave(), Yes)});
    form->Button7->click();
    QCOMPARE(noticeOf(form), QString());
    const QMap<QString, QByteArray> afterSave = snapshot(started.folder.path());
    form->Button3->click();

    QVERIFY(started.windows.dialogs.verify());
    QCOMPARE(started.folder.memoFiles(), (QStringList {u"a"_s, copy, u"b"_s, u"c"_s}));
    QCOMPARE(started.folder.read(u"memo/"_s + copy), QByteArray("their a"));
    QCOMPARE(textOf(started.folder.read(u"memo/a"_s)), editedA);
    QCOMPARE(differences(afterSave, snapshot(started.folder.path())), QString());
}

void TestFolderWatch::sameBytesThereKeepNoCopy()
{
    // The other machine's version is what the user is saving (the same edit made there, or
    // this very save come back): no copy repeats it.
    StartedOnAbc started(true);
    QVERIFY(started.folder.isValid());
    TForm6 *form = started.form();
    started.folder.replace(u"memo/a"_s, form->RichEdit1->fileBytes());
    QTRY_COMPARE(noticeOf(form), changed(u"a"_s));

    expect(started.windows.dialogs, {warning(askOverwrite(), Yes), info(overwritten())});
    form->Button7->click();

    QVERIFY(started.windows.dialogs.verify());
    QCOMPARE(started.folder.memoFiles(), abc);
}

void TestFolderWatch::waitsForTheBox()
{
    // A box is up, its command waiting for the answer: the list changes only once it is gone.
    StartedOnAbc started(false);
    QVERIFY(started.folder.isValid());
    TForm6 *form = started.form();
    QDialog box(form);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &box);

    started.folder.replace(u"memo/d"_s, "body of d");
    started.folder.replace(u"list"_s, "a\r\nb\r\nc\r\nd\r\n");
    QTest::qWait(settled);
    QCOMPARE(form->ListBox1->entries(), abc);

    box.close();
    QTRY_COMPARE(form->ListBox1->entries(), (QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

QTEST_MAIN(TestFolderWatch)
#include "tst_folderwatch.moc"
