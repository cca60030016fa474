// Snapping to figures, grid lines and guide lines, the guide lines the user
// drags, and the XOR cursor feedback drawn over the screen copy.

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/control/TVRDrawBox.h"

namespace {

/// Feedback beyond this many pixels from the surface is drawn at this distance.
constexpr int32_t kFarPixel = 1000000;

// Both markers are told apart by X alone, so a point whose X is a marker counts as "nothing drawn"
// whatever its Y holds.
bool Valid(const TPoint& P) { return P.X != TVRDrawBox::FeedbackNone && P.X != TVRDrawBox::FeedbackRepainted; }

/// A pixel coordinate held within the 32-bit range.
int32_t PixelOf(double V)
{
  constexpr double kLimit = 1e9;
  // NaN is the one value unequal to itself; clamp would let it through, and casting it to an
  // integer is undefined.
  if (!(V == V))
    return 0;
  return static_cast<int32_t>(RoundHalfAway(std::clamp(V, -kLimit, kLimit)));
}

/// The screen rectangles a line from (X1, Y1) to (X2, Y2) touches: one for a
/// straight line, pieces of 32 pixels along a slanted one.
void AddLineRects(std::vector<TRect>& Out, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  // The box grows by one pixel to the left and top and by two to the right and bottom, as those
  // edges are exclusive: a vertical line at X = 10 gives 9 to 12. The sums run in 64 bits and are
  // limited before the cast, so far coordinates cannot wrap.
  auto add = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
    Out.push_back(TRect{static_cast<int32_t>(std::max<int64_t>(l - 1, -1000000000)),
                        static_cast<int32_t>(std::max<int64_t>(t - 1, -1000000000)),
                        static_cast<int32_t>(std::min<int64_t>(r + 2, 1000000000)),
                        static_cast<int32_t>(std::min<int64_t>(b + 2, 1000000000))});
  };
  const int64_t dx = static_cast<int64_t>(X2) - X1, dy = static_cast<int64_t>(Y2) - Y1;
  // A line from (0, 0) to (100, 40) gives 100 / 32 + 1 = 4 pieces of 25 x 10 pixels. The limit of
  // 512 bounds the list for very long lines, whose pieces then grow beyond 32 pixels.
  const int64_t steps = std::min<int64_t>(std::max(std::abs(dx), std::abs(dy)) / 32 + 1, 512);
  // A straight line is as thin as its own bounding box; the box of a slanted one would take in a
  // large area the line does not touch.
  if (dx == 0 || dy == 0 || steps == 1) {
    add(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
    return;
  }
  for (int64_t i = 0; i < steps; ++i) {
    const double a = static_cast<double>(i) / steps, b = static_cast<double>(i + 1) / steps;
    const double xa = X1 + dx * a, ya = Y1 + dy * a, xb = X1 + dx * b, yb = Y1 + dy * b;
    // Rounding outward on both sides keeps neighbouring pieces touching, so no pixel of the line
    // falls between two rectangles.
    add(static_cast<int64_t>(std::floor(std::min(xa, xb))), static_cast<int64_t>(std::floor(std::min(ya, yb))),
        static_cast<int64_t>(std::ceil(std::max(xa, xb))), static_cast<int64_t>(std::ceil(std::max(ya, yb))));
  }
}

// Draws and records the same end points, so the rectangles handed to ShowScreenRects later cover
// what was drawn.
void Line(TCanvas& C, std::vector<TRect>& Rects, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
  AddLineRects(Rects, X1, Y1, X2, Y2);
}

/// The nearest of the grid lines 1..Count (Step apart from 0) to V, when it is
/// nearer than Tolerance.
bool NearestGridLine(double V, double Step, int64_t Count, double Tolerance, double& Line, double& Distance)
{
  if (Count < 1 || !(Step > 0) || !std::isfinite(V))
    return false;
  const int64_t centre = std::clamp<int64_t>(Round(V / Step), 1, Count);
  bool found = false;
  for (int64_t i = std::max<int64_t>(centre - 1, 1); i <= std::min<int64_t>(centre + 1, Count); ++i) {
    const double d = std::fabs(i * Step - V);
    // Distance is read only once a line was found, so the caller need not set it. The strict
    // comparison keeps the lower line on a tie: V = 15 between 10 and 20 gives 10.
    if (d < Tolerance && (!found || d < Distance)) {
      Line = i * Step;
      Distance = d;
      found = true;
    }
  }
  return found;
}

}  // namespace

// ============================================================================
// Snapping
// ============================================================================

void TVRDrawBox::SnapCursorPoint(double& X, double& Y)
{
  // Cleared before the early return, so a mode that does not snap leaves no mark from an earlier
  // move.
  fSnapMark = TPoint{FeedbackNone, FeedbackNone};
  if ((fToolMode == 0 && !fDragging) || fToolMode == 1 || fToolMode == 7)
    return;
  const double x = X, y = Y;
  SnapPoint(X, Y);
  // An exact comparison is enough: SnapPoint leaves a coordinate alone unless it snaps. A point
  // already lying on its target gets no mark.
  if (X != x || Y != y) {
    double px = X, py = Y;
    WorldToSurface(px, py);
    fSnapMark = TPoint{PixelOf(px), PixelOf(py)};
  }
}

void TVRDrawBox::SnapPoint(double& X, double& Y)
{
  // The reach is 12 pixels on the screen at every zoom, turned into world units: at a scale of 4
  // pixels per unit it is 3 units.
  const double t = 12 / PixelScale();
  if (fSnapToNearPoint) {
    // The search works on copies, so a miss cannot disturb X and Y for the grid and guide search.
    // A hit ends the method: figures go before grid and guides.
    double x = X, y = Y;
    if (SnapToFigures(x, y)) {
      X = x;
      Y = y;
      return;
    }
  }
  bool gridX = false, gridY = false, guideX = false, guideY = false;
  double gxLine = 0, gxDist = 0, gyLine = 0, gyDist = 0;
  if (fSnapToGrids && fGridStep > 0) {
    // Counted as the grid is drawn: from the page's top-left corner, in the ruler's unit.
    double pageW = fWorkWidth, pageH = fWorkHeight, stepMm = fGridStep;
    // Here the step counts sixteenths of an inch. A step of 8 on a page 254 mm wide: 254 / 25.4 *
    // 16 = 160 units, 160 / 8 = 20 lines less the one on the edge, each 8 / 16 * 25.4 = 12.7 mm
    // apart.
    if (fRulerSystem == rsWhitworth) {
      pageW = fWorkWidth / 25.4 * 16;
      pageH = fWorkHeight / 25.4 * 16;
      stepMm = fGridStep / 16 * 25.4;
    }
    auto count = [&](double Page) {
      int64_t n = Trunc(Page / fGridStep);
      // No line on the far edge itself.
      if (n > 0 && std::fabs(static_cast<double>(n) * fGridStep - Page) <= 1e-9 * std::max(1.0, Page))
        --n;
      return n;
    };
    // The grid is measured from the page's left and top sides, so a coordinate counted from the
    // right or bottom is mirrored for the search and the line found is mirrored back below.
    const double fromLeft = HorizontalZero() == vzLeft ? X : fWorkWidth - X;
    const double fromTop = VerticalZero() == vzTop ? Y : fWorkHeight - Y;
    gridX = NearestGridLine(fromLeft, stepMm, count(pageW), t, gxLine, gxDist);
    gridY = NearestGridLine(fromTop, stepMm, count(pageH), t, gyLine, gyDist);
    if (gridX && HorizontalZero() == vzRight)
      gxLine = fWorkWidth - gxLine;
    if (gridY && VerticalZero() == vzBottom)
      gyLine = fWorkHeight - gyLine;
  }
  // Starting the distances at the tolerance makes one comparison do both jobs: a guide must be in
  // reach and nearer than the best so far. Among equally near guides the first in the list stays.
  double uxLine = 0, uxDist = t, uyLine = 0, uyDist = t;
  if (fSnapToGuides) {
    for (const TGuideLine& g : fGuides) {
      const double d = std::fabs(g.Position - (g.Kind == 0 ? X : Y));
      if (g.Kind == 0 && d < uxDist) {
        uxLine = g.Position;
        uxDist = d;
        guideX = true;
      } else if (g.Kind != 0 && d < uyDist) {
        uyLine = g.Position;
        uyDist = d;
        guideY = true;
      }
    }
  }
  // Per axis the nearer of the two; the grid wins a tie.
  if (gridX && !(guideX && uxDist < gxDist))
    X = gxLine;
  else if (guideX)
    X = uxLine;
  if (gridY && !(guideY && uyDist < gyDist))
    Y = gyLine;
  else if (guideY)
    Y = uyLine;
}

// ============================================================================
// Guide lines
// ============================================================================

bool TVRDrawBox::PickGuide(double X, double Y)
{
  if (fLockGuides)
    return false;
  double px = X, py = Y;
  WorldToSurface(px, py);
  for (size_t i = 0; i < fGuides.size(); ++i) {
    // A copy, not a reference: Kind is still read after the erase below, which would leave a
    // reference dangling.
    const TGuideLine g = fGuides[i];
    // A guide has one coordinate. The other is borrowed from the pointer to make a full point for
    // the conversion, and just the guide's own axis is used afterwards.
    double gx = g.Kind == 0 ? g.Position : X, gy = g.Kind == 0 ? Y : g.Position;
    WorldToSurface(gx, gy);
    const double at = g.Kind == 0 ? gx : gy;
    // Written as a negation so that a NaN distance counts as a miss.
    if (!(std::fabs(at - (g.Kind == 0 ? px : py)) < 6))
      continue;
    // From here the guide exists just as the line being dragged and is no longer found by snapping
    // or by another pick.
    fGuides.erase(fGuides.begin() + static_cast<std::ptrdiff_t>(i));
    // The guide as painted is the dragged line: the first move erases it.
    fGuideLine = PixelOf(at);
    if (g.Kind == 1)
      StartHorzGuideDrag();
    else
      StartVertGuideDrag();
    BeginSurfaceDrag();
    FreeToolTrace();
    return true;
  }
  return false;
}

void TVRDrawBox::DrawGuideFeedback(int32_t X, int32_t Y)
{
  TCanvas* c = GetSurfaceCanvas();
  if (c == nullptr)
    return;
  // The marker skips the limits, which could otherwise turn it into an ordinary coordinate.
  if (X != FeedbackNone) {
    X = std::clamp(X, -kFarPixel, kFarPixel);
    Y = std::clamp(Y, -kFarPixel, kFarPixel);
  }
  const bool horizontal = TSurfaceDragState::Current().SurfaceDragMode == sdmHorzGuide;
  const int32_t w = GetSurfaceWidth(), h = GetSurfaceHeight();
  const int32_t at = X == FeedbackNone ? FeedbackNone : (horizontal ? Y : X);
  if (at == fGuideLine)
    return;
  ClipForFeedback(*c);
  TCanvasPen pen;
  // XOR with this pen turns background B into B ^ (B ^ G) = G, the guide colour, and a second pass
  // gives B again. Over other pixels the colour differs, but the second pass restores them as
  // well.
  pen.Color = ColorToRGB(fBackGround) ^ ColorToRGB(fGuideColor);
  pen.Width = 1;
  pen.Style = psSolid;
  c->SetPen(pen);
  c->SetBrushStyle(bsClear);
  c->SetRop2(R2_XORPEN);
  std::vector<TRect> rects;
  auto line = [&](int32_t P) {
    if (horizontal)
      Line(*c, rects, 0, P, w, P);
    else
      Line(*c, rects, P, 0, P, h);
  };
  if (fGuideLine != FeedbackNone)
    line(fGuideLine);
  if (at != FeedbackNone)
    line(at);
  // Must equal what is now on the screen, since the next call erases the line by drawing it again
  // at this position.
  fGuideLine = at;
  c->SetRop2(R2_COPYPEN);
  ClearClip(*c);
  ShowScreenRects(rects);
}

// ============================================================================
// Cursor feedback
// ============================================================================

void TVRDrawBox::DrawCursorFeedback(int32_t X, int32_t Y)
{
  TCanvas* c = GetSurfaceCanvas();
  if (c == nullptr)
    return;
  if (X != FeedbackNone) {
    // A captured mouse far outside: drawn at a place no surface reaches.
    X = std::clamp(X, -kFarPixel, kFarPixel);
    Y = std::clamp(Y, -kFarPixel, kFarPixel);
  }
  const TPoint now{X, Y};
  const bool erase = X == FeedbackNone;
  // After a repaint nothing of the old feedback is left to erase.
  const TPoint before = fFeedbackPoint;
  // The mark on the screen is kept apart from fSnapMark, which SnapCursorPoint changes without
  // drawing; erasing needs the one last drawn.
  const TPoint markBefore = fSnapMarkShown;
  const TPoint markNow = erase ? TPoint{FeedbackNone, FeedbackNone} : fSnapMark;
  const bool pointMoves = !(before == now);
  const bool markMoves = !(markBefore == markNow);
  if (!pointMoves && !markMoves)
    return;
  const int32_t w = GetSurfaceWidth(), h = GetSurfaceHeight();
  std::vector<TRect> rects;
  // Set when host handlers have drawn, as their lines are not in the rectangle list.
  bool wholeSurface = false;
  ClipForFeedback(*c);
  c->SetRop2(R2_XORPEN);

  // The snap mark: a filled circle of radius 4.
  if (markMoves) {
    TCanvasPen pen;
    pen.Color = clAqua;
    c->SetPen(pen);
    TCanvasBrush brush;
    brush.Color = clAqua;
    brush.Style = bsSolid;
    c->SetBrush(brush);
    for (const TPoint& p : {markBefore, markNow}) {
      if (!Valid(p))
        continue;
      // For p = (100, 50) the circle spans 96..104 by 46..54, and the recorded rectangle adds a
      // pixel on each side.
      c->Ellipse(p.X - 4, p.Y - 4, p.X + 5, p.Y + 5);
      rects.push_back(TRect{p.X - 5, p.Y - 5, p.X + 6, p.Y + 6});
    }
    fSnapMarkShown = markNow;
  }

  if (pointMoves) {
    TCanvasPen pen;
    pen.Color = clYellow;
    pen.Style = psSolid;
    c->SetPen(pen);
    c->SetBrushStyle(bsClear);
    const TPoint points[2] = {before, erase ? TPoint{FeedbackNone, FeedbackNone} : now};
    // The old feedback is erased by repeating its drawing, so fDrawInCursor and fGuideTrace must
    // still be those it was drawn with; a change in between would XOR different lines onto the
    // screen.
    if (fDrawInCursor) {
      for (const TPoint& p : points) {
        if (!Valid(p))
          continue;
        Line(*c, rects, p.X - 8, p.Y, p.X + 9, p.Y);
        Line(*c, rects, p.X, p.Y - 8, p.X, p.Y + 9);
      }
    }
    // A dotted line is erased only if the dots fall on the same pixels, so both passes use the
    // same end points in the same direction.
    pen.Style = psDot;
    c->SetPen(pen);
    for (const TPoint& p : points) {
      if (!Valid(p))
        continue;
      switch (fGuideTrace) {
      case gtNone:
        if (RulerVisible()) {
          Line(*c, rects, 0, p.Y, 30, p.Y);
          Line(*c, rects, p.X, 0, p.X, 30);
        }
        break;
      case gtNinty:
        Line(*c, rects, 0, p.Y, w, p.Y);
        Line(*c, rects, p.X, 0, p.X, h);
        break;
      case gtThirty:
      case gtFortyFive:
      case gtSixty: {
        const double deg = fGuideTrace == gtThirty ? 30 : fGuideTrace == gtFortyFive ? 45 : 60;
        const double t = std::tan(deg * 3.14159265358979323846 / 180);
        // The height the line gains between the pointer and the left edge; the next value does the
        // same for the right edge. At 45 degrees with w = 400 and p = (100, 200) they are 100 and
        // 300, giving lines (0, 100)-(400, 500) and (0, 300)-(400, -100).
        const int32_t left = static_cast<int32_t>(std::clamp<int64_t>(Round(t * p.X), -1000000000, 1000000000));
        const int32_t right = static_cast<int32_t>(
            std::clamp<int64_t>(Round(t * (static_cast<double>(w) - p.X)), -1000000000, 1000000000));
        Line(*c, rects, 0, p.Y - left, w, p.Y + right);
        Line(*c, rects, 0, p.Y + left, w, p.Y - right);
        break;
      }
      case gtCustom: {
        double wx = p.X, wy = p.Y;
        SurfaceToWorld(wx, wy);
        // The host's trace is snapped like the cursor; the snap mark stays the cursor's.
        const TPoint mark = fSnapMark;
        SnapCursorPoint(wx, wy);
        fSnapMark = mark;
        // The handlers run for the old point as well as the new one, with the canvas in XOR mode,
        // so they must draw the same thing for the same point or traces stay behind.
        if (OnCustomGuideTrace)
          OnCustomGuideTrace(this, p.X, p.Y, wx, wy, c);
        if (OnCustomGuideTraceVB)
          OnCustomGuideTraceVB(this, p.X, p.Y, wx, wy, c);
        wholeSurface = true;
        break;
      }
      }
    }
    fFeedbackPoint = erase ? TPoint{FeedbackNone, FeedbackNone} : now;
  }
  // Left in XOR mode, the canvas would invert whatever is painted next.
  c->SetRop2(R2_COPYPEN);
  ClearClip(*c);
  if (wholeSurface && AttachedCanvas() == nullptr)
    fSurface->Invalidate();
  else
    ShowScreenRects(rects);
}
