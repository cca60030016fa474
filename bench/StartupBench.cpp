// The program's start: the real ornavex started again and again, timed from
// the process start to the first completed paint of its main window, which
// the start-up probe reports (ORNAVEX_STARTUP_PROBE=quit). Once with a new
// project, once with a small project on the command line. Needs an X
// display: run it under xvfb-run, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench/StartupBench
// ORNAVEX_BENCH_PROGRAM names another build of the program to time (a kept
// "before" copy, for runs alternating with the current one).
// Goal: median under 250 ms.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "../tools/screencheck/StartupFixture.h"
#include "BenchMain.h"

namespace {

QTemporaryDir& Work()
{
  static QTemporaryDir dir;
  return dir;
}

struct TStart {
  /// Milliseconds from the process start to the probe's paint line; -1 when it never came.
  double Ms = -1;
  /// Shared objects the program had loaded by its first paint.
  int Libraries = 0;
};

TStart TimeToFirstPaint(const QStringList& Arguments)
{
  QProcess ornavex;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ORNAVEX_STARTUP_PROBE"), QStringLiteral("quit"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // A settings folder of its own: no autosave of the user's is reopened.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), Work().filePath(QStringLiteral("config")));
  ornavex.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  const QString other = qEnvironmentVariable("ORNAVEX_BENCH_PROGRAM");
  ornavex.start(other.isEmpty() ? QStringLiteral(ORNAVEX_PROGRAM) : other, Arguments);
  TStart start;
  bool ended = false;
  while (!ended && ornavex.waitForReadyRead(30000)) {
    while (ornavex.canReadLine()) {
      const QByteArray line = ornavex.readLine().trimmed();
      if (line.startsWith("ornavex-probe painted"))
        start.Ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      else if (line.startsWith("ornavex-probe libraries "))
        start.Libraries = line.mid(24).toInt();
      else if (line == "ornavex-probe end")
        ended = true;
    }
  }
  if (!ornavex.waitForFinished(30000))
    ornavex.kill();
  ornavex.waitForFinished(10000);
  return start;
}

void RunStarts(benchmark::State& State, const QStringList& Arguments)
{
  for (auto _ : State) {
    const TStart start = TimeToFirstPaint(Arguments);
    if (start.Ms < 0) {
      State.SkipWithError("the program reported no paint (is there an X display?)");
      return;
    }
    State.SetIterationTime(start.Ms / 1000.0);
    State.counters["libraries"] = start.Libraries;
  }
}

void BM_StartNewProject(benchmark::State& State) { RunStarts(State, {}); }

void BM_StartWithSmallProject(benchmark::State& State)
{
  const QString fixture = Work().filePath(QStringLiteral("kucuk.opt"));
  if (!QFileInfo(fixture).isFile() && !WriteStartupFixture(fixture)) {
    State.SkipWithError("the fixture project could not be written");
    return;
  }
  RunStarts(State, {fixture});
}

// One start per repetition: the median aggregate is the median start.
BENCHMARK(BM_StartNewProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartWithSmallProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(21)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
  // The bench itself needs no window; the program it starts uses the display.
  return RunBenchmarks<QCoreApplication>(argc, argv);
}
