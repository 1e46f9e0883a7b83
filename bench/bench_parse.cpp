// Parsing data files of many small objects at 1, 2 and 4 MB: the time per byte stays the
// same as the input grows (the bytes-per-second column is flat), so no step of the
// parse costs more than its own input.

#include "platform/reflect/JsonFile.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace sneak;

namespace {

// An object holding an array of small objects, about `bytes` long.
std::string ManySmallObjects(size_t bytes) {
    std::string text = "{\"objects\":[";
    for (size_t i = 0; text.size() < bytes; ++i)
        text += (i ? "," : "") + std::string("{\"name\":\"o") + std::to_string(i) +
                "\",\"x\":1.5,\"tags\":[]}";
    return text + "]}";
}

void BM_ParseManySmallObjects(benchmark::State& state) {
    const std::string text = ManySmallObjects(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        nlohmann::json doc;
        DataErrors errors;
        if (!ParseJson(text, "bench", doc, errors)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["MB"] = double(state.range(0));
}

// The worst shape for a parent rescan: a million empty objects in one array.
void BM_ParseEmptyObjects(benchmark::State& state) {
    std::string text = "[";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += i ? ",{}" : "{}";
    text += "]";
    for (auto _ : state) {
        nlohmann::json doc;
        DataErrors errors;
        if (!ParseJson(text, "bench", doc, errors)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_ParseManySmallObjects)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEmptyObjects)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
