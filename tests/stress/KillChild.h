#pragma once

#include "tests/stress/WriteJournal.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <functional>

class ScriptedDialogs;
class TForm6;

// The side that gets killed: the program's two windows on the stress folder, running the
// commands that write (save, overwrite, switch with Yes, new memo with Yes, delete, export,
// the moves, the two confirmed exits) one after another with bodies of very different sizes,
// until it is killed. Before each command it journals what the command will write.
//
// The checked root holds "prog" (the program folder) and "out" (where exports go).
class KillChild
{
public:
    KillChild(const QString &root, WriteJournal &journal, quint32 seed);

    // Never returns: runs commands until killed, or ends the process when something
    // differs from what the command should have done.
    [[noreturn]] void run();

private:
    bool saveNew();
    bool saveOverwrite();
    bool overwrite();
    bool switchWithSave();
    bool newMemoWithSave();
    bool deleteMemo();
    bool exportMemo();
    bool moveEntry();
    bool exitWithYes();
    bool closeWithYes();
    void expectSaveQuestionDeclined();

    void runCommand(const QString &name, const QList<WriteJournal::Change> &changes,
                    const std::function<void()> &trigger);
    [[noreturn]] void fail(const QString &message);

    QString memoFile(const QString &title) const;
    WriteJournal::Change memoChange(const QString &title, const QByteArray &after) const;
    // The list file once a command wrote these entries (written: the memo the command writes,
    // deleted: the one it deletes): the memo files no entry names listed after them, oldest
    // first, then the memo written when no entry names it.
    WriteJournal::Change listChange(const QStringList &entries, const QString &written = {},
                                    const QString &deleted = {}) const;
    QStringList withUnlistedFiles(const QStringList &entries, const QString &written,
                                  const QString &deleted = {}) const;
    WriteJournal::Change change(const QString &file, const QByteArray &after) const;
    QString randomBody();
    void typeBody();
    QString pickTitle(bool listed, bool withFile);
    bool hasMemoFile(const QString &title) const;
    int pickEntryWithFile();

    QString m_root;
    WriteJournal &m_journal;
    QRandomGenerator m_random;
    ScriptedDialogs *m_dialogs = nullptr;
    TForm6 *m_main = nullptr;
    // The editor holds a new memo: a write over an existing memo file would keep that file
    // as a memo of its own first, which these commands don't announce, so they skip it.
    bool m_editorNew = false;
};
