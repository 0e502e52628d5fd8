// The all-memos search over memos of about 4 KB, the text only in the last one: the search
// window's walk against a plain loop that reads, decodes and scans the same files, and against
// a walk that loads every memo into the shown editor. A thousand memos unless
// PENNROY_BENCH_MEMOS asks for more (100000 is a long-used memo folder). Run under a window
// system with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and an accessibility bus (bench/with-a11y-bus)
// to see what a screen reader's user waits for.

#include "bench/WindowsBenchmark.h"
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ListBox.h"
#include "search/MemoText.h"
#include "search/SearchPrimitives.h"
#include "store/MemoFolder.h"
#include "store/StorageLocations.h"
#include "ui/main/Unit6.h"
#include "ui/search/Unit7.h"

#include "RatioReporter.h"
#include "ScaleFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const int MemoCount = ScaleFolder::requestedCount(1000);
const QString needle = u"探し物"_s;

// Nothing in the measured runs shows a box; one that came would be a broken run.
class NoDialogs : public Dialogs
{
public:
    void showMessage(const QString &text) override { fail(text); }
    DialogButton messageDlg(const QString &text, DialogType, ButtonSet) override
    {
        fail(text);
        return DialogButton::Cancel;
    }
    DialogButton messageBox(QWidget *, const QString &text, SystemButtons) override
    {
        fail(text);
        return DialogButton::No;
    }
    void showError(const QString &text) override { fail(text); }
    std::optional<QString> executeSaveDialog(const QString &) override { return std::nullopt; }
    std::optional<QString> executeOpenDialog(const QString &) override { return std::nullopt; }

private:
    static void fail(const QString &text) { qFatal("unexpected box: %s", qPrintable(text)); }
};

// The program folder with its memos and the two windows on it, made once for every run.
struct Program
{
    ScaleFolder folder {MemoCount, ScaleFolder::Memos::All, needle, MemoCount - 1};
    NoDialogs dialogs;
    std::unique_ptr<TForm6> main;
    std::unique_ptr<TForm7> search;

    Program()
    {
        main = std::make_unique<TForm6>(dialogs, folder.folder().executable());
        Form6 = main.get();
        search = std::make_unique<TForm7>(dialogs);
        Form7 = search.get();
        main->show();
        search->show();
        QCoreApplication::processEvents();
    }
    ~Program()
    {
        Form7 = nullptr;
        Form6 = nullptr;
    }

    void checkStoppedOnTheLast(benchmark::State &state) const
    {
        if (main->ListBox1->itemIndex() != MemoCount - 1 || main->RichEdit1->selLength() == 0)
            state.SkipWithError("the walk did not stop on the match in the last memo");
    }
};

// Made on first use and gone before the application object, as widgets must be.
std::unique_ptr<Program> theProgram;

Program &program()
{
    if (!theProgram)
        theProgram = std::make_unique<Program>();
    return *theProgram;
}

void BM_SearchWindowWalk(benchmark::State &state)
{
    Program &p = program();
    p.search->Edit1->setText(needle);
    p.search->CheckBox1->setChecked(true);
    for (auto _ : state) {
        p.search->Button1->setEnabled(true);
        p.search->Button1->click();
    }
    p.checkStoppedOnTheLast(state);
    state.counters["memos/s"]
        = benchmark::Counter(double(state.iterations()) * MemoCount, benchmark::Counter::kIsRate);
}

// What any program has to do at least: read every file, decode its RTF to text, scan it.
void BM_ReadDecodeScanLoop(benchmark::State &state)
{
    Program &p = program();
    const QString programFolder = p.main->book().programFolder();
    for (auto _ : state) {
        // The memo folder opened once for the whole loop: the least any reader of it does.
        const FolderHandle memoFolder = StorageLocations::openMemoFolder(programFolder);
        int found = -1;
        for (int k = 0; k < p.folder.titles().size() && found < 0; ++k) {
            const QByteArray bytes = MemoFolder::readMemo(memoFolder, p.folder.titles()[k]);
            int i = 0, counter = 0;
            CountOccurrences(needle, MemoText::collapsedText(bytes), i, counter);
            if (counter > 0)
                found = k;
        }
        if (found != MemoCount - 1)
            state.SkipWithError("the loop did not find the last memo");
    }
}

// The walk as it would be if every memo passed went through the shown editor.
void BM_LoadEveryMemoWalk(benchmark::State &state)
{
    Program &p = program();
    RichEdit *editor = p.main->RichEdit1;
    ListBox *list = p.main->ListBox1;
    const MemoBook &book = p.main->book();
    for (auto _ : state) {
        list->setItemIndex(0);
        for (int lc = 0; list->itemIndex() == lc; ++lc) {
            const QString title = list->entry(lc);
            editor->loadFromStream(book.readMemo(title));
            p.main->Edit1->setText(title);
            int i = 0, counter = 0;
            CountOccurrences(needle, CollapseLineBreaks(editor->text()), i, counter);
            if (counter > 0) {
                int offset = 0;
                i = FindAfterSelection(needle, CollapseLineBreaks(editor->text()), 0, offset);
                editor->setSelStart(i - 1);
                editor->setSelLength(int(needle.size()));
                break;
            }
            list->setItemIndex(lc + 1);
        }
    }
    p.checkStoppedOnTheLast(state);
}

BENCHMARK(BM_SearchWindowWalk)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadDecodeScanLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LoadEveryMemoWalk)->Unit(benchmark::kMillisecond)->MinTime(3);

void printRatios(const RatioReporter &reporter)
{
    const double walk = reporter.time("BM_SearchWindowWalk");
    std::printf("\n%d memos, %.1f MB of RTF, accessibility %s\n", MemoCount,
                program().folder.memoBytes() / 1e6, QAccessible::isActive() ? "on" : "off");
    std::printf("%-44s %6.2fx (<= 1.5)\n", "search window walk / read-decode-scan loop",
                walk / reporter.time("BM_ReadDecodeScanLoop"));
    // Left out by a filter at large counts: it loads every memo into the editor.
    if (const double loadEvery = reporter.time("BM_LoadEveryMemoWalk"); loadEvery > 0)
        std::printf("%-44s %6.2fx\n", "load-every-memo walk / search window walk",
                    loadEvery / walk);
}

} // namespace

int main(int argc, char **argv)
{
    const WindowsBenchmark windows(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    theProgram.reset();
    benchmark::Shutdown();
    return 0;
}
