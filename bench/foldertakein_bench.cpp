// A flood of memo files the list does not name (100,000, or PENNROY_BENCH_MEMOS) taken into the
// memo list, against reading as many listed memos' titles from the list file, in the same run:
// the look at the folder, its stat of each file, the order by time and the list write that
// lists them. Also the start-up's look at a folder whose memos are all listed, which every
// start now pays, against the same read.

#include "book/MemoBook.h"
#include "store/ListFile.h"

#include "RatioReporter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

int memoCount()
{
    const QByteArray asked = qgetenv("PENNROY_BENCH_MEMOS");
    bool ok = false;
    const int count = asked.toInt(&ok);
    return ok && count > 0 ? count : 100'000;
}

const int Count = memoCount();

// A program folder whose memo folder holds count small memos; the list names them all or none.
class Folder
{
public:
    Folder(int count, bool listed)
    {
        QDir(m_dir.path()).mkdir(u"memo"_s);
        QStringList titles;
        titles.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QString title = u"メモ "_s + QString::number(i);
            titles.append(title);
            const QByteArray path = QFile::encodeName(m_dir.filePath(u"memo/"_s + title));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, "{\\rtf1 x}", 9) != 9 || ::close(fd) != 0)
                std::abort();
        }
        m_list = ListFile::serialize(listed ? titles : QStringList(), std::nullopt).bytes;
        resetList();
    }

    QString path() const { return m_dir.path(); }
    // The list file as made.
    void resetList() const
    {
        QFile list(m_dir.filePath(u"list"_s));
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || list.write(m_list) != m_list.size())
            std::abort();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_list;
};

Folder *listedFolder = nullptr;
Folder *unlistedFolder = nullptr;

MemoBook bookRead(const Folder &folder)
{
    MemoBook book(folder.path());
    book.takeListFile(ListFile::read(book.listFilePath()));
    return book;
}

// The baseline: the list file of Count titles read into the memo list.
void readListedTitles(benchmark::State &state)
{
    for (auto _ : state) {
        MemoBook book = bookRead(*listedFolder);
        benchmark::DoNotOptimize(book.titles().size());
    }
}

// The start-up on the same folder, its look at the memo folder included: nothing taken in.
void startUpAllListed(benchmark::State &state)
{
    for (auto _ : state) {
        MemoBook book = bookRead(*listedFolder);
        const MemoBook::TakenIn takenIn = book.takeInFolder();
        if (!takenIn.adopted.isEmpty())
            state.SkipWithError("taken in from a folder listed whole");
    }
}

// The start-up on a memo folder of Count files and an empty list: every file taken in.
void startUpNoneListed(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        unlistedFolder->resetList();
        state.ResumeTiming();
        MemoBook book = bookRead(*unlistedFolder);
        const MemoBook::TakenIn takenIn = book.takeInFolder();
        if (takenIn.adopted.size() != Count)
            state.SkipWithError("not every file taken in");
    }
}

// What no take-in can undercut on this machine: the memo folder listed and each file's status
// asked once, split over every core, with no title, lookup or list made.
void listAndStatusOfEach(benchmark::State &state)
{
    const QByteArray memoFolder = QFile::encodeName(unlistedFolder->path() + u"/memo"_s);
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    for (auto _ : state) {
        const int folder = ::open(memoFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *const stream = ::fdopendir(::dup(folder));
        std::vector<std::string> names;
        while (const dirent *entry = ::readdir(stream))
            names.emplace_back(entry->d_name);
        ::closedir(stream);
        std::vector<std::thread> threads;
        for (unsigned core = 0; core < cores; ++core) {
            threads.emplace_back([&names, folder, core, cores] {
                struct stat status;
                for (size_t i = core; i < names.size(); i += cores)
                    benchmark::DoNotOptimize(
                        ::fstatat(folder, names[i].c_str(), &status, AT_SYMLINK_NOFOLLOW));
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        ::close(folder);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Folder listed(Count, true);
    Folder unlisted(Count, false);
    listedFolder = &listed;
    unlistedFolder = &unlisted;
    // The files just made written out first: their write-back is no part of any run.
    ::sync();
    benchmark::RegisterBenchmark("readListedTitles", readListedTitles)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2)
        ->UseRealTime();
    benchmark::RegisterBenchmark("startUpAllListed", startUpAllListed)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2)
        ->UseRealTime();
    benchmark::RegisterBenchmark("startUpNoneListed", startUpNoneListed)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2)
        ->UseRealTime();
    benchmark::RegisterBenchmark("listAndStatusOfEach", listAndStatusOfEach)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2)
        ->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.time("readListedTitles");
    if (baseline > 0) {
        std::printf("\n%d memo files, against reading as many listed titles\n", Count);
        std::printf("%-18s %6.2fx (<= 2)\n", "none listed",
                    reporter.time("startUpNoneListed") / baseline);
        std::printf("%-18s %6.2fx\n", "all listed", reporter.time("startUpAllListed") / baseline);
    }
    // The start-up reads the list and looks at the memo folder whatever the list holds: the
    // same number of listed memos' titles is taken in at that cost.
    const double allListed = reporter.time("startUpAllListed");
    if (allListed > 0) {
        std::printf("\n%d memo files, against the start-up whose list names them all\n", Count);
        std::printf("%-18s %6.2fx (<= 2)\n", "none listed",
                    reporter.time("startUpNoneListed") / allListed);
        std::printf("%-18s %6.2fx (one status per file, every core, nothing else)\n", "floor",
                    reporter.time("listAndStatusOfEach") / allListed);
    }
    benchmark::Shutdown();
    return 0;
}
