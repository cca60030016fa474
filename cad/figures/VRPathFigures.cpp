/*
 * Turns a painted outline into polylines in two stages. TPathCapture swaps the engine's canvas for
 * a scratch one and collects the path; PolylinesFromDevicePath splits a path into subpaths,
 * converts the points to world coordinates and groups one polyline per subpath. The conversion
 * goes through the engine, so its view mapping must still be the one used for painting.
 */
#include "cad/figures/VRPathFigures.h"

#include <QImage>
#include <cmath>
#include <vector>

#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"

namespace {

/// One subpath as it is walked: vertices in device pixels and, per vertex
/// but the last, the segment that leaves it.
struct TSubpath {
  struct TSeg {
    uint8_t Kind = skLine;
    QPointF C1, C2;
  };
  std::vector<QPointF> Vertices;
  std::vector<TSeg> Segs;
  bool Closed = false;
};

// Stores S if it still has two points, and empties it for the next subpath. A, B, C, A with three
// segments becomes vertices A, B, C, closed, with the third segment running from C to A; A, A
// shrinks to one point and is dropped.
void FinishSubpath(TSubpath& S, std::vector<TSubpath>& Out)
{
  if (S.Vertices.size() >= 2) {
    // A subpath that ends on its start is closed: the closing segment runs
    // from the last vertex back to the first.
    if (S.Vertices.back() == S.Vertices.front()) {
      S.Closed = true;
      S.Vertices.pop_back();
    }
    if (S.Vertices.size() >= 2)
      Out.push_back(std::move(S));
  }
  S = TSubpath{};
}

TDoublePoint ToWorld(TVRDrawEngine& Engine, const QPointF& P)
{
  double x = P.x(), y = P.y(), z = 0;
  Engine.DeviceToWorld(x, y, z);
  return TDoublePoint{x, y, 0};
}

}  // namespace

std::unique_ptr<TFigure> PolylinesFromDevicePath(const QPainterPath& Path, TVRDrawEngine& Engine,
                                                 const TPathPolylineStyle& Style, TLayer* Layer,
                                                 TVRDrawing* Drawing)
{
  std::vector<TSubpath> subpaths;
  TSubpath current;
  const int count = Path.elementCount();
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element e = Path.elementAt(i);
    const QPointF p(e.x, e.y);
    if (!std::isfinite(e.x) || !std::isfinite(e.y))
      continue;
    switch (e.type) {
    case QPainterPath::MoveToElement:
      FinishSubpath(current, subpaths);
      current.Vertices.push_back(p);
      break;
    case QPainterPath::LineToElement:
      if (current.Vertices.empty()) {
        current.Vertices.push_back(p);
        break;
      }
      current.Segs.push_back(TSubpath::TSeg{});
      current.Vertices.push_back(p);
      break;
    case QPainterPath::CurveToElement: {
      // A curve element is followed by two data elements: the second
      // control point and the end point.
      if (i + 2 >= count || current.Vertices.empty()) {
        // Ends the loop at a truncated curve; the points gathered so far still go through
        // FinishSubpath below.
        i = count;
        break;
      }
      const QPainterPath::Element c2 = Path.elementAt(i + 1);
      const QPainterPath::Element end = Path.elementAt(i + 2);
      current.Segs.push_back(TSubpath::TSeg{skCurve, p, QPointF(c2.x, c2.y)});
      current.Vertices.push_back(QPointF(end.x, end.y));
      i += 2;
      break;
    }
    // Reached by a curve's data elements when their curve element was skipped as non-finite; they
    // add nothing.
    default:
      break;
    }
  }
  // No move element follows the last subpath, so it is stored here.
  FinishSubpath(current, subpaths);
  if (subpaths.empty())
    return nullptr;

  auto group = std::make_unique<TFigureGrp>(Layer, Drawing);
  for (const TSubpath& s : subpaths) {
    TDoublePointArr vertices;
    for (const QPointF& v : s.Vertices)
      vertices.push_back(ToWorld(Engine, v));
    auto pl = std::make_unique<TPolyline>(vertices, Style.PenWidth, psSolid, Style.PenColor, bsClear,
                                          Style.BrushColor, 0, s.Closed, Layer, 1, Drawing);
    for (size_t k = 0; k < s.Segs.size(); ++k) {
      // Segments are numbered from 1, so k 0 asks for segment 1; on a closed polyline the last one
      // is the closing segment.
      TPlSegment* seg = pl->Segment(static_cast<int32_t>(k + 1));
      if (!seg || s.Segs[k].Kind != skCurve)
        continue;
      seg->Kind = skCurve;
      seg->Control1 = ToWorld(Engine, s.Segs[k].C1);
      seg->Control2 = ToWorld(Engine, s.Segs[k].C2);
    }
    group->AddFigure(std::move(pl));
  }
  group->UpdateOutline();
  return group;
}

struct TPathCapture::TState {
  TVRDrawEngine& Engine;
  TCanvas* Previous;
  // Declared before Canvas so that it is destroyed after the canvas that paints on it.
  QImage Scratch{1, 1, QImage::Format_RGB32};
  std::unique_ptr<TPainterCanvas> Canvas;
  explicit TState(TVRDrawEngine& E) : Engine(E), Previous(E.GetCanvas()) {}
};

TPathCapture::TPathCapture(TVRDrawEngine& Engine) : d(std::make_unique<TState>(Engine))
{
  d->Canvas = std::make_unique<TPainterCanvas>(&d->Scratch);
  if (d->Previous)
    d->Canvas->SetFont(d->Previous->GetFont());
  // The canvas must be bound before BeginPath, so that the path opens on the scratch canvas.
  Engine.SetCanvas(d->Canvas.get());
  Engine.BeginPath();
}

// Also runs when an exception from Paint unwinds CapturePath, and gives the old canvas back before
// d frees the scratch one.
TPathCapture::~TPathCapture() { d->Engine.SetCanvas(d->Previous); }

QPainterPath TPathCapture::Finish()
{
  d->Engine.EndPath();
  return d->Canvas->GetPath();
}
