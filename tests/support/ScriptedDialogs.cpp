/*
 * Each Dialogs override builds a Shown record and hands it to take, which records it, pops the
 * front expectation and compares the kind and, except for file dialogs, the text. Every failure
 * goes through fail, which sets m_failed and calls the handler; the default handler fails the
 * running test through QTest::qFail. The destructor checks for left-over expectations only when
 * nothing has failed yet.
 */
#include "tests/support/ScriptedDialogs.h"

#include "platform/widgets/DialogTexts.h"

#include <QTest>

namespace {

QString buttonName(DialogButton button)
{
    switch (button) {
    case DialogButton::None:
        return QStringLiteral("None");
    case DialogButton::Yes:
        return QStringLiteral("Yes");
    case DialogButton::No:
        return QStringLiteral("No");
    case DialogButton::Ok:
        return QStringLiteral("Ok");
    case DialogButton::Cancel:
        return QStringLiteral("Cancel");
    }
    // Reached only for a value outside the listed cases, giving an empty name.
    return {};
}

} // namespace

QString kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Information:
        return QStringLiteral("Information");
    case ScriptedDialogs::Kind::Question:
        return QStringLiteral("Question");
    case ScriptedDialogs::Kind::SystemBox:
        return QStringLiteral("SystemBox");
    case ScriptedDialogs::Kind::Error:
        return QStringLiteral("Error");
    case ScriptedDialogs::Kind::SaveDialog:
        return QStringLiteral("SaveDialog");
    case ScriptedDialogs::Kind::OpenDialog:
        return QStringLiteral("OpenDialog");
    }
    return {};
}

QString describe(const ScriptedDialogs::Shown &box)
{
    QStringList buttons;
    for (const DialogButton button : box.buttons)
        buttons.append(buttonName(button));
    // Example: a question "Save?" with Yes and No prints as Question "caption": "Save?" [Yes No].
    return QStringLiteral("%1 \"%2\": \"%3\" [%4]")
        .arg(kindName(box.kind), box.caption, box.text, buttons.join(u' '));
}

char *toString(const ScriptedDialogs::Shown &box)
{
    // QTest::toString returns a new string that the test framework frees after printing it.
    return QTest::toString(describe(box));
}

ScriptedDialogs::ScriptedDialogs()
    : m_failureHandler(
        [](const QString &message) { QTest::qFail(qPrintable(message), __FILE__, __LINE__); })
{
}

ScriptedDialogs::~ScriptedDialogs()
{
    // A test that failed already has said what went wrong; left-over answers are expected.
    if (!m_expected.isEmpty() && !m_failed && !QTest::currentTestFailed())
        verify();
}

ScriptedDialogs &ScriptedDialogs::expect(Kind kind, const QString &text, DialogButton answer)
{
    // chosenFile stays null here; only the file-dialog expectations fill it.
    m_expected.append({kind, text, answer, {}});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectSave(const QString &chosenFile)
{
    // File dialogs are matched by kind only, so the text stays empty and the button is unused.
    m_expected.append({Kind::SaveDialog, {}, DialogButton::None, chosenFile});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectOpen(const QString &chosenFile)
{
    m_expected.append({Kind::OpenDialog, {}, DialogButton::None, chosenFile});
    return *this;
}

QStringList ScriptedDialogs::shownTexts() const
{
    QStringList texts;
    for (const Shown &box : m_shown)
        texts.append(box.text);
    return texts;
}

bool ScriptedDialogs::verify()
{
    if (m_expected.isEmpty())
        return true;
    QStringList left;
    for (const Expected &expected : std::as_const(m_expected))
        left.append(kindName(expected.kind) + QStringLiteral(" \"") + expected.text + u'"');
    // Cleared before failing, so the destructor's own check finds nothing and the same list is not
    // reported twice.
    m_expected.clear();
    fail(QStringLiteral("expected boxes were not shown: ") + left.join(QStringLiteral(", ")));
    return false;
}

void ScriptedDialogs::setFailureHandler(std::function<void(const QString &)> handler)
{
    m_failureHandler = std::move(handler);
}

void ScriptedDialogs::showMessage(const QString &text)
{
    // The answer is thrown away: the box offers only OK, and a mismatch was already reported by
    // take.
    Expected answer;
    take({Kind::Information, DialogTexts::applicationTitle(), text, {DialogButton::Ok}}, answer);
}

DialogButton ScriptedDialogs::messageDlg(const QString &text, DialogType type, ButtonSet buttons)
{
    Expected answer;
    // A box that matched no expectation answers Cancel here, while messageBox below answers None.
    if (!take({Kind::Question, DialogTexts::questionCaption(type), text,
               DialogTexts::buttonsOf(buttons)},
              answer))
        return DialogButton::Cancel;
    return answer.answer;
}

DialogButton ScriptedDialogs::messageBox(QWidget *owner, const QString &text, SystemButtons buttons)
{
    Expected answer;
    if (!take({Kind::SystemBox, DialogTexts::systemBoxCaption(), text,
               DialogTexts::buttonsOf(buttons), owner},
              answer))
        return DialogButton::None;
    return answer.answer;
}

void ScriptedDialogs::showError(const QString &text)
{
    Expected answer;
    take({Kind::Error, DialogTexts::applicationTitle(), text, {DialogButton::Ok}}, answer);
}

std::optional<QString> ScriptedDialogs::executeSaveDialog(const QString &fileName)
{
    return answerFileDialog(Kind::SaveDialog, fileName);
}

std::optional<QString> ScriptedDialogs::executeOpenDialog(const QString &fileName)
{
    return answerFileDialog(Kind::OpenDialog, fileName);
}

std::optional<QString> ScriptedDialogs::answerFileDialog(Kind kind, const QString &fileName)
{
    const QString caption = kind == Kind::SaveDialog ? DialogTexts::saveDialogCaption()
                                                     : DialogTexts::openDialogCaption();
    Expected answer;
    // A null chosenFile, as expectSave or expectOpen with a null name sets it, reads as a cancel;
    // an empty but non-null name is returned as it is.
    if (!take({kind, caption, fileName, {}}, answer) || answer.chosenFile.isNull())
        return std::nullopt;
    return answer.chosenFile;
}

bool ScriptedDialogs::take(const Shown &box, Expected &answer)
{
    // Recorded before any check, so shown() also lists the box that failed.
    m_shown.append(box);
    if (m_expected.isEmpty()) {
        fail(QStringLiteral("unexpected box: ") + describe(box));
        return false;
    }
    // The expectation is used up even when it does not match, so the boxes after a wrong one are
    // checked against the expectations that follow it.
    answer = m_expected.takeFirst();
    const bool fileDialog = box.kind == Kind::SaveDialog || box.kind == Kind::OpenDialog;
    // Example: expect(Question, "A") followed by a question box showing "B" fails, while a save
    // dialog with any preset name matches expectSave.
    if (answer.kind != box.kind || (!fileDialog && answer.text != box.text)) {
        fail(QStringLiteral("expected %1 \"%2\", got %3")
                 .arg(kindName(answer.kind), answer.text, describe(box)));
        return false;
    }
    return true;
}

void ScriptedDialogs::fail(const QString &message)
{
    // Set before the handler runs, so the destructor skips its final check once any failure was
    // reported.
    m_failed = true;
    m_failureHandler(message);
}
