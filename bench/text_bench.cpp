// Conversions of a 10 MB memo: reading a code page 932 file, writing an export, and the
// RTF writer's one-character-at-a-time path.

#include "platform/text/Cp932.h"
#include "platform/text/TextCodec.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype TenMegabytes = 10 * 1024 * 1024;

// Japanese prose with ASCII, half-width katakana, NEC and IBM characters and line breaks.
QString memoText()
{
    const QString line = u"メモ帳の本文 Memo 123 ｱｲｳ ①Ⅰ纊ⅰ ～∥－ 日本語の文章です。\r\n"_s;
    QString text;
    text.reserve(TenMegabytes / 2 + line.size());
    while (text.size() < TenMegabytes / 2)
        text += line;
    return text;
}

void decodeCp932(benchmark::State &state)
{
    const QByteArray bytes = Cp932::encode(memoText());
    for (auto _ : state)
        benchmark::DoNotOptimize(Cp932::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void encodeCp932(benchmark::State &state)
{
    const QString text = memoText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Cp932::encode(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void encodeUnitEachCharacter(benchmark::State &state)
{
    const QString text = memoText();
    for (auto _ : state) {
        QByteArray out;
        out.reserve(text.size() * 2);
        char bytes[2];
        for (const QChar unit : text) {
            const int length = Cp932::encodeUnit(unit.unicode(), bytes);
            if (length > 0)
                out.append(bytes, length);
            else
                out.append('?');
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void decodeUtf16LE(benchmark::State &state)
{
    const QByteArray bytes = TextCodec::encode(memoText(), TextEncoding::Utf16LE);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::decode(bytes, TextEncoding::Utf16LE));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void decodeCodePage936(benchmark::State &state)
{
    // An RTF run of GBK text broken by line breaks, as a reader hands it over.
    QByteArray bytes;
    while (bytes.size() < TenMegabytes)
        bytes += "\xD6\xD0\xCE\xC4\xB5\xC4\xCE\xC4\xB1\xBE abc\r\n"_ba;
    for (auto _ : state)
        benchmark::DoNotOptimize(TextCodec::decodeCodePage(bytes, 936));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(decodeCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeUnitEachCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeUtf16LE)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCodePage936)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
