#pragma once
// The main() of a benchmark that renders with Qt: Google Benchmark inside a QGuiApplication on
// the offscreen platform (no display needed).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace tally::test {

inline int RunOffscreenBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tally::test
