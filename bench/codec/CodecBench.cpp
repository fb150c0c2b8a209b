// Decoding and encoding of Windows-1252 files (bank returns, broadcast logs) per megabyte.

#include "base/Win1252Codec.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray sampleFile()
{
    QByteArray line = "0001 INSER\xC7\xC3O COMERCIAL  JO\xC3O DA SILVA   000012345 \x80 2024\r\n";
    QByteArray out;
    // Whole lines are appended until the size reaches 1 MiB, so the result ends on a line break
    // and overshoots by less than one line.
    while (out.size() < (1 << 20))
        out += line;
    return out;
}

void BM_Decode(benchmark::State &state)
{
    const QByteArray bytes = sampleFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(TWin1252Codec::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Encode(benchmark::State &state)
{
    const QString text = TWin1252Codec::decode(sampleFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(TWin1252Codec::encode(text));
    // QString::size counts UTF-16 units; a Windows-1252 character takes one unit here and one byte
    // when encoded, so the two counts agree.
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_Decode);
BENCHMARK(BM_Encode);
BENCHMARK_MAIN();
