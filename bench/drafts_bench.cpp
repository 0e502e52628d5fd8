#include "bench/LongMemo.h"
#include "bench/RatioReporter.h"
#include "drafts/DraftEditRecorder.h"
#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftShadow.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// What a draft costs the window's thread and the writer's, on long memos: a typed character
// recorded as an edit against the two ways of taking the whole memo on the window's thread
// (an RTF encoding, a clone), and the writer's draft of the memo from its shadow. Then the list
// of 破棄した変更 with many long drafts: the drafts' headers read against a bare listing of
// the folder's names and sizes, and against reading one of the drafts whole.

namespace {

constexpr int megabyte = 1'000'000;

// The editor's document: the memo read as a load reads it, with the layout every shown
// document has.
struct Editor
{
    std::unique_ptr<QTextDocument> document;

    explicit Editor(int bytes)
        : document(std::move(MemoDocument::read(LongMemo::rtf(bytes)).document))
    {
        document->documentLayout();
    }
};

// A character typed in the middle and taken away again: two edits, the memo unchanged.
void typeAndDelete(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.setPosition(document->characterCount() / 2);
    cursor.insertText(QStringLiteral("字"));
    cursor.deletePreviousChar();
}

void BM_TypeWithoutRecorder(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    for (auto _ : state)
        typeAndDelete(editor.document.get());
}

void BM_TypeRecorded(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    DraftEditRecorder recorder(editor.document.get());
    for (auto _ : state) {
        typeAndDelete(editor.document.get());
        benchmark::DoNotOptimize(recorder.takeEdits());
    }
}

void BM_WriteRtf(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfWriter::write(editor.document.get()));
}

void BM_Clone(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    for (auto _ : state)
        delete editor.document->clone();
}

// The writer's side of one typed character: the edits replayed on the shadow, the memo
// encoded from it, its line that differs from the memo found, and the live draft written
// (atomic replace, synced).
void BM_WriterDraft(benchmark::State &state)
{
    const QByteArray memo = LongMemo::rtf(int(state.range(0)));
    Editor editor(int(state.range(0)));
    DraftEditRecorder recorder(editor.document.get());
    DraftShadow shadow;
    shadow.rebase(memo, DraftShadow::Base::MemoFile); // its preview compared with the memo
    benchmark::DoNotOptimize(shadow.document()); // read now, not in the first iteration
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
    DraftFolder folder(stateHome.filePath(QStringLiteral("program")));
    if (!folder.claim()) {
        state.SkipWithError("cannot claim the drafts folder");
        return;
    }
    Draft draft;
    draft.title = QStringLiteral("memo");
    for (auto _ : state) {
        state.PauseTiming();
        typeAndDelete(editor.document.get());
        const QList<DraftEdit> edits = recorder.takeEdits();
        state.ResumeTiming();
        for (const DraftEdit &edit : edits)
            shadow.apply(edit);
        draft.body = shadow.body();
        draft.preview = shadow.preview().text;
        folder.writeLive(draft);
    }
    state.SetBytesProcessed(state.iterations() * memo.size());
}

// The two parts of the writer's draft apart: the shadow brought up to date and encoded, and
// the draft's file written.
void BM_ShadowEncode(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    DraftEditRecorder recorder(editor.document.get());
    DraftShadow shadow;
    shadow.rebase(LongMemo::rtf(int(state.range(0))));
    benchmark::DoNotOptimize(shadow.document()); // read now, not in the first iteration
    for (auto _ : state) {
        state.PauseTiming();
        typeAndDelete(editor.document.get());
        const QList<DraftEdit> edits = recorder.takeEdits();
        state.ResumeTiming();
        for (const DraftEdit &edit : edits)
            shadow.apply(edit);
        benchmark::DoNotOptimize(shadow.body());
    }
}

void BM_WriteDraftFile(benchmark::State &state)
{
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
    DraftFolder folder(stateHome.filePath(QStringLiteral("program")));
    if (!folder.claim()) {
        state.SkipWithError("cannot claim the drafts folder");
        return;
    }
    Draft draft;
    draft.title = QStringLiteral("memo");
    draft.body = LongMemo::rtf(int(state.range(0)));
    for (auto _ : state)
        folder.writeLive(draft);
}

// 150 dropped drafts of 10 MB each, made once for the listing benchmarks.
constexpr int manyDrafts = 150;
constexpr int draftBytes = 10 * megabyte;

class ManyDrafts
{
public:
    static ManyDrafts &instance()
    {
        static ManyDrafts drafts;
        return drafts;
    }
    DraftFolder &folder() { return *m_folder; }
    QString droppedFolder() const { return m_folder->path() + QStringLiteral("/dropped"); }
    bool isReady() const { return m_ready; }

private:
    ManyDrafts()
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_stateHome.path()));
        m_folder = std::make_unique<DraftFolder>(m_stateHome.filePath(QStringLiteral("many")));
        if (!m_folder->claim())
            return;
        QDateTime clock = QDateTime::currentDateTimeUtc();
        m_folder->setClock([&clock] { return clock = clock.addSecs(1); });
        Draft draft;
        draft.body = QByteArray(draftBytes, 'x');
        draft.cause = DropCause::Switch;
        for (int i = 0; i < manyDrafts; ++i) {
            draft.title = QStringLiteral("memo %1").arg(i);
            draft.preview = draft.title;
            // Each body its own: no two drafts are the same changes.
            draft.body.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
            draft.savedAt = clock;
            m_folder->drop(draft);
        }
        m_folder->setClock([] { return QDateTime::currentDateTimeUtc(); });
        m_ready = m_folder->dropped().size() == manyDrafts;
    }

    QTemporaryDir m_stateHome;
    std::unique_ptr<DraftFolder> m_folder;
    bool m_ready = false;
};

// The list of 破棄した変更: every draft's header.
void BM_ListManyDrafts(benchmark::State &state)
{
    ManyDrafts &drafts = ManyDrafts::instance();
    if (!drafts.isReady()) {
        state.SkipWithError("cannot make the drafts");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(drafts.folder().dropped());
}

// The least any listing does: the folder's names and each file's size.
void BM_ListNamesAndSizes(benchmark::State &state)
{
    ManyDrafts &drafts = ManyDrafts::instance();
    for (auto _ : state) {
        const QDir folder(drafts.droppedFolder());
        qint64 total = 0;
        for (const QString &name : folder.entryList(QDir::Files))
            total += QFileInfo(folder.filePath(name)).size();
        benchmark::DoNotOptimize(total);
    }
}

// One of the drafts read whole, as 開く reads it.
void BM_ReadOneDraftWhole(benchmark::State &state)
{
    ManyDrafts &drafts = ManyDrafts::instance();
    const QString id = drafts.folder().dropped().value(0).id;
    for (auto _ : state)
        benchmark::DoNotOptimize(drafts.folder().droppedDraft(id));
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when not there.
long statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong() * 1024;
    }
    return 0;
}

// The most memory the first listing adds to the process: its peak resident size, reset just
// before, against its resident size then. -1 when the peak can't be reset.
long listingMemoryGrowth()
{
    ManyDrafts &drafts = ManyDrafts::instance();
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const long before = statusBytes("VmRSS");
    benchmark::DoNotOptimize(drafts.folder().dropped());
    return statusBytes("VmHWM") - before;
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(1 * megabyte)->Arg(30 * megabyte)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TypeWithoutRecorder)->Apply(sizes);
BENCHMARK(BM_TypeRecorded)->Apply(sizes);
BENCHMARK(BM_WriteRtf)->Apply(sizes);
BENCHMARK(BM_Clone)->Apply(sizes);
BENCHMARK(BM_WriterDraft)->Apply(sizes);
BENCHMARK(BM_ShadowEncode)->Apply(sizes);
BENCHMARK(BM_WriteDraftFile)->Apply(sizes);
BENCHMARK(BM_ListNamesAndSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListManyDrafts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOneDraftWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Measured before any benchmark has grown the process.
    const long listingGrowth = listingMemoryGrowth();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto ratio = [](const char *what, double ours, double base) {
        std::printf("%-58s %12.6f\n", what, base > 0 ? ours / base : 0.0);
    };
    std::printf("\n");
    for (const char *size : {"1000000", "30000000"}) {
        const auto time = [&reporter, size](const std::string &name) {
            return reporter.time(name + "/" + size);
        };
        const double recorded = time("BM_TypeRecorded");
        const double bare = time("BM_TypeWithoutRecorder");
        std::printf("memo of %s bytes of RTF:\n", size);
        ratio("  typed character recorded / typed character alone", recorded, bare);
        ratio("  typed character recorded / RtfWriter::write", recorded, time("BM_WriteRtf"));
        ratio("  typed character recorded / QTextDocument::clone", recorded, time("BM_Clone"));
        ratio("  recorder's own share / RtfWriter::write", recorded - bare, time("BM_WriteRtf"));
        ratio("  writer's draft / RtfWriter::write", time("BM_WriterDraft"), time("BM_WriteRtf"));
        ratio("    shadow updated and encoded / RtfWriter::write", time("BM_ShadowEncode"),
              time("BM_WriteRtf"));
        ratio("    draft file written, synced / RtfWriter::write", time("BM_WriteDraftFile"),
              time("BM_WriteRtf"));
    }
    std::printf("%d dropped drafts of %d bytes:\n", manyDrafts, draftBytes);
    ratio("  listed (headers) / names and sizes listed", reporter.time("BM_ListManyDrafts"),
          reporter.time("BM_ListNamesAndSizes"));
    ratio("  listed (headers) / one draft read whole", reporter.time("BM_ListManyDrafts"),
          reporter.time("BM_ReadOneDraftWhole"));
    ratio("  memory the first listing adds / one draft's bytes", double(listingGrowth),
          double(draftBytes));
    std::printf("  (the first listing added %.1f MB at its peak)\n", listingGrowth / 1e6);
    benchmark::Shutdown();
    return 0;
}
