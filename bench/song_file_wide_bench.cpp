#include "model/vrn_file.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A file whose song object holds one line override per line and many members the reader does not
// know: reading must stay linear in the number of members however many there are.
std::string wideFile(int members)
{
    std::string text = R"({"formatVersion": 1, "song": {"lineAutoChordNotes": {)";
    for (int i = 0; i < members; ++i) {
        text += (i ? ", \"" : "\"") + std::to_string(i) + "\": \"root\"";
    }
    text += "}";
    for (int i = 0; i < members; ++i) {
        text += ", \"extra" + std::to_string(i) + "\": " + std::to_string(i);
    }
    text += "}}";
    return text;
}

void BM_DecodeWideObjects(benchmark::State& state)
{
    const std::string text = wideFile(static_cast<int>(state.range(0)));
    const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
    // The first reads touch fresh memory, a page fault every few members; at the largest size one read
    // is all the timed run makes, so it would time the faults instead of the reading.
    for (int i = 0; i < 2; ++i) {
        benchmark::DoNotOptimize(VrnFile::decodeUtf8(view));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::decodeUtf8(view));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

std::string nestedFile(int depth)
{
    std::string text = R"({"formatVersion": 1, "song": {"x": )";
    for (int i = 0; i < depth; ++i) {
        text += R"({"a": )";
    }
    text += "0";
    for (int i = 0; i < depth; ++i) {
        text += R"(, "b": 0})";
    }
    text += "}}";
    return text;
}

// Objects nested in objects up to just below the reader's depth limit, each followed by a sibling
// member: growing an outer object must not copy what is nested in it.
void BM_DecodeNestedObjectsBelowTheDepthLimit(benchmark::State& state)
{
    const std::string text = nestedFile(static_cast<int>(state.range(0)));
    const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::decodeUtf8(view));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The same nesting far past the limit: the file is refused where it first goes too deep, so the
// refusal costs the same however deep the rest of the file would go.
void BM_RefuseObjectsNestedPastTheDepthLimit(benchmark::State& state)
{
    const std::string text = nestedFile(static_cast<int>(state.range(0)));
    const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(VrnFile::decodeUtf8(view));
            state.SkipWithError("a file nested this deep was read instead of refused");
            break;
        } catch (const VrnTooDeepError&) {
        }
    }
}

}  // namespace

BENCHMARK(BM_DecodeNestedObjectsBelowTheDepthLimit)->Arg(8)->Arg(30)->Arg(60);
BENCHMARK(BM_RefuseObjectsNestedPastTheDepthLimit)->RangeMultiplier(16)->Range(1 << 10, 1 << 18);
// From where the members of an object outgrow the processor's caches to four times beyond.
BENCHMARK(BM_DecodeWideObjects)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
