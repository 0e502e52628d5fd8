/*
 * Benchmarks reading, writing and converting the RTF of a large memo, each timed against a
 * plain-text path on the same text, and compares heap use and an external converter too. memo()
 * builds the text and its RTF once, on first use, and every benchmark shares them.
 * loadedDocument() reads that RTF once, outside any timed loop, for the write benchmarks.
 * RatioReporter keeps every run's time and counters as the console reporter prints them, and main
 * prints the ratios after all runs end.
 */
#include "platform/richedit/DocumentText.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

// A 10 MB memo as the Windows rich edit control writes it: Japanese paragraphs at 10 pt, a
// size change now and then, read and written against the plain-text paths Qt offers.

namespace {

struct Memo
{
    QString text; // paragraphs separated by U+2029
    QByteArray rtf;
};

const Memo &memo()
{
    // The lambda runs only on the first call, so building the memo is never inside a timed loop.
    static const Memo memo = [] {
        const QString line = QStringLiteral(
            "今日の会議メモ：予算表の確認、ソフトウェア構成の見直し、本番環境へのリリース予定。"
            "Next step 2 の担当は十月中に申請。");
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat normal;
        normal.setFontFamilies({QStringLiteral("Tahoma")});
        normal.setFontPointSize(10);
        QTextCharFormat large = normal;
        large.setFontPointSize(14);
        cursor.beginEditBlock();
        Memo result;
        // About six bytes of RTF per character: most are two \'hh escapes.
        while (result.text.size() * 6 < 10'000'000) {
            // The separator goes only between lines, so the text neither starts nor ends with an
            // empty paragraph.
            if (!result.text.isEmpty())
                result.text += QChar(0x2029);
            result.text += line;
        }
        // The 64 units from the middle are set at 14 pt: with N units, units N/2 to N/2+63 are
        // large, giving the one size change the memo has.
        const qsizetype half = result.text.size() / 2;
        cursor.insertText(result.text.left(half), normal);
        cursor.insertText(result.text.mid(half, 64), large);
        cursor.insertText(result.text.mid(half + 64), normal);
        cursor.endEditBlock();
        result.rtf = RtfWriter::write(&document);
        return result;
    }();
    return memo;
}

void BM_ReadRtf(benchmark::State &state)
{
    const Memo &m = memo();
    for (auto _ : state) {
        QTextDocument document;
        // Undo is off so that the read does not also store an undo history for its insertions.
        document.setUndoRedoEnabled(false);
        RtfReader::read(m.rtf, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    // Throughput is counted in RTF input bytes.
    state.SetBytesProcessed(state.iterations() * m.rtf.size());
}

void BM_SetPlainText(benchmark::State &state)
{
    const Memo &m = memo();
    QString plain = m.text;
    // setPlainText starts a paragraph at each '\n', so the separators are swapped to give the same
    // paragraphs as the RTF.
    plain.replace(QChar(0x2029), QChar(u'\n'));
    for (auto _ : state) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        document.setPlainText(plain);
        benchmark::DoNotOptimize(document.characterCount());
    }
}

QTextDocument &loadedDocument()
{
    // The document is allocated once and lives for the rest of the process, so both write
    // benchmarks work on the same read result.
    static QTextDocument *document = [] {
        auto *d = new QTextDocument;
        d->setUndoRedoEnabled(false);
        RtfReader::read(memo().rtf, d);
        return d;
    }();
    return *document;
}

void BM_WriteRtf(benchmark::State &state)
{
    const QTextDocument &document = loadedDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfWriter::write(&document));
}

void BM_TextCrLfCp932(benchmark::State &state)
{
    const QTextDocument &document = loadedDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(Cp932::encode(DocumentText::withCrLf(&document)));
}

// Heap in use after building the document, less before: the allocator's own count, which,
// unlike the RSS, does not depend on what earlier benchmarks freed.
template<typename Build> void measureHeap(benchmark::State &state, Build build)
{
    for (auto _ : state) {
        // uordblks is the allocator's count of bytes in use; the difference is taken while the
        // document is still alive.
        const size_t before = mallinfo2().uordblks;
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        build(document);
        // Each iteration overwrites the counter, so the last iteration's value is reported.
        state.counters["heap_MB"] = double(mallinfo2().uordblks - before) / 1e6;
    }
}

void BM_HeapRtf(benchmark::State &state)
{
    const Memo &m = memo();
    measureHeap(state, [&m](QTextDocument &d) { RtfReader::read(m.rtf, &d); });
}

void BM_HeapPlainText(benchmark::State &state)
{
    QString plain = memo().text;
    plain.replace(QChar(0x2029), QChar(u'\n'));
    measureHeap(state, [&plain](QTextDocument &d) { d.setPlainText(plain); });
}

void BM_RtfToText(benchmark::State &state)
{
    const Memo &m = memo();
    for (auto _ : state) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        RtfReader::read(m.rtf, &document);
        benchmark::DoNotOptimize(DocumentText::withCrLf(&document));
    }
}

void BM_UnrtfHtml(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.rtf"));
    QFile file(path);
    // A short write counts as failure too, since unrtf would otherwise convert a truncated memo.
    if (!file.open(QIODevice::WriteOnly) || file.write(memo().rtf) != memo().rtf.size()) {
        state.SkipWithError("cannot write the memo file");
        return;
    }
    file.close();
    for (auto _ : state) {
        QProcess unrtf;
        unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
        // Waits up to 600,000 ms; a timeout or a nonzero exit skips the benchmark.
        if (!unrtf.waitForFinished(600'000) || unrtf.exitCode() != 0) {
            state.SkipWithError("unrtf failed");
            return;
        }
        benchmark::DoNotOptimize(unrtf.readAllStandardOutput());
    }
}

// The timed cases run for at least two seconds; the heap and conversion cases run a fixed count,
// unrtf once.
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SetPlainText)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TextCrLfCp932)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HeapRtf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeapPlainText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RtfToText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnrtfHtml)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps every result so the ratios against their baselines come out of the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Times are in each benchmark's unit, milliseconds for all here; a later run with the
            // same name overwrites the earlier one.
            m_time[run.benchmark_name()] = run.GetAdjustedRealTime();
            for (const auto &[name, counter] : run.counters)
                m_counter[run.benchmark_name() + "/" + name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios()
    {
        auto ratio = [](const char *what, double ours, double base, const char *target) {
            // A missing or zero baseline prints 0.00x instead of dividing by zero; the target is
            // only printed, never checked.
            std::printf("%-44s %6.2fx %s\n", what, base > 0 ? ours / base : 0.0, target);
        };
        // Matches by prefix, since the reported names can carry suffixes after the function name;
        // the map's order decides which match comes first, and no match gives 0.
        const auto time = [this](const std::string &prefix) {
            for (const auto &[name, value] : m_time)
                if (name.rfind(prefix, 0) == 0)
                    return value;
            return 0.0;
        };
        // The key is the benchmark name, a slash and the counter name, so a prefix such as
        // "BM_HeapRtf" finds that benchmark's heap_MB.
        const auto counter = [this](const std::string &prefix) {
            for (const auto &[name, value] : m_counter)
                if (name.rfind(prefix, 0) == 0)
                    return value;
            return 0.0;
        };
        std::printf("\nMemo: %.1f MB of RTF\n", memo().rtf.size() / 1e6);
        ratio("read RTF / setPlainText", time("BM_ReadRtf"), time("BM_SetPlainText"), "(<= 1.5)");
        ratio("write RTF / withCrLf + Cp932::encode", time("BM_WriteRtf"), time("BM_TextCrLfCp932"),
              "(<= 1.5)");
        ratio("heap of RTF read / setPlainText", counter("BM_HeapRtf"), counter("BM_HeapPlainText"),
              "(<= 1.5)");
        ratio("our RTF to text / unrtf --html", time("BM_RtfToText"), time("BM_UnrtfHtml"), "");
    }

private:
    std::map<std::string, double> m_time;
    std::map<std::string, double> m_counter;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is made, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Called after all benchmarks have run, so every time and counter it needs has been recorded.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
