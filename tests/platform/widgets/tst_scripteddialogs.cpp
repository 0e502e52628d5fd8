#include "tests/support/ScriptedDialogs.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Kind = ScriptedDialogs::Kind;

using Script = std::function<void(ScriptedDialogs &)>;
// Lets a data column carry a script lambda that drives the scripted dialogs.
Q_DECLARE_METATYPE(Script)

class TestScriptedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrderAndRecordsWhatWasShown();
    void fileDialogsAnswerTheChosenFileOrCancel();
    void failsOnAMismatchedMissingOrLeftOverAnswer_data();
    void failsOnAMismatchedMissingOrLeftOverAnswer();
};

// Queues five answers and uses them in the same order, checking both the returned answers and the
// full record of what each call would have shown.
void TestScriptedDialogs::answersInOrderAndRecordsWhatWasShown()
{
    ScriptedDialogs dialogs;
    QWidget owner;
    // Information and Error expectations carry no answer; those boxes only have OK.
    dialogs
        .expect(Kind::Question, u"同名タイトルが存在します。上書きしますか？"_s, DialogButton::Yes)
        .expect(Kind::Question, u"終了します"_s, DialogButton::Cancel)
        .expect(Kind::SystemBox, u"終了しますか？"_s, DialogButton::No)
        .expect(Kind::Information, u"保存しました"_s)
        .expect(Kind::Error, u"ファイルは開けません"_s);

    // The Warning type and the Confirmation type below are both expected as Kind::Question. The
    // records tell them apart only by caption: 警告 for the warning and 確認 for the confirmation.
    QCOMPARE(dialogs.messageDlg(u"同名タイトルが存在します。上書きしますか？"_s,
                                DialogType::Warning, ButtonSet::YesNo),
             DialogButton::Yes);
    QCOMPARE(dialogs.messageDlg(u"終了します"_s, DialogType::Confirmation, ButtonSet::YesCancel),
             DialogButton::Cancel);
    QCOMPARE(dialogs.messageBox(&owner, u"終了しますか？"_s, SystemButtons::YesNo),
             DialogButton::No);
    dialogs.showMessage(u"保存しました"_s);
    dialogs.showError(u"ファイルは開けません"_s);

    // verify() returns true here because all five expectations were used.
    QVERIFY(dialogs.verify());
    // Shown compares field by field. Only the system box record carries an owner, the widget
    // passed to messageBox.
    const QList<ScriptedDialogs::Shown> expected {
        {Kind::Question,
         u"警告"_s,
         u"同名タイトルが存在します。上書きしますか？"_s,
         {DialogButton::Yes, DialogButton::No}},
        {Kind::Question, u"確認"_s, u"終了します"_s, {DialogButton::Yes, DialogButton::Cancel}},
        {Kind::SystemBox,
         u"確認"_s,
         u"終了しますか？"_s,
         {DialogButton::Yes, DialogButton::No},
         &owner},
        {Kind::Information, u"Pennroy"_s, u"保存しました"_s, {DialogButton::Ok}},
        {Kind::Error, u"Pennroy"_s, u"ファイルは開けません"_s, {DialogButton::Ok}},
    };
    QCOMPARE(dialogs.shown(), expected);
}

// File dialogs answer with the scripted name. A null name scripts a cancel, which yields an empty
// optional.
void TestScriptedDialogs::fileDialogsAnswerTheChosenFileOrCancel()
{
    ScriptedDialogs dialogs;
    dialogs.expectSave(u"out.txt"_s).expectSave(QString()).expectOpen(u"in.rtf"_s);

    QCOMPARE(dialogs.executeSaveDialog(u"メモ"_s), u"out.txt"_s);
    QVERIFY(!dialogs.executeSaveDialog(u"メモ"_s));
    QCOMPARE(dialogs.executeOpenDialog(), u"in.rtf"_s);

    // The text recorded for a file dialog is the initial name passed in; executeOpenDialog() with
    // no argument records a null string.
    QCOMPARE(dialogs.shownTexts(), (QStringList {u"メモ"_s, u"メモ"_s, QString()}));
    QCOMPARE(dialogs.shown().at(0).kind, Kind::SaveDialog);
    QCOMPARE(dialogs.shown().at(2).kind, Kind::OpenDialog);
}

// Each row runs a script that breaks the sequence in one way, with the start of the single failure
// message it must cause.
void TestScriptedDialogs::failsOnAMismatchedMissingOrLeftOverAnswer_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("failure");

    // With nothing queued, a question box still returns Cancel and reports the box it was not told
    // to expect.
    QTest::newRow("box with no answer left") << Script([](ScriptedDialogs &d) {
        QCOMPARE(d.messageDlg(u"終了します"_s, DialogType::Confirmation, ButtonSet::YesCancel),
                 DialogButton::Cancel);
    }) << u"unexpected box: Question \"確認\": \"終了します\" [Yes Cancel]"_s;
    QTest::newRow("box of another kind") << Script([](ScriptedDialogs &d) {
        d.expect(Kind::Error, u"x"_s);
        d.showMessage(u"x"_s);
    }) << u"expected Error \"x\", got Information"_s;
    // A text mismatch returns Cancel, not the scripted Yes, so a wrong box can never take the
    // scripted answer.
    QTest::newRow("box with another text") << Script([](ScriptedDialogs &d) {
        d.expect(Kind::Question, u"削除しますか"_s, DialogButton::Yes);
        QCOMPARE(d.messageDlg(u"削除します"_s, DialogType::Confirmation, ButtonSet::YesNo),
                 DialogButton::Cancel);
    }) << u"expected Question \"削除しますか\", got Question"_s;
    QTest::newRow("file dialog with no answer left is cancelled")
        << Script([](ScriptedDialogs &d) { QVERIFY(!d.executeOpenDialog(u"a"_s)); })
        << u"unexpected box: OpenDialog"_s;
    QTest::newRow("answer left over at verify") << Script([](ScriptedDialogs &d) {
        d.expect(Kind::Information, u"検索終了"_s);
        QVERIFY(!d.verify());
    }) << u"expected boxes were not shown: Information \"検索終了\""_s;
    // Nothing calls verify() here; the left-over expectation is reported when the dialogs object
    // is destroyed.
    QTest::newRow("answer left over when the test ends")
        << Script([](ScriptedDialogs &d) { d.expectSave(u"a.txt"_s); })
        << u"expected boxes were not shown: SaveDialog"_s;
}

void TestScriptedDialogs::failsOnAMismatchedMissingOrLeftOverAnswer()
{
    QFETCH(Script, script);
    QFETCH(QString, failure);

    // The dialogs live in an inner block so that their destructor, which reports left-overs, runs
    // before the failures are counted.
    QStringList failures;
    {
        ScriptedDialogs dialogs;
        // Replaces the default failure reporting with one that collects messages, so a failure
        // becomes data the test can check.
        dialogs.setFailureHandler(
            [&failures](const QString &message) { failures.append(message); });
        script(dialogs);
    }
    QCOMPARE(failures.size(), 1);
    // Compares only the prefix, because messages can go on with details the rows do not spell out.
    QVERIFY2(failures.constFirst().startsWith(failure), qPrintable(failures.constFirst()));
}

QTEST_MAIN(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
