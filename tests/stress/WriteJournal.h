#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The writer's account of every command it runs, synced to disk before the command starts:
// which files the command is about to write, and the fingerprints of their old and new
// bytes. Whenever the writer is killed, the journal says which bytes each file may hold.
//
// Lines: "R" ready; "B <command>", "W <file> <old> <new>"…, "G" (one synced append) before
// the command; "E" once the command ended and its files were found as announced;
// "F <message>" when the writer met something it did not expect.
class WriteJournal
{
public:
    struct Change
    {
        QString file; // relative to the checked root
        QByteArray before; // fingerprints, FolderState::absent() for no file
        QByteArray after;
    };
    struct Command
    {
        QString name;
        QList<Change> changes;
        bool ended = false;
    };
    struct Record
    {
        bool ready = false;
        QList<Command> commands;
        QStringList failures;
    };

    // Opens the journal for appending; an existing journal is continued.
    explicit WriteJournal(const QString &path);
    ~WriteJournal();
    WriteJournal(const WriteJournal &) = delete;
    WriteJournal &operator=(const WriteJournal &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void ready();
    void begin(const QString &command, const QList<Change> &changes);
    void end();
    void failure(const QString &message);

    // A line cut short by a kill is ignored: it was never synced, so nothing relied on it.
    static Record read(const QString &path);

private:
    void append(const QByteArray &lines);

    int m_fd = -1;
};
