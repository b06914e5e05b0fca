#pragma once

// Benchmarks that build widgets need a QApplication before the first benchmark runs, and the bundled
// fonts so text measures as it does in the program. Their main() is this one function.

#include "base/assets.h"

#include <benchmark/benchmark.h>

#include "bench_application.h"

inline int runWidgetBenchmarks(int argc, char** argv)
{
    benchApplication();
    loadBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
