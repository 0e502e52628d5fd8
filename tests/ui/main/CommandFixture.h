#pragma once

#include "platform/richedit/DocumentText.h"
#include "platform/richedit/MemoFileFormat.h"
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/ListBox.h"
#include "tests/platform/files/AsNobody.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/ui/main/CommandTexts.h"
#include "ui/main/Unit6.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>
#include <QTextDocument>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

// What the memo command tests share: the boxes as the user sees them, the window's state
// in one comparable value, the memo folder's files, and the real faults.
namespace CommandFixture {

using namespace Qt::StringLiterals;
using Kind = ScriptedDialogs::Kind;

inline const DialogButton Yes = DialogButton::Yes;
inline const DialogButton No = DialogButton::No;
inline const DialogButton Cancel = DialogButton::Cancel;

// The memos a, b and c stand in the folder; a is open at start, and the user appends the
// edits to its body.
inline const QStringList abc {u"a"_s, u"b"_s, u"c"_s};
inline const QString edits = u" edited"_s;
inline const QString editedA = u"body of a edited"_s;

// One box the command shows, with the answer the user gives.
struct Box
{
    ScriptedDialogs::Shown shown;
    DialogButton answer = DialogButton::Ok;
    QString chosenFile;
};

inline Box info(const QString &text)
{
    return {{Kind::Information, u"Pennroy"_s, text, {DialogButton::Ok}}, DialogButton::Ok, {}};
}
inline Box confirmation(const QString &text, DialogButton answer)
{
    return {
        {Kind::Question, u"確認"_s, text, {DialogButton::Yes, DialogButton::Cancel}}, answer, {}};
}
inline Box warning(const QString &text, DialogButton answer)
{
    return {{Kind::Question, u"警告"_s, text, {DialogButton::Yes, DialogButton::No}}, answer, {}};
}
inline Box error(const QString &text)
{
    return {{Kind::Error, u"Pennroy"_s, text, {DialogButton::Ok}}, DialogButton::Ok, {}};
}
// A null chosen file cancels the dialog.
inline Box saveDialog(const QString &proposed, const QString &chosen)
{
    return {{Kind::SaveDialog, u"名前を付けて保存"_s, proposed, {}}, DialogButton::None, chosen};
}
inline Box openDialog(const QString &chosen)
{
    return {{Kind::OpenDialog, u"開く"_s, QString(), {}}, DialogButton::None, chosen};
}

inline void expect(ScriptedDialogs &dialogs, const QList<Box> &boxes)
{
    for (const Box &box : boxes) {
        if (box.shown.kind == Kind::SaveDialog)
            dialogs.expectSave(box.chosenFile);
        else if (box.shown.kind == Kind::OpenDialog)
            dialogs.expectOpen(box.chosenFile);
        else
            dialogs.expect(box.shown.kind, box.shown.text, box.answer);
    }
}

inline QList<ScriptedDialogs::Shown> shownOf(const QList<Box> &boxes)
{
    QList<ScriptedDialogs::Shown> shown;
    for (const Box &box : boxes)
        shown.append(box.shown);
    return shown;
}

// Everything the memo commands change in the window, as one value.
struct WindowState
{
    QStringList entries;
    int itemIndex = -1;
    QString title;
    QString text;
    bool modified = false;
    bool plainText = false;

    friend bool operator==(const WindowState &, const WindowState &) = default;
};

inline QString describe(const WindowState &state)
{
    return u"entries [%1] index %2 title \"%3\" text \"%4\" modified %5 plain %6"_s
        .arg(state.entries.join(u'|'))
        .arg(state.itemIndex)
        .arg(state.title, state.text)
        .arg(state.modified)
        .arg(state.plainText);
}

// Lets QCOMPARE print a state that differs.
inline char *toString(const WindowState &state)
{
    return QTest::toString(describe(state));
}

inline WindowState stateOf(const TForm6 *form)
{
    return {form->ListBox1->entries(),   form->ListBox1->itemIndex(),
            form->Edit1->text(),         form->RichEdit1->text(),
            form->RichEdit1->modified(), form->RichEdit1->plainTextMode()};
}

// The text a memo file or an export holds, read the way the program reads memo files.
inline QString textOf(const QByteArray &bytes)
{
    QTextDocument document;
    MemoFileFormat::load(bytes, &document, QTextCharFormat());
    return DocumentText::withCrLf(&document);
}

inline bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// The list file the program writes for ASCII titles with no remembered encoding.
inline QByteArray listBytes(const QStringList &titles)
{
    QByteArray bytes;
    for (const QString &title : titles)
        bytes += title.toLatin1() + "\r\n";
    return bytes;
}

// A memo folder with plain-text memo files "body of <title>" and the list file naming them.
// The list file has bare LF line breaks, so any rewrite of it shows in its bytes.
inline void putMemos(const ProgramFolder &folder, const QStringList &titles)
{
    QByteArray list;
    for (const QString &title : titles) {
        folder.write(u"memo/"_s + title, "body of " + title.toLatin1());
        list += title.toLatin1() + '\n';
    }
    folder.write(u"list"_s, list);
}

// Rows name places by "<root>" (the program folder) and "<memo>" (the memo folder).
inline QString resolve(QString text, const QString &root)
{
    return text.replace(u"<memo>"_s, root + u"/memo"_s).replace(u"<root>"_s, root);
}
inline QString resolve(const QString &text, const ProgramFolder &folder)
{
    return resolve(text, folder.path());
}
inline QList<Box> resolve(QList<Box> boxes, const QString &root)
{
    for (Box &box : boxes) {
        box.shown.text = resolve(box.shown.text, root);
        if (!box.chosenFile.isNull())
            box.chosenFile = resolve(box.chosenFile, root);
    }
    return boxes;
}
inline QList<Box> resolve(const QList<Box> &boxes, const ProgramFolder &folder)
{
    return resolve(boxes, folder.path());
}

// How the files below root differ from before: changed, gone and new entries, one a line.
inline QString differences(const QMap<QString, QByteArray> &before,
                           const QMap<QString, QByteArray> &after)
{
    QStringList lines;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            lines.append(u"gone: "_s + it.key());
        else if (after.value(it.key()) != it.value())
            lines.append(u"changed: "_s + it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            lines.append(u"new: "_s + it.key());
    }
    return lines.join(u'\n');
}

// In a row's expected list file: the command leaves the list file as it was.
inline QStringList unchangedList()
{
    return {u"<unchanged>"_s};
}

// What is wrong with the files after a command that was to write only the memo file of
// `written` (holding `text`) and the list file with the titles `list`.
inline QString fileProblems(QMap<QString, QByteArray> before, QMap<QString, QByteArray> after,
                            const QString &written, const QString &text, const QStringList &list)
{
    QStringList problems;
    if (!written.isEmpty()) {
        const QString key = u"/memo/"_s + written;
        const QByteArray bytes = after.take(key);
        before.remove(key);
        if (!isRtf(bytes))
            problems.append(u"no memo body in "_s + key + u": "_s + QString::fromUtf8(bytes));
        else if (textOf(bytes) != text)
            problems.append(u"memo text of "_s + key + u": "_s + textOf(bytes));
    }
    if (list != unchangedList()) {
        const QByteArray bytes = after.take(u"/list"_s);
        before.remove(u"/list"_s);
        if (bytes != listBytes(list))
            problems.append(u"list file: "_s + QString::fromUtf8(bytes.toPercentEncoding()));
    }
    if (const QString rest = differences(before, after); !rest.isEmpty())
        problems.append(rest);
    return problems.join(u'\n');
}

// Puts a folder where the memo file of the title would go.
inline bool putFolderAt(const ProgramFolder &folder, const QString &title)
{
    QFile::remove(folder.memoFile(title));
    return QDir().mkpath(folder.memoFile(title));
}

// Every file and folder below root with its bytes, to tell what a command touched.
inline QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        QFile file(path);
        const QString relative = path.mid(root.size());
        if (entries.fileInfo().isDir())
            files.insert(relative, "<folder>");
        else if (file.open(QIODevice::ReadOnly))
            files.insert(relative, file.readAll());
    }
    return files;
}

// The program started on the memos a, b and c, a open; edited: the user has typed the edits
// into a. beforeStart puts what the test wants beside the memos before the window reads the
// folder. Check folder.isValid() first.
class StartedOnAbc
{
public:
    explicit StartedOnAbc(bool edited,
                          const std::function<void(const ProgramFolder &)> &beforeStart = {});

    TForm6 *form() const { return windows.main(); }

    ProgramFolder folder;
    ProgramWindows windows {folder};
};

// The user's press on an entry of the memo list: the switch command runs.
inline void pick(ListBox *list, int row)
{
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(row).center());
}

// The commands as the user starts them. A switch picks pickRow; a deletion deletes the
// selected entry.
enum class Command { StartUp, NewMemo, Switch, Save, Overwrite, Delete, Export, MoveUp, MoveDown };

inline void run(TForm6 *form, Command command, int pickRow = 1)
{
    switch (command) {
    case Command::StartUp:
        break;
    case Command::NewMemo:
        form->Button5->click();
        break;
    case Command::Switch:
        pick(form->ListBox1, pickRow);
        break;
    case Command::Save:
        form->Button1->click();
        break;
    case Command::Overwrite:
        form->Button7->click();
        break;
    case Command::Delete:
        form->Button4->click();
        break;
    case Command::Export:
        form->N29->trigger();
        break;
    case Command::MoveUp:
        form->N31->trigger();
        break;
    case Command::MoveDown:
        form->N32->trigger();
        break;
    }
}

// The user types at the end of the memo.
inline void typeIntoMemo(RichEdit *editor, const QString &text)
{
    editor->moveCursor(QTextCursor::End);
    // Key presses that carry their text: keyClicks() knows only ASCII keys.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
}

inline StartedOnAbc::StartedOnAbc(bool edited,
                                  const std::function<void(const ProgramFolder &)> &beforeStart)
{
    putMemos(folder, abc);
    if (beforeStart)
        beforeStart(folder);
    windows.start();
    if (edited)
        typeIntoMemo(form()->RichEdit1, edits);
}

// A program folder of the user nobody's (its memo folder too), whose list file it may not
// write.
inline bool lockListFileFromNobody(const ProgramFolder &folder)
{
    const auto mode = [](const QString &path, mode_t bits) {
        return ::chmod(QFile::encodeName(path).constData(), bits) == 0;
    };
    bool done = AsNobody::giveFolder(folder.path()) && AsNobody::giveFolder(folder.memoFolder())
        && mode(folder.path(), 0755) && mode(folder.memoFolder(), 0777)
        && mode(folder.listFile(), 0444);
    for (const QString &name : folder.memoFiles())
        done = done && mode(folder.memoFile(name), 0666);
    return done;
}

// The boxes and the window's state after a command, as one line from the child that ran it.
inline QString outcomeOf(const QList<ScriptedDialogs::Shown> &shown, const WindowState &state)
{
    QStringList boxes;
    for (const ScriptedDialogs::Shown &box : shown)
        boxes.append(::describe(box));
    return boxes.join(u" / "_s) + u" => "_s + describe(state);
}

} // namespace CommandFixture

Q_DECLARE_METATYPE(CommandFixture::Box)
Q_DECLARE_METATYPE(CommandFixture::Command)
Q_DECLARE_METATYPE(CommandFixture::WindowState)
Q_DECLARE_METATYPE(DialogButton)
