// Commands at the end of a long memo list against the same commands on a list of ten
// titles: the switch to the last memo, the save of a new title, the delete of the last memo
// and the move of the last entry up, each with the list file written as the command writes
// it and the window painted afterwards. The long list has PENNROY_BENCH_MEMOS titles (ten
// thousand unless asked).
//
// Beside them, what every list write costs whatever the command: the file replaced whole and
// flushed to the disk, so that a crash leaves the old list or the new one, and the test that
// the file is still the one last written, which reads it.

#include "bench/WindowsBenchmark.h"
#include "platform/files/FileSystem.h"
#include "platform/richedit/RichEdit.h"
#include "platform/widgets/ListBox.h"
#include "store/ListFile.h"
#include "tests/support/ProgramWindows.h"
#include "ui/UiTexts.h"

#include "RatioReporter.h"
#include "ScaleFolder.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = ScriptedDialogs::Kind;

namespace {

constexpr int ShortList = 10;
const int LongList = ScaleFolder::requestedCount(10'000);

struct Program
{
    explicit Program(int count)
        : folder(count, ScaleFolder::Memos::Ends)
        , windows(folder.folder())
    {
        windows.dialogs.setFailureHandler(
            [](const QString &message) { qFatal("unexpected box: %s", qPrintable(message)); });
        windows.start(true);
        QCoreApplication::processEvents();
    }

    TForm6 *main() const { return windows.main(); }
    ListBox *list() const { return windows.main()->ListBox1; }
    int last() const { return list()->count() - 1; }

    // The save command on a title not in the list yet: it is appended and saved.
    void saveNew()
    {
        const QString title = u"新しいメモ %1"_s.arg(++saved);
        main()->Edit1->setText(title);
        windows.dialogs.expect(Kind::Information, UiTexts::savingAs(title));
        main()->Button1Click();
    }
    // The delete command on the last entry, answered yes.
    void deleteLast()
    {
        list()->setItemIndex(last());
        windows.dialogs.expect(Kind::Question, UiTexts::askDelete(list()->entry(last())),
                               DialogButton::Yes);
        main()->Button4Click();
    }

    ScaleFolder folder;
    ProgramWindows windows;
    int saved = 0;
};

// Made on first use and gone before the application object, as widgets must be.
std::map<int, std::unique_ptr<Program>> programs;

Program &program(int count)
{
    std::unique_ptr<Program> &p = programs[count];
    if (!p)
        p = std::make_unique<Program>(count);
    return *p;
}

void paint()
{
    QCoreApplication::processEvents();
}

void switchToLast(benchmark::State &state)
{
    Program &p = program(int(state.range(0)));
    int back = 0;
    for (auto _ : state) {
        // The last two memos in turn, as the user picks them.
        p.list()->setItemIndex(p.last() - back);
        p.main()->ListBox1Click();
        paint();
        back = 1 - back;
    }
}

void saveNewTitle(benchmark::State &state)
{
    Program &p = program(int(state.range(0)));
    for (auto _ : state) {
        p.saveNew();
        paint();
        state.PauseTiming();
        p.deleteLast();
        paint();
        state.ResumeTiming();
    }
}

void deleteLast(benchmark::State &state)
{
    Program &p = program(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        p.saveNew();
        paint();
        state.ResumeTiming();
        p.deleteLast();
        paint();
    }
}

void moveLastUp(benchmark::State &state)
{
    Program &p = program(int(state.range(0)));
    for (auto _ : state) {
        p.list()->setItemIndex(p.last());
        p.main()->N31Click();
        paint();
    }
}

// The list file of count titles written as every list write writes it, and then tested as
// the next write tests it.
void replaceListFile(benchmark::State &state)
{
    const ScaleFolder scale(int(state.range(0)), ScaleFolder::Memos::Ends);
    const QString path = scale.folder().listFile();
    const QByteArray bytes = ListFile::serialize(scale.titles(), std::nullopt).bytes;
    for (auto _ : state) {
        FileSystem::writeWholeFile(path, bytes);
        if (!FileSystem::fileHolds(path, bytes))
            state.SkipWithError("the list file does not hold what was written");
    }
}

void printRatios(const RatioReporter &reporter)
{
    std::printf("\n%d titles against %d\n", LongList, ShortList);
    const auto time = [&reporter](const std::string &command, int count) {
        return reporter.time(command + '/' + std::to_string(count));
    };
    for (const char *command : {"switchToLast", "saveNewTitle", "deleteLast", "moveLastUp"}) {
        const double shortTime = time(command, ShortList);
        const double longTime = time(command, LongList);
        if (shortTime > 0 && longTime > 0)
            std::printf("%-14s %6.2fx (<= 2)\n", command, longTime / shortTime);
    }
    // How much of a long list's command its list write takes, set against the short
    // commands: above 2 the write alone keeps a command from its goal.
    const double shortReplace = time("replaceListFile", ShortList);
    const double longReplace = time("replaceListFile", LongList);
    if (shortReplace > 0 && longReplace > 0) {
        std::printf("%-14s %6.2fx\n", "list write", longReplace / shortReplace);
        std::printf("the list write of %d titles alone, against each whole command on %d:\n",
                    LongList, ShortList);
        for (const char *command : {"saveNewTitle", "deleteLast", "moveLastUp"}) {
            if (const double shortTime = time(command, ShortList); shortTime > 0)
                std::printf("%-14s %6.2fx\n", command, longReplace / shortTime);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const WindowsBenchmark windows(argc, argv);
    for (const auto &[name, command] :
         {std::pair {"switchToLast", &switchToLast}, std::pair {"saveNewTitle", &saveNewTitle},
          std::pair {"deleteLast", &deleteLast}, std::pair {"moveLastUp", &moveLastUp},
          std::pair {"replaceListFile", &replaceListFile}}) {
        benchmark::RegisterBenchmark(name, command)
            ->Arg(ShortList)
            ->Arg(LongList)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    programs.clear();
    benchmark::Shutdown();
    return 0;
}
