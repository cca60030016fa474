#pragma once
// The main every benchmark program shares: the Qt application it needs
// (widgets, painting or neither; the window system offscreen unless one is
// set), then the registered benchmarks.

#include <benchmark/benchmark.h>

#include <QtGlobal>

/// Starts an application of kind TApp, runs Prepare (benchmarks registered at
/// run time), then every benchmark the command line selects, then Finish
/// while the application still stands (widgets kept between benchmarks must
/// go before it).
template <typename TApp, typename TPrepare, typename TFinish>
int RunBenchmarks(int argc, char** argv, TPrepare Prepare, TFinish Finish)
{
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApp app(argc, argv);
  Prepare();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    Finish();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Finish();
  return 0;
}

template <typename TApp, typename TPrepare>
int RunBenchmarks(int argc, char** argv, TPrepare Prepare)
{
  return RunBenchmarks<TApp>(argc, argv, Prepare, [] {});
}

template <typename TApp>
int RunBenchmarks(int argc, char** argv)
{
  return RunBenchmarks<TApp>(argc, argv, [] {});
}
