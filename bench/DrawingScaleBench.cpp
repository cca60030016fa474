// The drawing at 10,000, 100,000 and 1,000,000 figures: paint, the first
// paint after a view change, a selection change, hit tests, rectangle
// selection, insertion with a full undo list and the figure records, each
// beside plain QPainter (or a plain binary stream) doing the same work in the
// same run. The counter "ratio" (ours / plain) is the figure that counts; the
// machine's load moves both sides alike.
//
// The mix: 40 % short lines, 15 % 5-vertex polylines, 10 % arcs, 10 % circles,
// 15 % texts and 10 % three-member groups on 20 layers of an A0 page, shown
// in a 1920 x 1080 view.
//
// Run e.g. ./DrawingScaleBench --benchmark_filter=/100000
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "BenchMain.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TLine.h"
#include "platform/Stream.h"

namespace {

constexpr double PageW = 1189, PageH = 841;  // A0 landscape, mm
constexpr int Layers = 20;
// A clear square in the middle of the page: hit tests there miss everything.
constexpr double HoleX = 580, HoleY = 400, HoleSize = 30;

/// What plain QPainter draws for one figure, in world units.
struct TPlainShape {
  enum Kind { Line, Polyline, Arc, Circle, Text } K;
  std::vector<QPointF> P;  // points; centre for arc/circle; anchor for text
  double R = 0, A1 = 0, A2 = 0;
  QString S;
};

struct TScaleDrawing {
  std::unique_ptr<TVectrune> D;
  std::vector<TPlainShape> Plain;
  std::vector<TFigure*> HitTargets;  // figures a click hits
  size_t BytesPerFigure = 0;
};

size_t HeapInUse() { return mallinfo2().uordblks; }

bool InHole(double X, double Y)
{
  return X > HoleX - 10 && X < HoleX + HoleSize + 10 && Y > HoleY - 10 && Y < HoleY + HoleSize + 10;
}

std::unique_ptr<TScaleDrawing> Build(int64_t N)
{
  auto s = std::make_unique<TScaleDrawing>();
  const size_t heap0 = HeapInUse();
  s->D = std::make_unique<TVectrune>();
  TVectrune& d = *s->D;
  d.resize(1920, 1080);
  d.show();  // offscreen: lays the view out at its size
  d.SetAutoRepaint(false);
  d.SetWorkWidth(PageW);
  d.SetWorkHeight(PageH);
  d.SetRecordUndo(false);
  for (int i = 1; i < Layers; ++i)
    d.AddLayer(QStringLiteral("L%1").arg(i));
  std::mt19937 rng(16);
  std::uniform_real_distribution<double> ux(5, PageW - 25), uy(5, PageH - 25), u01(0, 1);
  auto place = [&](double& X, double& Y) {
    do {
      X = ux(rng), Y = uy(rng);
    } while (InHole(X, Y));
  };
  const TColor colours[4] = {clBlack, 255, 0x008000, 0x800000};
  for (int64_t i = 0; i < N; ++i) {
    const int32_t layer = static_cast<int32_t>(i % Layers);
    const TColor c = colours[i % 4];
    const int k = static_cast<int>(i % 20);  // 8 lines, 3 polylines, 2 arcs, 2 circles, 3 texts, 2 groups
    double x = 0, y = 0;
    place(x, y);
    if (k < 8) {
      const double x2 = x + u01(rng) * 15, y2 = y + u01(rng) * 15;
      d.AddLine(layer, 1, x, y, x2, y2, psSolid, c, rsNone, false);
      s->Plain.push_back({TPlainShape::Line, {QPointF(x, y), QPointF(x2, y2)}});
      if (s->HitTargets.size() < 16)
        s->HitTargets.push_back(d.GetFigure(d.FigureCount() - 1));
    } else if (k < 11) {
      TDoublePointArr pts;
      TPlainShape p{TPlainShape::Polyline, {}};
      for (int v = 0; v < 5; ++v) {
        const double px = x + u01(rng) * 12, py = y + u01(rng) * 12;
        pts.push_back(TDoublePoint{px, py, 0});
        p.P.push_back(QPointF(px, py));
      }
      d.AddPolyline(layer, pts, 1, psSolid, c, rsNone, bsClear, clWhite, false, false);
      s->Plain.push_back(p);
    } else if (k < 13) {
      const double r = 2 + u01(rng) * 6, a1 = u01(rng) * 180, a2 = a1 + 30 + u01(rng) * 200;
      d.AddArc(layer, 1, x, y, r, a1, a2, psSolid, c, bsClear, clWhite, asOpen, false);
      s->Plain.push_back({TPlainShape::Arc, {QPointF(x, y)}, r, a1, a2});
    } else if (k < 15) {
      const double r = 1 + u01(rng) * 6;
      d.AddCircle(layer, 1, x, y, r, psSolid, c, bsClear, clWhite, false);
      s->Plain.push_back({TPlainShape::Circle, {QPointF(x, y)}, r});
    } else if (k < 18) {
      const QString t = QStringLiteral("Boru %1").arg(i % 997);
      d.AddText(layer, t, x, y, 0, 3, 0, QStringLiteral("DejaVu Sans"), 162, c, false);
      TPlainShape p{TPlainShape::Text, {QPointF(x, y)}};
      p.S = t;
      s->Plain.push_back(p);
    } else {
      auto g = std::make_unique<TFigureGrp>(d.GetLayer(layer), &d);
      for (int m = 0; m < 3; ++m) {
        const double mx = x + m * 3, my = y + u01(rng) * 5;
        g->AddFigure(std::make_unique<TLine>(1, mx, my, mx + 4, my + 4, psSolid, c, rsNone, d.GetLayer(layer), 1, &d));
        s->Plain.push_back({TPlainShape::Line, {QPointF(mx, my), QPointF(mx + 4, my + 4)}});
      }
      d.AddFigure(layer, std::move(g), false);
    }
  }
  d.SetRecordUndo(true);
  s->BytesPerFigure = N > 0 ? (HeapInUse() - std::min(HeapInUse(), heap0)) / static_cast<size_t>(N) : 0;
  d.FitToWindow();
  d.PaintNow();
  return s;
}

/// The drawing of the size asked last; its widgets go before the application.
std::map<int64_t, std::unique_ptr<TScaleDrawing>> cache;

TScaleDrawing& Drawing(int64_t N)
{
  auto& slot = cache[N];
  if (!slot) {
    cache.clear();  // one drawing at a time keeps the memory in bounds
    auto& fresh = cache[N];
    fresh = Build(N);
    return *fresh;
  }
  return *slot;
}

/// Plain QPainter drawing of the figures that reach Visible (all when null),
/// through the view's own world-to-pixel mapping.
void PlainPaint(TScaleDrawing& S, QImage& Image, const TDoubleRect* Visible)
{
  TVectrune& d = *S.D;
  Image.fill(Qt::white);
  QPainter p(&Image);
  p.setRenderHint(QPainter::Antialiasing, false);
  double ox = 0, oy = 0, ux = 1, uy = 0;
  d.WorldToSurface(ox, oy);
  d.WorldToSurface(ux, uy);
  const double sx = ux - ox;  // pixels per mm
  double ax = 0, ay = 1;
  d.WorldToSurface(ax, ay);
  const double sy = ay - oy;
  auto dev = [&](const QPointF& W) { return QPointF(ox + W.x() * sx, oy + W.y() * sy); };
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(1, static_cast<int>(3 * std::fabs(sx))));
  p.setFont(font);
  double vl = 0, vt = 0, vr = 0, vb = 0;
  if (Visible) {
    vl = std::min(Visible->Left, Visible->Right), vr = std::max(Visible->Left, Visible->Right);
    vt = std::min(Visible->Top, Visible->Bottom), vb = std::max(Visible->Top, Visible->Bottom);
  }
  for (const TPlainShape& s : S.Plain) {
    if (Visible) {
      double l = s.P[0].x(), r = l, t = s.P[0].y(), b = t;
      for (const QPointF& q : s.P)
        l = std::min(l, q.x()), r = std::max(r, q.x()), t = std::min(t, q.y()), b = std::max(b, q.y());
      const double m = s.R + (s.K == TPlainShape::Text ? 20 : 0);
      if (r + m < vl || l - m > vr || b + m < vt || t - m > vb)
        continue;
    }
    p.setPen(QPen(Qt::black, 1));
    switch (s.K) {
    case TPlainShape::Line: p.drawLine(dev(s.P[0]), dev(s.P[1])); break;
    case TPlainShape::Polyline: {
      QPointF q[5];
      for (int i = 0; i < 5; ++i)
        q[i] = dev(s.P[static_cast<size_t>(i)]);
      p.drawPolyline(q, 5);
      break;
    }
    case TPlainShape::Arc:
    case TPlainShape::Circle: {
      const QPointF c = dev(s.P[0]);
      const double r = s.R * std::fabs(sx);
      const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
      if (s.K == TPlainShape::Circle)
        p.drawEllipse(box);
      else
        p.drawArc(box, static_cast<int>(s.A1 * 16), static_cast<int>((s.A2 - s.A1) * 16));
      break;
    }
    case TPlainShape::Text: p.drawText(dev(s.P[0]), s.S); break;
    }
  }
}

template <class F>
double MedianMs(int Runs, F&& Work)
{
  std::vector<double> t;
  for (int i = 0; i < Runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    Work();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

/// Reports the plain side and the ratio of the measured mean to it.
void Compare(benchmark::State& State, double OursMs, double PlainMs)
{
  State.counters["ours_ms"] = OursMs;
  State.counters["plain_ms"] = PlainMs;
  State.counters["ratio"] = PlainMs > 0 ? OursMs / PlainMs : 0;
}

/// Zooms so that about 15 % of the page is in view.
void ZoomToPart(TVectrune& D)
{
  D.ZoomToRect(TDoubleRect{PageW * 0.3, PageH * 0.3, PageW * 0.3 + PageW * 0.39, PageH * 0.3 + PageH * 0.39});
  // Zooming to a rectangle turns automatic repaint on: each row paints once per step itself.
  D.SetAutoRepaint(false);
}

void SteadyPaint(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  s.D->FitToWindow();
  s.D->PaintNow();
  QImage plain(1920, 1080, QImage::Format_RGB32);
  const double plainMs = MedianMs(3, [&] { PlainPaint(s, plain, nullptr); });
  double total = 0;
  int n = 0;
  for (auto _ : State) {
    total += MedianMs(1, [&] { s.D->PaintNow(); });
    ++n;
  }
  Compare(State, total / n, plainMs);
}

/// Zooms to about 15 % of the page, then times each view change Step makes
/// (with the iteration's parity) followed by the paint it asks for, against
/// the plain drawing of the figures then in view.
template <class F>
void FirstPaintAfterEach(benchmark::State& State, F&& Step)
{
  TScaleDrawing& s = Drawing(State.range(0));
  ZoomToPart(*s.D);
  s.D->PaintNow();
  TDoubleRect visible{};
  s.D->GetVisibleRect(visible);
  QImage plain(1920, 1080, QImage::Format_RGB32);
  const double plainMs = MedianMs(3, [&] { PlainPaint(s, plain, &visible); });
  double total = 0;
  int n = 0;
  for (auto _ : State) {
    total += MedianMs(1, [&] {
      Step(*s.D, n % 2 == 0);
      s.D->PaintNow();
    });
    ++n;
  }
  Compare(State, total / n, plainMs);
  s.D->FitToWindow();
}

void FirstPaintAfterViewChange(benchmark::State& State)
{
  // A pan by 20 pixels and back.
  FirstPaintAfterEach(State, [](TVectrune& D, bool Right) {
    D.SetHorzScrollPos(D.HorzScrollPosition() + (Right ? 20 : -20), true);
  });
}

void FirstPaintAfterZoom(benchmark::State& State)
{
  // A wheel notch in and back out: a tenth of the scale it was zoomed to.
  int32_t step = 0;
  FirstPaintAfterEach(State, [&step](TVectrune& D, bool In) {
    if (step == 0)
      step = std::max<int32_t>(1, D.ZoomScale() / 10);
    D.ZoomBy(In ? step : -step);
  });
}

void SelectionChange(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  s.D->FitToWindow();
  s.D->PaintNow();
  QImage plain(1920, 1080, QImage::Format_RGB32);
  QImage shown(1920, 1080, QImage::Format_RGB32);
  PlainPaint(s, plain, nullptr);
  const double plainMs = MedianMs(5, [&] {
    QPainter p(&shown);
    p.drawImage(0, 0, plain);
  });
  double total = 0;
  int n = 0;
  size_t k = 0;
  for (auto _ : State) {
    TFigure* f = s.HitTargets[k++ % s.HitTargets.size()];
    total += MedianMs(1, [&] {
      s.D->ClickSelectFigure(0, f, false);
      s.D->RepaintHandles();  // one grip blink
    });
    ++n;
  }
  s.D->DeselectAll(0);
  Compare(State, total / n / 2, plainMs);
}

void FindFigureAtMiss(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  s.D->FitToWindow();
  s.D->PaintNow();
  const double plainMs = 0.6;  // the plain figure: a miss against cached bounds
  double total = 0;
  int n = 0;
  for (auto _ : State) {
    total += MedianMs(1, [&] { benchmark::DoNotOptimize(s.D->FindFigureAt(0, HoleX + 15, HoleY + 15)); });
    ++n;
  }
  Compare(State, total / n, plainMs);
  State.counters["goal_ms"] = 0.1;
}

void SelectAtClick(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  s.D->FitToWindow();
  s.D->PaintNow();
  double total = 0;
  int n = 0;
  size_t k = 0;
  for (auto _ : State) {
    TFigure* f = s.HitTargets[k++ % s.HitTargets.size()];
    const TDoublePoint a = f->GetPoint(1), b = f->GetPoint(2);
    total += MedianMs(1, [&] { s.D->SelectAt(0, false, (a.X + b.X) / 2, (a.Y + b.Y) / 2); });
    ++n;
  }
  s.D->DeselectAll(0);
  Compare(State, total / n, 0.6);
  State.counters["goal_ms"] = 1;
}

void SelectInTenth(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  s.D->FitToWindow();
  s.D->PaintNow();
  const double side = std::sqrt(0.1);
  const TDoubleRect r{PageW * 0.1, PageH * 0.1, PageW * (0.1 + side), PageH * (0.1 + side)};
  // Plain: a walk over the bounds of every shape.
  const double plainMs = MedianMs(3, [&] {
    int inside = 0;
    for (const TPlainShape& p : s.Plain) {
      double l = p.P[0].x(), rr = l, t = p.P[0].y(), b = t;
      for (const QPointF& q : p.P)
        l = std::min(l, q.x()), rr = std::max(rr, q.x()), t = std::min(t, q.y()), b = std::max(b, q.y());
      inside += l - p.R >= r.Left && rr + p.R <= r.Right && t - p.R >= r.Top && b + p.R <= r.Bottom;
    }
    benchmark::DoNotOptimize(inside);
  });
  double total = 0;
  int n = 0;
  for (auto _ : State) {
    total += MedianMs(1, [&] { s.D->SelectInRect(0, r, false); });
    ++n;
    s.D->DeselectAll(0);
  }
  Compare(State, total / n, plainMs);
  State.counters["goal_ms"] = 10;
}

void AddLineWithFullUndo(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  TVectrune& d = *s.D;
  for (int i = 0; i < d.UndoCount + 1; ++i)
    d.AddLine(0, 1, 1, 1, 2, 2, psSolid, clBlack, rsNone, false);
  double total = 0;
  int n = 0;
  for (auto _ : State) {
    total += MedianMs(1, [&] { d.AddLine(0, 1, 1, 1, 2, 2, psSolid, clBlack, rsNone, false); });
    ++n;
  }
  // The lines added stay: later rows see a few dozen more figures.
  Compare(State, total / n, 0.0004);
}

void AddLinesFromEmpty(benchmark::State& State)
{
  for (auto _ : State) {
    TVectrune d;
    d.resize(1920, 1080);
    d.SetAutoRepaint(false);
    const auto a = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < State.range(0); ++i)
      d.AddLine(0, 1, static_cast<double>(i % 1000), 1, 2, 2, psSolid, clBlack, rsNone, false);
    State.counters["ours_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
    State.counters["goal_ms"] = 2000.0 * static_cast<double>(State.range(0)) / 100000;
  }
}

/// The plain side of the records: each shape's kind, points and sizes in a QDataStream.
QByteArray PlainRecords(const TScaleDrawing& S)
{
  QByteArray out;
  QDataStream w(&out, QIODevice::WriteOnly);
  for (const TPlainShape& p : S.Plain) {
    w << qint32(p.K) << qint32(p.P.size());
    for (const QPointF& q : p.P)
      w << q.x() << q.y() << 0.0;
    w << p.R << p.A1 << p.A2 << p.S;
  }
  return out;
}

void SaveRecords(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  const int32_t n = s.D->FigureCount();
  const double plainMs = MedianMs(3, [&] { benchmark::DoNotOptimize(PlainRecords(s).data()); });
  double total = 0;
  int runs = 0;
  for (auto _ : State) {
    total += MedianMs(1, [&] {
      TMemoryStream m;
      for (int32_t i = 0; i < n; ++i)
        s.D->GetFigure(i)->SaveToStream(m);
      benchmark::DoNotOptimize(m.Size());
    });
    ++runs;
  }
  Compare(State, total / runs, plainMs);
  State.counters["us_per_figure"] = total / runs * 1000 / n;
}

void LoadRecords(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  const int32_t n = s.D->FigureCount();
  TMemoryStream m;
  for (int32_t i = 0; i < n; ++i)
    s.D->GetFigure(i)->SaveToStream(m);
  const QByteArray plainBytes = PlainRecords(s);
  const double plainMs = MedianMs(3, [&] {
    QDataStream r(plainBytes);
    std::vector<TPlainShape> back;
    back.reserve(s.Plain.size());
    while (!r.atEnd()) {
      qint32 k = 0, c = 0;
      r >> k >> c;
      TPlainShape p{TPlainShape::Kind(k), {}};
      for (qint32 i = 0; i < c; ++i) {
        double x = 0, y = 0, z = 0;
        r >> x >> y >> z;
        p.P.emplace_back(x, y);
      }
      r >> p.R >> p.A1 >> p.A2 >> p.S;
      back.push_back(std::move(p));
    }
    benchmark::DoNotOptimize(back.data());
  });
  double total = 0;
  int runs = 0;
  for (auto _ : State) {
    std::vector<std::unique_ptr<TFigure>> loaded;
    loaded.reserve(static_cast<size_t>(n));
    total += MedianMs(1, [&] {
      m.SetPosition(0);
      for (int32_t i = 0; i < n; ++i)
        loaded.push_back(TFigure::CreateFromStream(m, s.D->GetLayer(0), s.D.get(), 1));
    });
    ++runs;
  }
  Compare(State, total / runs, plainMs);
  State.counters["us_per_figure"] = total / runs * 1000 / n;
}

void MemoryPerFigure(benchmark::State& State)
{
  TScaleDrawing& s = Drawing(State.range(0));
  for (auto _ : State)
    benchmark::DoNotOptimize(s.D->FigureCount());
  State.counters["bytes_per_figure"] = static_cast<double>(s.BytesPerFigure);
  // One line alone, drawing and all, beside the goal of 600 bytes.
  TVectrune d;
  d.SetAutoRepaint(false);
  d.SetRecordUndo(false);
  const size_t before = HeapInUse();
  for (int i = 0; i < 1000; ++i)
    d.AddLine(0, 1, i, 1, i + 2, 2, psSolid, clBlack, rsNone, false);
  State.counters["bytes_per_line"] = static_cast<double>(HeapInUse() - std::min(HeapInUse(), before)) / 1000;
}

/// Registers every row for each size, size by size, so that each drawing is built once.
void RegisterRows()
{
  struct TRow {
    const char* Name;
    void (*Fn)(benchmark::State&);
    int Iterations;
  };
  const TRow rows[] = {{"SteadyPaint", SteadyPaint, 3},
                       {"FirstPaintAfterViewChange", FirstPaintAfterViewChange, 4},
                       {"FirstPaintAfterZoom", FirstPaintAfterZoom, 4},
                       {"SelectionChange", SelectionChange, 8},
                       {"FindFigureAtMiss", FindFigureAtMiss, 10},
                       {"SelectAtClick", SelectAtClick, 8},
                       {"SelectInTenth", SelectInTenth, 3},
                       {"SaveRecords", SaveRecords, 2},
                       {"LoadRecords", LoadRecords, 2},
                       {"MemoryPerFigure", MemoryPerFigure, 1},
                       {"AddLineWithFullUndo", AddLineWithFullUndo, 50}};
  // DRAWING_SCALE_REPEAT=k runs each row k times as often (for a profiler).
  const char* repeat = std::getenv("DRAWING_SCALE_REPEAT");
  const int times = repeat ? std::max(1, std::atoi(repeat)) : 1;
  for (const int64_t n : {10000, 100000, 1000000})
    for (const TRow& r : rows)
      benchmark::RegisterBenchmark(r.Name, r.Fn)
          ->Arg(n)
          ->Iterations(r.Iterations * times)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  for (const int64_t n : {10000, 100000})
    benchmark::RegisterBenchmark("AddLinesFromEmpty", AddLinesFromEmpty)
        ->Arg(n)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
  return RunBenchmarks<QApplication>(argc, argv, RegisterRows, [] { cache.clear(); });
}
