/*
 * Places rich content by moving the coordinate system, so that the content draws from its own (0,
 * 0). The document path maps and orders two corners, then lays out and paints the text through the
 * native painter. The surface path maps four ordered corners, offers their region, and gives Paint
 * a canvas already stretched and turned. Both put the previous transform back before returning.
 */
#include "cad/foundation/TVRDrawEngineRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRDeviceRegions.h"
#include "platform/Canvas.h"

namespace {
TPoint ToPoint(const TDoublePoint& P) { return TPoint{RoundHalfAway(P.X), RoundHalfAway(P.Y)}; }

QTransform ToQ(const TCanvasTransform& T) { return QTransform(T.eM11, T.eM12, T.eM21, T.eM22, T.eDx, T.eDy); }
} // namespace

void DrawRichEditInRect(TVRDrawEngine& Engine, QTextDocument& Document, TCanvas& Canvas, double X1, double Y1,
                        double X2, double Y2, bool Convert)
{
  if (Convert) {
    double z = 0;
    Engine.WorldToDevice(X1, Y1, z);
    z = 0;
    Engine.WorldToDevice(X2, Y2, z);
  }
  // Ordered after the mapping, which may reverse an axis.
  if (X1 > X2)
    std::swap(X1, X2);
  if (Y1 > Y2)
    std::swap(Y1, Y2);
  const double w = X2 - X1, h = Y2 - Y1;
  // The negated test also turns away NaN, which fails both comparisons.
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h))
    return;
  QPainter* painter = Canvas.NativePainter();
  if (!painter)
    return;
  // This width stays set on the caller's document.
  Document.setTextWidth(w);
  painter->save();
  painter->translate(X1, Y1);
  const QRectF page(0, 0, w, h);
  painter->setClipRect(page, Qt::IntersectClip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = page;
  context.palette.setColor(QPalette::Text, Qt::black);
  Document.documentLayout()->draw(painter, context);
  painter->restore();
}

void DrawSurfaceInRect(TVRDrawEngine& Engine, const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                       const TDoublePoint& C4, int32_t Width, int32_t Height,
                       const std::function<void(TCanvas&)>& Paint, TRegionHandle& Region)
{
  // Corners ordered in the world, so that C1 is the left (then upper) one.
  TDoublePoint c[4] = {C1, C2, C3, C4};
  OrderAreaCorners(c);
  for (auto& p : c)
    Engine.WorldToDevice(p.X, p.Y, p.Z);
  // Offered before the canvas and size checks, so a region can exist where nothing is painted.
  if (Region.WantsRegion())
    Region.Offer(Engine.CreateDeviceQuadRegion(ToPoint(c[0]), ToPoint(c[1]), ToPoint(c[2]), ToPoint(c[3])));
  TCanvas* canvas = Engine.GetCanvas();
  if (!canvas || Width <= 0 || Height <= 0)
    return;
  const TCanvasTransform before = canvas->GetWorldTransform();
  TRect box;
  TurnQuadUpright(*canvas, c, box);
  const double bw = box.Right - box.Left, bh = box.Bottom - box.Top;
  if (bw > 0 && bh > 0) {
    // Surface pixels onto the upright box, then the turn already set.
    const QTransform local(bw / Width, 0, 0, bh / Height, box.Left, box.Top);
    // Qt applies the left factor first: with Width 200 and a box from 50 to 150, pixel 200 scales
    // to 100, shifts to 150, then turns.
    const QTransform full = local * ToQ(canvas->GetWorldTransform());
    canvas->SetWorldTransform(
        TCanvasTransform{full.m11(), full.m12(), full.m21(), full.m22(), full.dx(), full.dy()});
    Paint(*canvas);
  }
  // Needed for an empty box too, as the turn is already set.
  canvas->SetWorldTransform(before);
}
