/*
 * Drives the program's main and search windows through randomly chosen writing commands in an
 * endless loop. Before triggering each command it journals the file changes that command should
 * make, and afterwards it verifies them. run() first accounts for what a previous kill left
 * behind, then builds the windows, marks the journal ready and loops. Each command picks a title
 * or entry, types a body, scripts the dialog answers in the order the program asks, computes the
 * before/after fingerprints, and hands them to runCommand. m_editorNew decides which commands may
 * run. Any mismatch ends the process through fail().
 */
#include "tests/stress/KillChild.h"

#include "platform/richedit/MemoFileFormat.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/ListBox.h"
#include "store/ListFile.h"
#include "tests/stress/FolderState.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Kind = ScriptedDialogs::Kind;

namespace {

// Few enough titles that every one of them shows in the memo list without scrolling, and
// that saves, deletes and exports keep meeting the same files again.
const QStringList titlePool = {u"memo1"_s, u"memo2"_s,        u"memo3"_s,    u"memo4"_s,
                               u"memo5"_s, u"日本語のメモ"_s, u"週報.txt"_s, u"ＡＢＣ全角"_s};
// Two export names, chosen with bounded(2) so that exports keep overwriting the same files.
const QStringList exportNames = {u"書き出し.txt"_s, u"export.txt"_s};

} // namespace

// The seed fixes the sequence of commands, titles and bodies, so a failing run can be replayed.
KillChild::KillChild(const QString &root, WriteJournal &journal, quint32 seed)
    : m_root(root)
    , m_journal(journal)
    , m_random(seed)
{
}

void KillChild::run()
{
    ScriptedDialogs dialogs;
    // A scripted dialog that differs from what was expected goes into the journal as a failure and
    // ends the process.
    dialogs.setFailureHandler([this](const QString &message) { fail(message); });
    m_dialogs = &dialogs;
    // A kill inside a delete, between the memo file's removal and the list's write, leaves
    // a list that still names the memo: the start-up load then says it can't open it.
    const QStringList listed = ListFile::read(m_root + u"/prog/list"_s).entries;
    // If the list's first entry has no memo file, start-up shows an error box. The box is expected
    // here so the scripted dialogs accept it.
    if (!listed.isEmpty() && !hasMemoFile(listed.constFirst())) {
        dialogs.expect(Kind::Error,
                       u"ファイル "_s + m_root + u'/' + memoFile(listed.constFirst())
                           + u" は開けません。 指定されたファイルが見つかりません。 "_s);
    }

    // Memo files the list does not name (a kill after a memo's write, before the list's) are
    // listed at the start, and the list file written.
    const QStringList started = withUnlistedFiles(listed, {});
    // started differs from listed only when unlisted memo files exist. That start-up list write is
    // journaled before the main window is built and ended after it, because building the window is
    // what performs the write.
    if (started != listed) {
        m_journal.begin(
            u"start-up"_s,
            {change(u"prog/list"_s,
                    ListFile::serialize(started, ListFile::read(m_root + u"/prog/list"_s).encoding)
                        .bytes)});
    }
    TForm6 main(dialogs, m_root + u"/prog/pennroy"_s);
    Form6 = &main;
    m_main = &main;
    if (started != listed)
        m_journal.end();
    // An editor that read no memo file holds a new memo.
    m_editorNew = started.isEmpty() || !hasMemoFile(started.constFirst());
    TForm7 search(dialogs);
    Form7 = &search;
    main.show();
    QCoreApplication::processEvents();
    // The killer starts its random delay once it sees this record, so the record is written only
    // after the windows are shown and pending events have run.
    m_journal.ready();

    // saveNew, switchWithSave and moveEntry each fill two of the 13 equally likely slots, which
    // doubles their share. A command that finds nothing fitting returns false, and the loop simply
    // draws again.
    const QList<bool (KillChild::*)()> commands
        = {&KillChild::saveNew,        &KillChild::saveOverwrite,  &KillChild::overwrite,
           &KillChild::switchWithSave, &KillChild::switchWithSave, &KillChild::newMemoWithSave,
           &KillChild::deleteMemo,     &KillChild::exportMemo,     &KillChild::exitWithYes,
           &KillChild::closeWithYes,   &KillChild::saveNew,        &KillChild::moveEntry,
           &KillChild::moveEntry};
    for (;;) {
        (this->*commands.at(m_random.bounded(int(commands.size()))))();
        QCoreApplication::processEvents();
    }
}

// The failure is journaled before anything else. _exit(3) skips destructors and Qt shutdown, so
// nothing more gets written after the failure.
void KillChild::fail(const QString &message)
{
    m_journal.failure(message);
    ::_exit(3);
}

QString KillChild::memoFile(const QString &title) const
{
    return u"prog/memo/"_s + title;
}

WriteJournal::Change KillChild::change(const QString &file, const QByteArray &after) const
{
    // before is read from disk at this moment. A null after means the command removes the file, so
    // it maps to absent().
    return {file, FolderState::fingerprintOf(m_root + u'/' + file),
            after.isNull() ? FolderState::absent() : FolderState::fingerprint(after)};
}

WriteJournal::Change KillChild::memoChange(const QString &title, const QByteArray &after) const
{
    return change(memoFile(title), after);
}

// The list file as it must read once the command has written it: these entries and the memo
// files the list takes in, in the encoding the list remembers.
WriteJournal::Change KillChild::listChange(const QStringList &entries, const QString &written,
                                           const QString &deleted) const
{
    return change(u"prog/list"_s,
                  ListFile::serialize(withUnlistedFiles(entries, written, deleted),
                                      m_main->book().listFile().encoding())
                      .bytes);
}

// Appends the pool titles that have a memo file but no entry, leaving out written and deleted.
// They go oldest first, with ties broken by title. written is appended last unless the list
// already holds it. Example: entries [memo1], memo3 modified at 100, memo2 at 200, written memo4,
// result [memo1, memo3, memo2, memo4]. Only titlePool is searched.
QStringList KillChild::withUnlistedFiles(const QStringList &entries, const QString &written,
                                         const QString &deleted) const
{
    struct Found
    {
        QString title;
        qint64 modified;
    };
    QList<Found> found;
    for (const QString &title : titlePool) {
        if (title != written && title != deleted && !entries.contains(title) && hasMemoFile(title))
            found.append(
                {title,
                 QFileInfo(m_root + u'/' + memoFile(title)).lastModified().toMSecsSinceEpoch()});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.modified != b.modified ? a.modified < b.modified : a.title < b.title;
    });
    QStringList list = entries;
    for (const Found &file : found)
        list.append(file.title);
    if (!written.isEmpty() && !list.contains(written))
        list.append(written);
    return list;
}

QString KillChild::randomBody()
{
    static const QStringList pieces
        = {u"memo text "_s, u"日本語の本文、"_s, u"\n"_s,    u"１２３ "_s,
           u"\t"_s,         u"{braces} \\ "_s,   u"ｶﾀｶﾅ "_s, u"∀ü€ "_s};
    // Mostly small memos, and now and then one of a few hundred KB of RTF, whose write
    // lasts long enough for a kill to land in it.
    const int roll = m_random.bounded(10);
    // A roll of 0–3 gives under 300 characters (40%), 4–6 gives 300–7999 (30%), and 7–9 gives
    // 20000–69999 (30%). The loop stops at the first piece that reaches the length, so a body can
    // overshoot by up to one piece.
    const int length = roll < 4 ? m_random.bounded(300)
        : roll < 7              ? m_random.bounded(300, 8000)
                                : m_random.bounded(20000, 70000);
    QString body;
    while (body.size() < length)
        body += pieces.at(m_random.bounded(int(pieces.size())));
    return body;
}

// Replaces the body and types one more character, so that the editor holds a user's edit.
void KillChild::typeBody()
{
    RichEdit *editor = m_main->RichEdit1;
    editor->setPlainText(randomBody());
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"。"_s);
    if (m_random.bounded(5) == 0)
        m_main->N12pt1Click();
    // The appended character goes in through a cursor; if the editor still reports no
    // modification, the command's expectations would be wrong, so the run fails here.
    if (!editor->modified())
        fail(u"an edit left the editor unmodified"_s);
}

// A title of the pool that is (not) listed and whose memo file does (not) exist; null when
// there is none.
QString KillChild::pickTitle(bool listed, bool withFile)
{
    QStringList fitting;
    // The entries are taken from the window once, but the file test is made against the disk for
    // each title, so a listed entry whose file a kill removed is told apart.
    const QStringList entries = m_main->ListBox1->entries();
    for (const QString &title : titlePool) {
        const bool hasFile = hasMemoFile(title);
        if (entries.contains(title) == listed && hasFile == withFile)
            fitting.append(title);
    }
    return fitting.isEmpty() ? QString() : fitting.at(m_random.bounded(int(fitting.size())));
}

bool KillChild::hasMemoFile(const QString &title) const
{
    // Any fingerprint other than absent() counts as a file, so an unreadable file still counts as
    // present.
    return FolderState::fingerprintOf(m_root + u'/' + memoFile(title)) != FolderState::absent();
}

// An entry whose memo file exists (a kill inside a delete may have left one without); -1
// when there is none.
int KillChild::pickEntryWithFile()
{
    QList<int> withFile;
    for (int row = 0; row < m_main->ListBox1->count(); ++row) {
        // The list entry is checked on disk, since an entry can outlive its memo file.
        if (hasMemoFile(m_main->ListBox1->entry(row)))
            withFile.append(row);
    }
    return withFile.isEmpty() ? -1 : withFile.at(m_random.bounded(int(withFile.size())));
}

void KillChild::runCommand(const QString &name, const QList<WriteJournal::Change> &changes,
                           const std::function<void()> &trigger)
{
    // begin() syncs the announcement before trigger() writes anything, so a kill during the write
    // still finds it. end() comes only after every announced file is found as expected, so an E
    // record means the command was verified.
    m_journal.begin(name, changes);
    trigger();
    // A nonzero pendingCount means some scripted box was never shown.
    if (m_dialogs->pendingCount() != 0)
        fail(name + u": a box it should have shown did not appear"_s);
    for (const WriteJournal::Change &change : changes) {
        if (FolderState::fingerprintOf(m_root + u'/' + change.file) != change.after)
            fail(name + u": "_s + change.file + u" does not hold what was announced"_s);
    }
    m_journal.end();
}

bool KillChild::saveNew()
{
    // The title must be neither listed nor on disk, so the save adds a new last entry, and the
    // check below expects that row to be selected.
    const QString title = pickTitle(false, false);
    if (title.isNull())
        return false;
    m_main->Edit1->setText(title);
    typeBody();
    const QStringList entries = m_main->ListBox1->entries() << title;
    m_dialogs->expect(Kind::Information, u"「"_s + title + u"」として保存します"_s);
    // The expected memo bytes come from RtfWriter::write on the editor's document before the
    // click. The program's save must produce exactly these bytes.
    runCommand(
        u"save new"_s,
        {memoChange(title, RtfWriter::write(m_main->RichEdit1->document())), listChange(entries)},
        [this] { m_main->Button1->click(); });
    if (m_main->ListBox1->itemIndex() != entries.size() - 1)
        fail(u"save new: the new entry is not selected"_s);
    m_editorNew = false;
    return true;
}

bool KillChild::saveOverwrite()
{
    const QString title = pickTitle(true, true);
    // Skipped when the editor holds a new memo (see m_editorNew). The Information box comes before
    // the overwrite question, which is answered Yes. The list is rewritten with the same entries
    // plus any unlisted files.
    if (title.isNull() || m_editorNew)
        return false;
    m_main->Edit1->setText(title);
    typeBody();
    m_dialogs->expect(Kind::Information, u"「"_s + title + u"」として保存します"_s);
    m_dialogs->expect(Kind::Question, u"同名タイトルが存在します。上書きしますか？"_s,
                      DialogButton::Yes);
    runCommand(u"save overwrite"_s,
               {memoChange(title, RtfWriter::write(m_main->RichEdit1->document())),
                listChange(m_main->ListBox1->entries())},
               [this] { m_main->Button1->click(); });
    return true;
}

bool KillChild::overwrite()
{
    const QString title = titlePool.at(m_random.bounded(int(titlePool.size())));
    const bool hasFile = hasMemoFile(title);
    if (hasFile && m_editorNew)
        return false;
    m_main->Edit1->setText(title);
    typeBody();
    QStringList entries = m_main->ListBox1->entries();
    // With no file yet, the title becomes a new entry. Passing title as written keeps an unlisted
    // existing file at the end of the list instead of sorting it by its modification time.
    if (!hasFile)
        entries << title;
    m_dialogs->expect(Kind::Question, u"上書きします。よろしいですか？"_s, DialogButton::Yes);
    m_dialogs->expect(Kind::Information, u"上書き保存しました"_s);
    runCommand(u"overwrite"_s,
               {memoChange(title, RtfWriter::write(m_main->RichEdit1->document())),
                listChange(entries, title)},
               [this] { m_main->Button7->click(); });
    m_editorNew = false;
    return true;
}

bool KillChild::switchWithSave()
{
    const int picked = pickEntryWithFile();
    if (picked < 0)
        return false;
    const QString title = titlePool.at(m_random.bounded(int(titlePool.size())));
    const bool hasFile = hasMemoFile(title);
    if (hasFile && m_editorNew)
        return false;
    m_main->Edit1->setText(title);
    typeBody();
    // The current memo is saved under a random title while switching to another row that has a
    // file. A list change is announced only when that title was not listed.
    QList<WriteJournal::Change> changes
        = {memoChange(title, RtfWriter::write(m_main->RichEdit1->document()))};
    // A memo file the list lacked is listed by the list write too.
    if (!hasFile)
        changes.append(listChange(m_main->ListBox1->entries() << title, title));
    else if (!m_main->ListBox1->entries().contains(title))
        changes.append(listChange(m_main->ListBox1->entries(), title));
    m_dialogs->expect(Kind::Question, u"メモが変更されています。保存しますか？"_s,
                      DialogButton::Yes);

    ListBox *list = m_main->ListBox1;
    const QString pickedTitle = list->entry(picked);
    // The row is scrolled into view and clicked with the mouse at its centre, so the real click
    // path asks the save question that was answered Yes.
    runCommand(u"switch"_s, changes, [list, picked] {
        list->scrollTo(list->model()->index(picked, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(picked).center());
    });
    // After the switch, the picked row must be selected, its title shown, and the editor
    // unmodified.
    if (list->itemIndex() != picked || m_main->Edit1->text() != pickedTitle
        || m_main->RichEdit1->modified())
        fail(u"switch: the picked memo is not the one shown"_s);
    m_editorNew = false;
    return true;
}

bool KillChild::newMemoWithSave()
{
    const QString title = titlePool.at(m_random.bounded(int(titlePool.size())));
    if (hasMemoFile(title) && m_editorNew)
        return false;
    m_main->Edit1->setText(title);
    typeBody();
    m_dialogs->expect(Kind::Question, u"メモが変更されています。現在のメモを保存しますか？"_s,
                      DialogButton::Yes);
    // Only the memo file is announced. Afterwards the editor must be empty and unmodified, and it
    // then holds a new memo.
    runCommand(u"new memo"_s, {memoChange(title, RtfWriter::write(m_main->RichEdit1->document()))},
               [this] { m_main->Button5->click(); });
    if (!m_main->Edit1->text().isEmpty() || m_main->RichEdit1->modified())
        fail(u"new memo: the editor was not cleared"_s);
    m_editorNew = true;
    return true;
}

bool KillChild::deleteMemo()
{
    ListBox *list = m_main->ListBox1;
    // Needs at least two entries. The memo file's removal is announced through a null after.
    // Passing title as deleted keeps its file out of the unlisted ones.
    if (list->count() < 2)
        return false;
    const int selected = m_random.bounded(list->count());
    list->setItemIndex(selected);
    const QString title = list->entry(selected);
    QStringList entries = list->entries();
    entries.removeAt(selected);
    m_dialogs->expect(Kind::Question, u"\""_s + title + u"\"を削除します。よろしいですか？"_s,
                      DialogButton::Yes);
    runCommand(u"delete"_s, {memoChange(title, QByteArray()), listChange(entries, {}, title)},
               [this] { m_main->Button4->click(); });
    m_editorNew = true;
    return true;
}

bool KillChild::exportMemo()
{
    ListBox *list = m_main->ListBox1;
    if (list->count() == 0)
        return false;
    const int selected = m_random.bounded(list->count());
    list->setItemIndex(selected);
    const QString title = list->entry(selected);
    m_main->Edit1->setText(title);
    // The body typed here is what exportBytes turns into the expected export file.
    typeBody();

    const QString exportFile = u"out/"_s + exportNames.at(m_random.bounded(2));
    const bool exists
        = FolderState::fingerprintOf(m_root + u'/' + exportFile) != FolderState::absent();
    // Removal is chosen only when another entry would remain, half of those times. It then
    // announces the memo file's removal and the shortened list as well.
    const bool remove = list->count() > 1 && m_random.bounded(2) == 0;
    QList<WriteJournal::Change> changes
        = {change(exportFile, MemoFileFormat::exportBytes(m_main->RichEdit1->document()))};
    if (remove) {
        QStringList entries = list->entries();
        entries.removeAt(selected);
        changes << memoChange(title, QByteArray()) << listChange(entries, {}, title);
    }

    // Scripted in the program's order: the save dialog's path, the overwrite question only if the
    // export file exists, the completion box, then the removal question.
    m_dialogs->expectSave(m_root + u'/' + exportFile);
    if (exists)
        m_dialogs->expect(Kind::Question, u"同名ファイルが存在します。上書きしますか？"_s,
                          DialogButton::Yes);
    m_dialogs->expect(Kind::Information, u"書き出し完了"_s);
    m_dialogs->expect(Kind::Question, u"メモリストから削除しますか？"_s,
                      remove ? DialogButton::Yes : DialogButton::No);
    runCommand(u"export"_s, changes, [this] { m_main->N29->trigger(); });
    if (m_main->RichEdit1->plainTextMode())
        fail(u"export: the editor stayed in plain-text mode"_s);
    // A removal leaves the editor on a new memo; otherwise the flag keeps its value.
    m_editorNew = m_editorNew || remove;
    return true;
}

bool KillChild::moveEntry()
{
    ListBox *list = m_main->ListBox1;
    if (list->count() < 2)
        return false;
    const bool up = m_random.bounded(2) == 0;
    // Up picks from in [1, count-1] and down picks from in [0, count-2], so to is always a valid
    // row. For count 3 going down, from is 0 or 1.
    const int from = up ? m_random.bounded(1, list->count()) : m_random.bounded(list->count() - 1);
    const int to = up ? from - 1 : from + 1;
    list->setItemIndex(from);
    QStringList entries = list->entries();
    entries.move(from, to);
    const QStringList listed = withUnlistedFiles(entries, {});
    runCommand(up ? u"move up"_s : u"move down"_s, {listChange(entries)},
               [this, up] { (up ? m_main->N31 : m_main->N32)->trigger(); });
    // The window's list is expected to include the unlisted memo files too, in the same order
    // withUnlistedFiles gives.
    if (list->entries() != listed)
        fail(u"move: the entry did not move"_s);
    return true;
}

void KillChild::expectSaveQuestionDeclined()
{
    // A memo typed into by an earlier command is asked about; the exits here write the list
    // file only.
    if (m_main->RichEdit1->modified())
        m_dialogs->expect(Kind::Question, u"メモが変更されています。保存しますか？"_s,
                          DialogButton::Cancel);
}

bool KillChild::exitWithYes()
{
    // The exit is confirmed with Yes, and any save question is cancelled, so only the list file is
    // announced.
    m_dialogs->expect(Kind::Question, u"終了します"_s, DialogButton::Yes);
    expectSaveQuestionDeclined();
    runCommand(u"exit"_s, {listChange(m_main->ListBox1->entries())},
               [this] { m_main->Button3->click(); });
    return true;
}

bool KillChild::closeWithYes()
{
    m_dialogs->expect(Kind::SystemBox, u"終了しますか？"_s, DialogButton::Yes);
    expectSaveQuestionDeclined();
    runCommand(u"close button"_s, {listChange(m_main->ListBox1->entries())},
               [this] { m_main->framePress(HTCLOSE); });
    if (m_main->isVisible())
        fail(u"close button: the window stayed open"_s);
    m_main->show();
    return true;
}
