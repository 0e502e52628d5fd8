// Kills a writer of memo files and list files at random moments and checks that every file
// holds exactly its old or its new bytes, and that nothing else changed.
//
//     pennroy_killtest [--kills N] [--max-delay MS] [--seed S]
//
// The writer is this program again, started with --writer: the real windows, offscreen,
// running the commands that write (KillChild). Exit status 0 only when no file was torn,
// nothing unexpected changed, and the kills did land among the writes.

#include "platform/text/Cp932.h"
#include "store/ListFile.h"
#include "tests/stress/FolderState.h"
#include "tests/stress/KillChild.h"
#include "tests/stress/WriteJournal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Totals
{
    int kills = 0;
    int commandsEnded = 0;
    int killsInCommand = 0; // kills that interrupted a command
    int checks = 0;
    int inFlightOld = 0; // files of the interrupted command found with their old bytes
    int inFlightNew = 0; // … and with their new bytes
    int torn = 0;
    int unexpected = 0;
    int tempFilesLeft = 0;
};

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

// The atomic replace's own file, named after its target plus ".pennroy-" and six characters,
// left when a kill lands between writing it and renaming it over the target.
bool isReplaceLeftover(const QString &file, const QMap<QString, QSet<QByteArray>> &inFlight)
{
    static const QRegularExpression leftover(u"^(.+)\\.pennroy-[A-Za-z0-9]{6}$"_s);
    const QRegularExpressionMatch match = leftover.match(file);
    return match.hasMatch() && inFlight.contains(match.captured(1));
}

// Replays the journal over the state before the writer started and compares with what the
// folder holds after the kill. Returns false when the journal itself is not believable.
bool check(const FolderState::Snapshot &before, const WriteJournal::Record &record,
           const FolderState::Snapshot &after, Totals &totals)
{
    FolderState::Snapshot expected = before;
    QMap<QString, QSet<QByteArray>> inFlight;
    for (qsizetype c = 0; c < record.commands.size(); ++c) {
        const WriteJournal::Command &command = record.commands.at(c);
        if (!command.ended && c + 1 != record.commands.size()) {
            say(u"journal: command \"%1\" did not end but another followed"_s.arg(command.name));
            return false;
        }
        for (const WriteJournal::Change &change : command.changes) {
            const QByteArray known = expected.value(change.file, FolderState::absent());
            if (change.before != known) {
                say(u"journal: \"%1\" saw %2 as %3, expected %4"_s.arg(
                    command.name, change.file, QString::fromLatin1(change.before),
                    QString::fromLatin1(known)));
                return false;
            }
            if (!command.ended) {
                inFlight[change.file] = {change.before, change.after};
            } else if (change.after == FolderState::absent()) {
                expected.remove(change.file);
            } else {
                expected.insert(change.file, change.after);
            }
        }
        totals.commandsEnded += command.ended ? 1 : 0;
        totals.killsInCommand += command.ended ? 0 : 1;
    }

    QSet<QString> files;
    for (const FolderState::Snapshot *state : {&std::as_const(expected), &after})
        for (auto it = state->cbegin(); it != state->cend(); ++it)
            files.insert(it.key());
    for (auto it = inFlight.cbegin(); it != inFlight.cend(); ++it)
        files.insert(it.key());

    for (const QString &file : std::as_const(files)) {
        const QByteArray found = after.value(file, FolderState::absent());
        ++totals.checks;
        if (inFlight.contains(file)) {
            const QSet<QByteArray> &allowed = inFlight.value(file);
            if (!allowed.contains(found)) {
                ++totals.torn;
                say(u"TORN: %1 holds neither its old nor its new bytes"_s.arg(file));
            } else {
                const bool changed = allowed.size() == 2;
                const QByteArray old = before.value(file, FolderState::absent());
                if (changed && found != old)
                    ++totals.inFlightNew;
                else if (changed)
                    ++totals.inFlightOld;
            }
            continue;
        }
        const QByteArray wanted = expected.value(file, FolderState::absent());
        if (found == wanted)
            continue;
        if (wanted == FolderState::absent() && isReplaceLeftover(file, inFlight)) {
            ++totals.tempFilesLeft;
            say(u"temporary file left: %1"_s.arg(file));
            continue;
        }
        ++totals.unexpected;
        say(u"CHANGED: %1 should hold %2 but holds %3"_s.arg(file, QString::fromLatin1(wanted),
                                                             QString::fromLatin1(found)));
    }
    return true;
}

// Three memos with bodies in plain text (read as such) and their list: the first start
// loads memo1.
void seed(const QString &root)
{
    QDir().mkpath(root + u"/prog/memo"_s);
    QDir().mkpath(root + u"/out"_s);
    const QStringList titles = {u"memo1"_s, u"memo2"_s, u"日本語のメモ"_s};
    for (const QString &title : titles) {
        QFile memo(root + u"/prog/memo/"_s + title);
        if (!memo.open(QIODevice::WriteOnly) || memo.write(Cp932::encode(title)) < 0)
            qFatal("cannot seed the memo folder");
    }
    QFile list(root + u"/prog/list"_s);
    if (!list.open(QIODevice::WriteOnly)
        || list.write(ListFile::serialize(titles, std::nullopt).bytes) < 0)
        qFatal("cannot seed the list file");
}

int runWriter(const QStringList &arguments)
{
    // --writer <root> <journal> <seed>
    if (arguments.size() != 5)
        return 2;
    WriteJournal journal(arguments.at(3));
    if (!journal.isOpen())
        return 2;
    KillChild(arguments.at(2), journal, arguments.at(4).toUInt()).run();
}

int runKiller(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption killsOption(u"kills"_s, u"How many kills."_s, u"N"_s, u"50"_s);
    const QCommandLineOption delayOption(u"max-delay"_s, u"Longest wait before a kill (ms)."_s,
                                         u"MS"_s, u"800"_s);
    const QCommandLineOption seedOption(u"seed"_s, u"Seed of the random choices."_s, u"S"_s);
    parser.addOptions({killsOption, delayOption, seedOption});
    parser.process(arguments);
    const int kills = parser.value(killsOption).toInt();
    const int maxDelay = parser.value(delayOption).toInt();
    const quint32 seedValue = parser.isSet(seedOption) ? parser.value(seedOption).toUInt()
                                                       : QRandomGenerator::system()->generate();
    QRandomGenerator random(seedValue);
    say(u"seed %1, %2 kills, delays up to %3 ms"_s.arg(seedValue).arg(kills).arg(maxDelay));

    QTemporaryDir work;
    if (!work.isValid()) {
        say(u"no temporary folder: "_s + work.errorString());
        return 1;
    }
    const QString root = work.filePath(u"tree"_s);
    seed(root);

    Totals totals;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < kills; ++k) {
        const FolderState::Snapshot before = FolderState::take(root);
        const QString journalPath = work.filePath(u"journal-%1"_s.arg(k));

        QProcess writer;
        writer.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"qt.qpa.*=false"_s);
        // Each writer keeps its drafts apart: the killed one's changes are the drafts' own
        // test, and no restore question stands between this writer and its commands.
        environment.insert(u"XDG_STATE_HOME"_s, work.filePath(u"state-%1"_s.arg(k)));
        writer.setProcessEnvironment(environment);
        writer.start(QCoreApplication::applicationFilePath(),
                     {u"--writer"_s, root, journalPath, QString::number(random.generate())});

        // Kills measure from the moment the windows are up, so they land among the commands.
        QElapsedTimer waited;
        waited.start();
        while (!WriteJournal::read(journalPath).ready && writer.state() != QProcess::NotRunning
               && waited.elapsed() < 60000)
            QThread::msleep(2);
        const bool exitedEarly = writer.waitForFinished(random.bounded(maxDelay + 1));
        writer.kill();
        writer.waitForFinished();
        ++totals.kills;

        const WriteJournal::Record record = WriteJournal::read(journalPath);
        if (exitedEarly || !record.ready || !record.failures.isEmpty()) {
            say(u"kill %1: the writer stopped on its own or never got ready"_s.arg(k));
            for (const QString &failure : record.failures)
                say(u"  writer: "_s + failure);
            say(QString::fromLocal8Bit(writer.readAll()));
            return 1;
        }
        if (!check(before, record, FolderState::take(root), totals))
            return 1;
        QFile::remove(journalPath);
    }

    say(u"kills %1 (%10 inside a command), commands completed %2, file checks %3, files of an "
        u"interrupted command "
        "found old %4 / new %5, torn %6, unexpected changes %7, temporary files left %8, "
        "%9 s"_s.arg(totals.kills)
            .arg(totals.commandsEnded)
            .arg(totals.checks)
            .arg(totals.inFlightOld)
            .arg(totals.inFlightNew)
            .arg(totals.torn)
            .arg(totals.unexpected)
            .arg(totals.tempFilesLeft)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
            .arg(totals.killsInCommand));
    // A run whose kills never met a write would prove nothing.
    if (totals.commandsEnded == 0 || totals.inFlightOld + totals.inFlightNew == 0) {
        say(u"the kills never landed among the writes"_s);
        return 1;
    }
    return totals.torn == 0 && totals.unexpected == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool writer = argc > 1 && qstrcmp(argv[1], "--writer") == 0;
    if (writer) {
        QApplication app(argc, argv);
        return runWriter(app.arguments());
    }
    QCoreApplication app(argc, argv);
    return runKiller(app.arguments());
}
