// Reading song files whose objects are very wide (BM_DecodeWideObjects: many members) or deep
// (BM_DecodeNestedObjects: objects in objects, as deep as the reader allows), and refusing one nested
// deeper (BM_RefuseTooDeepFile). The complexity lines of the report show how the times grow.

#include "model/json_tree_reader.h"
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

// Objects nested in objects, each followed by a sibling member.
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

// As deep as a file may go (the file's object and the song's take two of the reader's levels): growing
// an outer object must not copy what is nested in it.
void BM_DecodeNestedObjects(benchmark::State& state)
{
    const std::string text = nestedFile(static_cast<int>(state.range(0)));
    const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(VrnFile::decodeUtf8(view));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Deeper than the reader allows: the file is refused when the level too many opens, so the time does
// not grow with what follows it.
void BM_RefuseTooDeepFile(benchmark::State& state)
{
    const std::string text = nestedFile(static_cast<int>(state.range(0)));
    const QByteArrayView view(text.data(), static_cast<qsizetype>(text.size()));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(VrnFile::decodeUtf8(view));
            state.SkipWithError("a file nested too deep was read");
            break;
        } catch (const VrnTooDeepError&) {
        }
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_DecodeNestedObjects)->Arg(15)->Arg(30)->Arg(kJsonMaxDepth - 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefuseTooDeepFile)->RangeMultiplier(16)->Range(1 << 8, 1 << 16)->Unit(benchmark::kMicrosecond)->Complexity();
// From where the members of an object outgrow the processor's caches to four times beyond.
BENCHMARK(BM_DecodeWideObjects)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
