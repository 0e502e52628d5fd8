/*
 * Appends the stress writer's journal records to a file through a raw descriptor, and parses them
 * back. Each record goes out in one append() that loops over partial writes and then fsyncs, so a
 * record is on disk before the step it announces. read() rebuilds the ready flag, the commands
 * with their changes and end marks, and the failure messages.
 */
#include "tests/stress/WriteJournal.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

WriteJournal::WriteJournal(const QString &path)
    : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                  0644))
{
}

WriteJournal::~WriteJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WriteJournal::ready()
{
    append("R\n");
}

void WriteJournal::begin(const QString &command, const QList<Change> &changes)
{
    QByteArray lines = "B\t" + command.toUtf8() + '\n';
    for (const Change &change : changes)
        lines += "W\t" + change.file.toUtf8() + '\t' + change.before + '\t' + change.after + '\n';
    lines += "G\n";
    append(lines);
}

void WriteJournal::end()
{
    append("E\n");
}

void WriteJournal::failure(const QString &message)
{
    QString oneLine = message;
    // Newlines become spaces so the message stays on one record line; read() takes the rest of the
    // line after "F\t".
    oneLine.replace(u'\n', u' ');
    append("F\t" + oneLine.toUtf8() + '\n');
}

// One write() per record and fsync() before returning: the record is on disk before the
// writer goes on to the step it announces.
void WriteJournal::append(const QByteArray &lines)
{
    qsizetype done = 0;
    while (done < lines.size()) {
        const ssize_t written = ::write(m_fd, lines.constData() + done, lines.size() - done);
        // EINTR is retried. Any other error, or a write of zero bytes, ends the writer with status
        // 4 rather than letting it run a command the journal doesn't hold.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ::_exit(4);
        done += written;
    }
    if (::fsync(m_fd) != 0)
        ::_exit(4);
}

WriteJournal::Record WriteJournal::read(const QString &path)
{
    Record record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QByteArray bytes = file.readAll();
    // Only bytes up to the last newline are kept, so a final line cut short is dropped. For
    // example, "R\nB\tsave" becomes "R\n", which splits into ["R", ""], and the empty kind matches
    // nothing.
    const QList<QByteArray> lines = bytes.left(bytes.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        const QByteArray &kind = fields.first();
        if (kind == "R") {
            record.ready = true;
        } else if (kind == "B" && fields.size() == 2) {
            record.commands.append({QString::fromUtf8(fields[1]), {}, false});
        } else if (kind == "W" && fields.size() == 4 && !record.commands.isEmpty()) {
            record.commands.last().changes.append(
                {QString::fromUtf8(fields[1]), fields[2], fields[3]});
        } else if (kind == "E" && !record.commands.isEmpty()) {
            record.commands.last().ended = true;
        } else if (kind == "F") {
            record.failures.append(QString::fromUtf8(line.mid(2)));
        }
    }
    return record;
}
