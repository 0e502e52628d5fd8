// Counting a search text in a large memo must stay linear whatever the search text looks
// like. Each case counts a 1,000-unit search text in 10,000,000 units of "a":
//   benign      "b" x 1000: fails on its first unit everywhere
//   nearMatch   "a" x 999 then "b": matches 999 units at every position, then fails
//   nearMatchBackwards  "b" then "a" x 999: the same for a searcher comparing from the end
//   periodic    "a" x 1000: an occurrence at every position, each counted
//   alternating "b" x 1000 in "ab" repeated: the first unit compared is found every other unit
// and, as the baseline, scan: a vectorised scan of the same text for a unit it never holds
// (QStringView::indexOf, Qt's memchr for UTF-16 units), the most any search can hope for.
// At the end each case's time is printed relative to the benign one and to the scan.
#include "search/SearchPrimitives.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int TextLength = 10'000'000;
constexpr int SearchLength = 1'000;

const QString &memoText()
{
    static const QString text(TextLength, u'a');
    return text;
}

const QString &alternatingText()
{
    static const QString text = QStringLiteral("ab").repeated(TextLength / 2);
    return text;
}

void countIn(benchmark::State &state, const QString &searchText, int expected,
             const QString &text = memoText())
{
    for (auto _ : state) {
        int i = 0;
        int counter = 0;
        CountOccurrences(searchText, text, i, counter);
        benchmark::DoNotOptimize(counter);
        if (counter != expected) {
            state.SkipWithError("wrong count");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * TextLength);
}

void benign(benchmark::State &state)
{
    countIn(state, QString(SearchLength, u'b'), 0);
}

void nearMatch(benchmark::State &state)
{
    countIn(state, QString(SearchLength - 1, u'a') + u'b', 0);
}

void nearMatchBackwards(benchmark::State &state)
{
    countIn(state, u'b' + QString(SearchLength - 1, u'a'), 0);
}

void periodic(benchmark::State &state)
{
    countIn(state, QString(SearchLength, u'a'), TextLength - SearchLength + 1);
}

void alternating(benchmark::State &state)
{
    countIn(state, QString(SearchLength, u'b'), 0, alternatingText());
}

void scan(benchmark::State &state)
{
    const QString &text = memoText();
    for (auto _ : state) {
        const qsizetype found = QStringView(text).indexOf(u'b');
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * TextLength);
}

BENCHMARK(scan)->Unit(benchmark::kMillisecond);
BENCHMARK(benign)->Unit(benchmark::kMillisecond);
BENCHMARK(nearMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(nearMatchBackwards)->Unit(benchmark::kMillisecond);
BENCHMARK(periodic)->Unit(benchmark::kMillisecond);
BENCHMARK(alternating)->Unit(benchmark::kMillisecond);

// Prints each case's time as a multiple of the benign case's and of the scan's, measured in the
// same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the case, else its one run.
        for (const Run &run : runs) {
            const bool single = run.run_type == Run::RT_Iteration;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            const bool median = aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (single || median))
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_times.find("benign");
        const auto scan = m_times.find("scan");
        if (base == m_times.end() || scan == m_times.end())
            return;
        for (const auto &[name, time] : m_times) {
            std::printf("%-20s %.2fx benign  %.2fx scan\n", name.c_str(), time / base->second,
                        time / scan->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
