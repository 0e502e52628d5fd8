#include "bench/LongMemo.h"
#include "bench/RatioReporter.h"
#include "drafts/DraftEditRecorder.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftShadow.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// What a draft costs the window's thread and the writer's, on long memos: a typed character
// recorded as an edit against the two ways of taking the whole memo on the window's thread
// (an RTF encoding, a clone), and the writer's draft of the memo from its shadow.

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
// encoded from it, and the live draft written (atomic replace, synced).
void BM_WriterDraft(benchmark::State &state)
{
    const QByteArray memo = LongMemo::rtf(int(state.range(0)));
    Editor editor(int(state.range(0)));
    DraftEditRecorder recorder(editor.document.get());
    DraftShadow shadow;
    shadow.rebase(memo);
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
        draft.firstLine = shadow.firstLine();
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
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
    benchmark::Shutdown();
    return 0;
}
