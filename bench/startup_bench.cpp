// Start-up to the first painted main window, with 10,000 titles (or PENNROY_BENCH_MEMOS) and
// a 1 MB first memo against an empty program folder, with the program's peak memory in both, and
// the switch between two 1 MB memos against a plain-text load of the same text into a bare
// QTextEdit. The windows are the program's own, built as the start sequence builds them; the time
// runs until the window's first paint event (or, for a switch, the editor's next one), so layout
// and painting of what the user sees are counted.

#include "bench/WindowsBenchmark.h"
#include "platform/richedit/RichEdit.h"
#include "platform/text/Cp932.h"
#include "platform/widgets/ListBox.h"
#include "store/ListFile.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ProgramWindows.h"

#include "ScaleFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const int TitleCount = ScaleFolder::requestedCount(10'000);
constexpr qsizetype MemoBytes = 1024 * 1024;

// Japanese prose with some ASCII, one paragraph per line.
const QString memoLine = u"今日の買い物：牛乳、卵、パン。明日は 10 時に駅前で待ち合わせ。"
                         u"メモ帳の本文には日本語と English が混ざる。"_s;

QByteArray richEditMemo(const QString &mark)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041"
                     "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
                     "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                     "\\pard\\f0\\fs20\\lang1041 "_ba;
    for (int line = 0; rtf.size() < MemoBytes; ++line) {
        rtf += ScaleFolder::escaped(mark + QString::number(line) + u' ' + memoLine);
        rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    rtf += '\0';
    return rtf;
}

QStringList titles()
{
    QStringList result;
    result.reserve(TitleCount);
    for (int k = 0; k < TitleCount; ++k)
        result.append(u"メモ %1 の題名"_s.arg(k, 5, 10, QLatin1Char('0')));
    return result;
}

// A program folder with the list file and the first two memos.
void fillProgramFolder(const ProgramFolder &folder)
{
    static const QStringList list = titles();
    static const QByteArray listBytes = ListFile::serialize(list, std::nullopt).bytes;
    static const QByteArray first = richEditMemo(u"一つ目"_s);
    static const QByteArray second = richEditMemo(u"二つ目"_s);
    folder.write(u"list"_s, listBytes);
    folder.write(u"memo/"_s + list.at(0), first);
    folder.write(u"memo/"_s + list.at(1), second);
}

// Counts the paint events one widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

    // Runs the event loop until the widget has been painted once more than count.
    bool waitBeyond(int count) const
    {
        const QDeadlineTimer deadline(30'000);
        while (m_paints <= count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_paints > count;
    }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int m_paints = 0;
};

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Any box the start-up load or a switch shows is a broken fixture, not a slower program.
void refuseBoxes(ProgramWindows &windows)
{
    windows.dialogs.setFailureHandler(
        [](const QString &message) { qFatal("unexpected box: %s", qPrintable(message)); });
}

// From the main window's creation to its first paint, the way the start sequence shows it
// (the memo list shown): none when it was never painted.
std::optional<double> startSeconds(const ProgramFolder &folder)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<ProgramWindows> windows(std::in_place, folder);
    refuseBoxes(*windows);
    windows->start(false);
    PaintCounter painted(windows->main());
    windows->main()->show();
    if (!painted.waitBeyond(0))
        return std::nullopt;
    const double seconds = timer.nsecsElapsed() / 1e9;
    windows.reset();
    settle();
    return seconds;
}

void startUp(benchmark::State &state, const ProgramFolder &folder)
{
    for (auto _ : state) {
        const std::optional<double> seconds = startSeconds(folder);
        if (!seconds) {
            state.SkipWithError("the main window was never painted");
            break;
        }
        state.SetIterationTime(*seconds);
        // Each start finds the folder as the first one did: a start in an empty folder made
        // the memo folder, one in a filled folder only read it. Files written anew for each
        // start would be written back to the disk during the next one.
        if (!folder.exists(u"list"_s))
            QDir(folder.memoFolder()).removeRecursively();
    }
}

void startUpEmptyFolder(benchmark::State &state)
{
    const ProgramFolder folder;
    startUp(state, folder);
}

void startUpLargeList(benchmark::State &state)
{
    const ProgramFolder folder;
    fillProgramFolder(folder);
    startUp(state, folder);
}

struct Start
{
    double seconds = 0;
    qint64 peakKiB = 0; // the process's peak resident memory up to its first paint
};

// The peak resident memory of a running process, in KiB.
qint64 peakMemory(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The built program started in the folder, as a user starts it, until the window system has
// been handed the main window's first painted picture; none when it never was. The program
// says so itself on Qt's painting log, so nothing is added to it to be measured.
std::optional<Start> startProgram(const ProgramFolder &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(u"QT_QPA_PLATFORM"_s))
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QT_LOGGING_RULES"_s, u"qt.widgets.painting=true"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(folder.executable(), {});
    bool painted = false;
    while (!painted && program.waitForReadyRead(30'000)) {
        while (program.canReadLine()) {
            const QByteArray line = program.readLine();
            if (line.contains("painting: Flushing QRegion(") && line.contains(") of TForm6("))
                painted = true;
        }
    }
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 peak = peakMemory(program.processId());
    program.kill();
    program.waitForFinished();
    return painted ? std::optional(Start {elapsed / 1e9, peak}) : std::nullopt;
}

// The start in the filled folder and in an empty one, in turn, so that a slower or faster
// moment of the machine falls on both; the time is the filled folder's, the ratio its total
// over the empty folder's.
void programStartUp(benchmark::State &state)
{
    const ProgramFolder empty;
    const ProgramFolder filled;
    for (const ProgramFolder *folder : {&empty, &filled}) {
        if (!QFile::copy(QStringLiteral(PENNROY_PROGRAM), folder->executable())) {
            state.SkipWithError("cannot copy the program into its folder");
            return;
        }
    }
    fillProgramFolder(filled);

    double emptyTotal = 0;
    double filledTotal = 0;
    qint64 emptyPeak = 0;
    qint64 filledPeak = 0;
    for (auto _ : state) {
        const std::optional<Start> emptyStart = startProgram(empty);
        // The start made the memo folder; the next one finds the folder empty again. The
        // filled folder is only read.
        QDir(empty.memoFolder()).removeRecursively();
        const std::optional<Start> filledStart = startProgram(filled);
        if (!emptyStart || !filledStart) {
            state.SkipWithError("the program never painted its main window");
            break;
        }
        state.SetIterationTime(filledStart->seconds);
        emptyTotal += emptyStart->seconds;
        filledTotal += filledStart->seconds;
        emptyPeak = std::max(emptyPeak, emptyStart->peakKiB);
        filledPeak = std::max(filledPeak, filledStart->peakKiB);
    }
    state.counters["empty_ms"]
        = benchmark::Counter(emptyTotal * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = emptyTotal > 0 ? filledTotal / emptyTotal : 0;
    // Peak resident memory, and how much more the filled folder takes (at most 50 MB).
    state.counters["empty_MB"] = emptyPeak / 1024.0;
    state.counters["more_MB"] = (filledPeak - emptyPeak) / 1024.0;
}

// A memo folder of 100,000 small memos (or PENNROY_BENCH_FLOOD), its list naming all of them or
// none: the flood a synchronising service may bring with another machine's list.
class FloodFolder
{
public:
    explicit FloodFolder(bool listed)
    {
        const int count = qEnvironmentVariableIntValue("PENNROY_BENCH_FLOOD") > 0
            ? qEnvironmentVariableIntValue("PENNROY_BENCH_FLOOD")
            : 100'000;
        QStringList titles;
        titles.reserve(count);
        for (int k = 0; k < count; ++k)
            titles.append(u"メモ %1"_s.arg(k));
        for (const QString &title : std::as_const(titles))
            m_folder.write(u"memo/"_s + title, "{\\rtf1 x}"_ba);
        m_list = ListFile::serialize(listed ? titles : QStringList(), std::nullopt).bytes;
        resetList();
    }

    const ProgramFolder &folder() const { return m_folder; }
    // The list file as made: a start that took the memos in listed them.
    void resetList() const { m_folder.write(u"list"_s, m_list); }

private:
    ProgramFolder m_folder;
    QByteArray m_list;
};

// The start on a memo folder whose 100,000 memos no list names, every one taken in, against
// the start on the same number of memos the list names, in turn as in programStartUp.
void floodStartUp(benchmark::State &state)
{
    const FloodFolder listed(true);
    const FloodFolder unlisted(false);
    ::sync(); // the files just made written out before anything is timed
    double listedTotal = 0;
    double unlistedTotal = 0;
    for (auto _ : state) {
        const std::optional<double> listedStart = startSeconds(listed.folder());
        const std::optional<double> unlistedStart = startSeconds(unlisted.folder());
        unlisted.resetList();
        if (!listedStart || !unlistedStart) {
            state.SkipWithError("the main window was never painted");
            break;
        }
        state.SetIterationTime(*unlistedStart);
        listedTotal += *listedStart;
        unlistedTotal += *unlistedStart;
    }
    state.counters["listed_ms"]
        = benchmark::Counter(listedTotal * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = listedTotal > 0 ? unlistedTotal / listedTotal : 0;
}

// The user picks the other of two 1 MB memos; timed until the editor shows it.
void switchMemo(benchmark::State &state)
{
    const ProgramFolder folder;
    fillProgramFolder(folder);
    ProgramWindows windows(folder);
    refuseBoxes(windows);
    windows.start(true);
    TForm6 *window = windows.main();
    PaintCounter painted(window->RichEdit1->viewport());
    painted.waitBeyond(0);
    int next = 1;
    for (auto _ : state) {
        const int before = painted.paints();
        window->ListBox1->setItemIndex(next);
        window->ListBox1Click();
        if (!painted.waitBeyond(before))
            state.SkipWithError("the editor was never painted");
        next = 1 - next;
    }
    windows.dialogs.verify();
}

// The same text loaded as plain text into a bare editor of the same size.
void plainTextBaseline(benchmark::State &state)
{
    const QByteArray rtf = richEditMemo(u"一つ目"_s);
    QTextEdit editor;
    editor.resize(513, 442);
    editor.show();
    PaintCounter painted(editor.viewport());
    painted.waitBeyond(0);
    // Text of the memo as the editor shows it, via the program's own reader.
    RichEdit reader;
    reader.loadFromStream(rtf);
    const QString text = reader.toPlainText();
    for (auto _ : state) {
        const int before = painted.paints();
        editor.setPlainText(text);
        if (!painted.waitBeyond(before))
            state.SkipWithError("the editor was never painted");
    }
}

} // namespace

BENCHMARK(programStartUp)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(startUpEmptyFolder)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(startUpLargeList)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(floodStartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(switchMemo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainTextBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char *argv[])
{
    const WindowsBenchmark windows(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
