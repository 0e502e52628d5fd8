// Typing into a long memo in the real main window with drafts kept against the same window
// keeping none: keys at a steady rate, each timed from the key to the editor's viewport having
// painted it. The typing goes on for longer than the keeper's longest wait, so live drafts
// are taken and written while the keys come.
//
// Beside it, what the keeper's live draft of a one-character change costs: the window's
// thread only queues the edit and the write, the writer replays, encodes and writes (synced);
// both against a whole re-encode of the memo, which the window's thread must never pay.
//
// Drafts are switched off as a user's system switches them off: a state folder that can't
// be made (a regular file at $XDG_STATE_HOME), so that the drafts folder can't be claimed
// and the keeper keeps nothing.

#include "bench/LongMemo.h"
#include "bench/RatioReporter.h"
#include "bench/WindowsBenchmark.h"
#include "drafts/DraftEditRecorder.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftKeeper.h"
#include "drafts/DraftWriter.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RtfWriter.h"
#include "store/ListFile.h"
#include "tests/support/ProgramWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int megabyte = 1'000'000;
// A steady typist: a key every 75 ms for ten seconds, while the keeper queues a live draft
// every DraftKeeper::delayMs (the writer coalesces those it can't keep up with).
constexpr int keyPeriodMs = 75;
constexpr int measuredKeys = 10'000 / keyPeriodMs + 20;
// Keys typed before the measured ones: the editor has taken its first keys.
constexpr int warmUpKeys = 10;
// Longer than this from a key to its paint, and the run is broken rather than slow.
constexpr int paintTimeoutMs = 10'000;

enum class Drafts { Off, On };

// Whether the editor's viewport has painted since the flag was last cleared.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The events of the window's thread for ms, as the loop of the program handles them.
void runEventsFor(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// When the file was last replaced; 0 when there is none.
qint64 modifiedNs(const QByteArray &path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return 0;
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// The program on a folder of its own holding one memo of about `bytes` of RTF, which the
// start-up shows, and a state folder of its own.
struct Program
{
    Program(int bytes, Drafts drafts)
    {
        const QString title = u"長いメモ"_s;
        folder.write(u"memo/"_s + title, LongMemo::rtf(bytes));
        folder.write(u"list"_s, ListFile::serialize(QStringList {title}, std::nullopt).bytes);
        if (drafts == Drafts::On) {
            qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
        } else {
            // A regular file where the state folder would be: no drafts folder can be made.
            blocker.open();
            qputenv("XDG_STATE_HOME", QFile::encodeName(blocker.fileName()));
        }
        livePath = QFile::encodeName(DraftFolder::folderFor(folder.path()) + u"/live.draft"_s);
        windows.dialogs.setFailureHandler(
            [](const QString &message) { qFatal("unexpected box: %s", qPrintable(message)); });
        windows.start(true);
        QCoreApplication::processEvents();
    }

    RichEdit *editor() const { return windows.main()->RichEdit1; }
    bool keepsDrafts() const { return !windows.main()->DraftsNotice->isVisibleTo(windows.main()); }

    ProgramFolder folder;
    QTemporaryDir stateHome;
    QTemporaryFile blocker;
    QByteArray livePath;
    ProgramWindows windows {folder};
};

void BM_Typing(benchmark::State &state, Drafts drafts)
{
    const int bytes = int(state.range(0));
    Program program(bytes, drafts);
    if (program.keepsDrafts() != (drafts == Drafts::On)) {
        state.SkipWithError(drafts == Drafts::On ? "drafts are not kept"
                                                 : "drafts are kept though switched off");
        return;
    }
    RichEdit *editor = program.editor();
    if (editor->document()->characterCount() < bytes / 10) {
        state.SkipWithError("the long memo was not shown");
        return;
    }

    // The caret in the middle of the memo, shown, as after a scroll to where the user types.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->setFocus();
    PaintWatch watch;
    editor->viewport()->installEventFilter(&watch);
    runEventsFor(1000);

    std::vector<double> latencies;
    latencies.reserve(measuredKeys);
    int liveWrites = 0;
    qint64 liveStamp = modifiedNs(program.livePath);
    bool broken = false;
    QElapsedTimer clock;
    clock.start();
    qint64 nextKeyNs = clock.nsecsElapsed();
    int typed = 0;

    // One key: sent, then the window's events handled until the viewport has painted.
    // Gives the time it took in seconds, or a negative value when no paint came.
    const auto typeOne = [&]() -> double {
        const char letter = char('a' + typed++ % 26);
        watch.painted = false;
        const qint64 start = clock.nsecsElapsed();
        QTest::keyClick(editor, letter);
        while (!watch.painted && clock.nsecsElapsed() - start < paintTimeoutMs * 1'000'000LL)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 end = clock.nsecsElapsed();
        if (!watch.painted)
            return -1;
        return double(end - start) / 1e9;
    };
    // Waits for the next beat of the steady rate, handling the window's events meanwhile.
    const auto waitForBeat = [&] {
        nextKeyNs += keyPeriodMs * 1'000'000LL;
        runEventsFor(int((nextKeyNs - clock.nsecsElapsed()) / 1'000'000));
    };

    for (int k = 0; k < warmUpKeys; ++k) {
        if (typeOne() < 0)
            broken = true;
        waitForBeat();
    }
    for (auto _ : state) {
        const double seconds = typeOne();
        if (seconds < 0) {
            broken = true;
            state.SetIterationTime(paintTimeoutMs / 1000.0);
        } else {
            state.SetIterationTime(seconds);
            latencies.push_back(seconds);
        }
        if (const qint64 stamp = modifiedNs(program.livePath); stamp != liveStamp) {
            liveStamp = stamp;
            if (stamp != 0)
                ++liveWrites;
        }
        waitForBeat();
    }
    editor->viewport()->removeEventFilter(&watch);
    if (broken) {
        state.SkipWithError("a key was not painted");
        return;
    }
    if (editor->document()->characterCount() < bytes / 10 || !editor->document()->isModified()) {
        state.SkipWithError("the keys did not reach the memo");
        return;
    }

    std::sort(latencies.begin(), latencies.end());
    const auto at = [&latencies](double share) {
        return latencies[std::min(latencies.size() - 1, size_t(share * double(latencies.size())))]
            * 1e3;
    };
    double sum = 0;
    for (const double seconds : latencies)
        sum += seconds;
    state.counters["mean_ms"] = sum / double(latencies.size()) * 1e3;
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = latencies.back() * 1e3;
    // Live drafts that reached the disk while the keys were measured (none without drafts).
    state.counters["live_writes"] = liveWrites;
}

// A character typed in the middle of the memo.
void typeInMiddle(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.setPosition(document->characterCount() / 2);
    cursor.insertText(u"字"_s);
}

// The keeper's live draft of one typed character, as it makes it: on the window's thread the
// recorded edit and the write are queued (the keeper's catch-up and its write from the
// shadow); the writer then replays the edit on its shadow, encodes the memo and replaces the
// live draft, synced. Timed from the queueing to the file on disk; the window's own share
// apart in window_us.
void BM_DraftOfOneCharacter(benchmark::State &state)
{
    const QByteArray memo = LongMemo::rtf(int(state.range(0)));
    const std::unique_ptr<QTextDocument> document = std::move(MemoDocument::read(memo).document);
    DraftEditRecorder recorder(document.get());
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
    QTemporaryDir programFolder;
    DraftFolder folder(programFolder.path());
    if (!folder.claim()) {
        state.SkipWithError("cannot claim the drafts folder");
        return;
    }
    const QByteArray livePath = QFile::encodeName(folder.path() + u"/live.draft"_s);
    DraftWriter writer(folder);
    writer.rebaseShadow(memo);
    writer.flush();
    Draft draft;
    draft.title = u"長いメモ"_s;
    double windowSeconds = 0;
    for (auto _ : state) {
        typeInMiddle(document.get());
        const auto start = std::chrono::steady_clock::now();
        writer.applyToShadow(recorder.takeEdits());
        writer.writeLiveFromShadow(draft);
        const auto queued = std::chrono::steady_clock::now();
        writer.flush();
        const auto written = std::chrono::steady_clock::now();
        windowSeconds += std::chrono::duration<double>(queued - start).count();
        state.SetIterationTime(std::chrono::duration<double>(written - start).count());
    }
    if (modifiedNs(livePath) == 0) {
        state.SkipWithError("no live draft was written");
        return;
    }
    state.counters["window_us"] = windowSeconds / double(state.iterations()) * 1e6;
}

// The whole memo encoded on the window's thread: what a draft taken there would cost.
void BM_WholeReencode(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> document
        = std::move(MemoDocument::read(LongMemo::rtf(int(state.range(0)))).document);
    document->documentLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfWriter::write(document.get()));
}

struct Counters
{
    double mean = 0;
    double p95 = 0;
    double window = 0;
};

class TypingReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            Counters &c = counters[run.benchmark_name()];
            if (const auto it = run.counters.find("mean_ms"); it != run.counters.end())
                c.mean = it->second;
            if (const auto it = run.counters.find("p95_ms"); it != run.counters.end())
                c.p95 = it->second;
            if (const auto it = run.counters.find("window_us"); it != run.counters.end())
                c.window = it->second;
        }
        RatioReporter::ReportRuns(runs);
    }

    const Counters &of(const std::string &prefix) const
    {
        static const Counters none;
        for (const auto &[name, value] : counters)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return none;
    }

private:
    std::map<std::string, Counters> counters;
};

void printRatios(const TypingReporter &reporter)
{
    const auto ratio = [](const char *what, double ours, double base) {
        std::printf("%-62s %12.6f\n", what, ours > 0 && base > 0 ? ours / base : 0.0);
    };
    std::printf("\n");
    for (const char *size : {"1000000", "30000000"}) {
        const std::string suffix = std::string("/") + size;
        const Counters &on = reporter.of("BM_TypingDraftsOn" + suffix);
        const Counters &off = reporter.of("BM_TypingDraftsOff" + suffix);
        const double reencode = reporter.time("BM_WholeReencode" + suffix);
        std::printf("memo of %s bytes of RTF:\n", size);
        ratio("  key to paint, drafts on / off, mean (<= 1.1)", on.mean, off.mean);
        ratio("  key to paint, drafts on / off, 95th percentile", on.p95, off.p95);
        // The time unit of every run is the millisecond: window_us is in microseconds.
        ratio("  draft of one character, window's thread / whole re-encode",
              reporter.of("BM_DraftOfOneCharacter" + suffix).window / 1e3, reencode);
        ratio("  draft of one character, queued to on disk / whole re-encode",
              reporter.time("BM_DraftOfOneCharacter" + suffix), reencode);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const WindowsBenchmark windows(argc, argv);
    for (const int bytes : {1 * megabyte, 30 * megabyte}) {
        // Off and on in turn, each on a program of its own, started afresh.
        benchmark::RegisterBenchmark("BM_TypingDraftsOff", BM_Typing, Drafts::Off)
            ->Arg(bytes)
            ->Iterations(measuredKeys)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_TypingDraftsOn", BM_Typing, Drafts::On)
            ->Arg(bytes)
            ->Iterations(measuredKeys)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const int bytes : {1 * megabyte, 30 * megabyte}) {
        benchmark::RegisterBenchmark("BM_DraftOfOneCharacter", BM_DraftOfOneCharacter)
            ->Arg(bytes)
            ->UseManualTime()
            ->MinTime(2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WholeReencode", BM_WholeReencode)
            ->Arg(bytes)
            ->MinTime(2)
            ->Unit(benchmark::kMillisecond);
    }
    TypingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
