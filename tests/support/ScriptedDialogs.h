#pragma once

#include "platform/widgets/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Dialogs for tests: records every box and file dialog shown and answers each from a queue
// of expectations set up beforehand. A box nobody expected, a box of another kind or text
// than the next expectation, and an expectation left over at the end fail the test.
//
//     ScriptedDialogs dialogs;
//     dialogs.expect(ScriptedDialogs::Kind::Question, u"上書きしますか？"_s, DialogButton::Yes);
//     form.Button7Click();
//     dialogs.verify();
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Information, Question, SystemBox, Error, SaveDialog, OpenDialog };

    // One box as it was shown. For the file dialogs, text is the preset file name.
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
        QList<DialogButton> buttons;
        QWidget *owner = nullptr;

        friend bool operator==(const Shown &, const Shown &) = default;
        // Lets QCOMPARE print a box that differs.
        friend char *toString(const Shown &box);
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // The next box must be of this kind and show exactly this text; it answers the button.
    // Boxes with only OK may leave the answer out.
    ScriptedDialogs &expect(Kind kind, const QString &text, DialogButton answer = DialogButton::Ok);
    // The next box must be the save dialog; it answers the file chosen, or a cancel when
    // the name is null.
    ScriptedDialogs &expectSave(const QString &chosenFile);
    ScriptedDialogs &expectOpen(const QString &chosenFile);

    const QList<Shown> &shown() const { return m_shown; }
    QStringList shownTexts() const;
    int pendingCount() const { return int(m_expected.size()); }

    // Fails the test when an expected box was not shown. True when all were.
    bool verify();

    // Where failures go; the default fails the running test. Tests of this class catch them.
    void setFailureHandler(std::function<void(const QString &)> handler);

    void showMessage(const QString &text) override;
    DialogButton messageDlg(const QString &text, DialogType type, ButtonSet buttons) override;
    DialogButton messageBox(QWidget *owner, const QString &text, SystemButtons buttons) override;
    void showError(const QString &text) override;
    std::optional<QString> executeSaveDialog(const QString &fileName) override;
    std::optional<QString> executeOpenDialog(const QString &fileName = {}) override;

private:
    struct Expected
    {
        Kind kind;
        QString text;
        DialogButton answer = DialogButton::None;
        QString chosenFile;
    };

    // Records the box and takes the next expectation; false (after reporting the failure)
    // when none is left or it is of another kind or text.
    bool take(const Shown &box, Expected &answer);
    std::optional<QString> answerFileDialog(Kind kind, const QString &fileName);
    void fail(const QString &message);

    QList<Expected> m_expected;
    QList<Shown> m_shown;
    std::function<void(const QString &)> m_failureHandler;
    bool m_failed = false;
};

QString kindName(ScriptedDialogs::Kind kind);
QString describe(const ScriptedDialogs::Shown &box);
