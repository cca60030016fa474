// Pictures in world rectangles and four-cornered areas: aligned and stretched
// graphics, turned graphics through the canvas's world transform, and raster
// pictures in any quad through a cached turned or warped copy.
//
// Transparency is the colour keying of the platform's bitmaps: the colour of
// the bottom-left pixel is left out. Qt composites alpha on every paint
// device, printers included, so a transparent picture is drawn keyed on the
// printer too instead of being laid over a copy of the page first.

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRDeviceRegions.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"
#include "cad/foundation/VRPictureLimits.h"

namespace {

QRgb KeyOf(const QImage& Image)
{
  return Image.pixel(0, Image.height() - 1) | 0xFF000000u;
}

/// An ARGB copy in which every pixel of the key colour is fully transparent.
QImage KeyedWith(const QImage& Image, QRgb Key)
{
  QImage img = Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] | 0xFF000000u) == Key)
        line[x] = 0;
  }
  return img;
}

TPoint ToPoint(const TDoublePoint& P) { return TPoint{RoundHalfAway(P.X), RoundHalfAway(P.Y)}; }

/// Factor (at most 1) that brings W x H within the cache limits.
double CacheShrink(double W, double H) { return PictureCacheShrink(W, H); }

QRgb Shifted(QRgb C)
{
  // Each byte + 100, wrapping: a colour that cannot be the keyed one.
  const int r = (qRed(C) + 100) % 256;
  const int g = (qGreen(C) + 100) % 256;
  const int b = (qBlue(C) + 100) % 256;
  return qRgb(r, g, b);
}
} // namespace

// ---------------------------------------------------------------------------
// Graphics in rectangles
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawGraphicAligned(const TDoubleRect& R, uint8_t VAlign, double OffsetX, double OffsetY,
                                       uint8_t HAlign, const QImage& Graphic)
{
  if (Graphic.isNull())
    return;
  const TPoint a = WorldToDevicePointXY(R.Left, R.Top);
  const TPoint b = WorldToDevicePointXY(R.Right, R.Bottom);
  const int32_t left = std::min(a.X, b.X), right = std::max(a.X, b.X);
  const int32_t top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
  const int32_t w = Graphic.width(), h = Graphic.height();
  double x = left + OffsetX;
  if (HAlign == 1)
    x = right - w - OffsetX;
  else if (HAlign == 2)
    x = left + (right - left) / 2 - w / 2 - OffsetX;
  double y = top + OffsetY;
  if (VAlign == 1)
    y = bottom - h - OffsetY;
  else if (VAlign == 2)
    y = top + (bottom - top) / 2 - h / 2 - OffsetY;
  const int32_t px = RoundHalfAway(x), py = RoundHalfAway(y);
  Canvas->StretchDraw(TRect{px, py, px + w, py + h}, Graphic, false);
}

void TVRDrawEngine::DrawGraphicInRect(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                                      const TDoublePoint& C4, TColor APenColor, int32_t APenWidth, int32_t APenStyle,
                                      const QImage& Graphic, bool Stretch, TRegionHandle& Region)
{
  SetPen(APenWidth, APenStyle, APenColor);
  SetBrush(clNone, bsClear);
  TDoublePoint c[4] = {C1, C2, C3, C4};
  for (auto& p : c)
    WorldToDevice(p.X, p.Y, p.Z);
  bool mirrorX = false, mirrorY = false;
  if (c[0].X - c[1].X > 0.0001) {
    std::swap(c[0], c[1]);
    std::swap(c[3], c[2]);
    mirrorX = true;
  }
  if (c[0].Y - c[3].Y > 0.0001) {
    std::swap(c[0], c[3]);
    std::swap(c[1], c[2]);
    mirrorY = true;
  }
  if (Region.WantsRegion())
    Region.Offer(CreateDeviceQuadRegion(ToPoint(c[0]), ToPoint(c[1]), ToPoint(c[2]), ToPoint(c[3])));
  if (Graphic.isNull())
    return;
  TRect dest;
  const bool turned = TurnQuadUpright(*Canvas, c, dest);
  const int32_t boxLeft = dest.Left, boxTop = dest.Top;
  if (mirrorX)
    std::swap(dest.Left, dest.Right);
  if (mirrorY)
    std::swap(dest.Top, dest.Bottom);
  dest.Right += 2;
  dest.Bottom += 2;
  if (Stretch) {
    Canvas->StretchDraw(dest, Graphic, false);
  } else {
    Canvas->StretchDraw(TRect{boxLeft, boxTop, boxLeft + Graphic.width(), boxTop + Graphic.height()},
                        Graphic, false);
  }
  if (turned)
    Canvas->ResetWorldTransform();
}

void TVRDrawEngine::StretchGraphic(const TDoublePoint& C1, const TDoublePoint&, const TDoublePoint& C3,
                                   const TDoublePoint&, bool Transparent, const QImage& Graphic)
{
  if (Graphic.isNull())
    return;
  const TPoint a = WorldToDevicePoint(C1);
  const TPoint b = WorldToDevicePoint(C3);
  const TRect dest{a.X, a.Y, b.X, b.Y};
  if (Printing && !Transparent)
    StretchDIBToCanvas(*Canvas, dest, Graphic, rop3SrcCopy);
  else
    Canvas->StretchDraw(dest, Graphic, Transparent);
}

void StretchDIBToCanvas(TCanvas& Canvas, const TRect& R, const QImage& Graphic, TRop3 Rop)
{
  if (Graphic.isNull() || R.Left == R.Right || R.Top == R.Bottom)
    return;
  if (Rop == rop3SrcCopy) {
    Canvas.StretchDraw(R, Graphic, false);
    return;
  }
  // The combining copy modes blit unscaled: scale first, then combine.
  const int32_t w = std::abs(R.Right - R.Left), h = std::abs(R.Bottom - R.Top);
  QImage scaled = Graphic.scaled(w, h).mirrored(R.Right < R.Left, R.Bottom < R.Top);
  Canvas.BitBlt(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), scaled, Rop);
}

// ---------------------------------------------------------------------------
// Raster pictures in any quad
// ---------------------------------------------------------------------------

void TVRDrawEngine::DrawBitmapInQuad(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                                     const TDoublePoint& C4, bool Transparent, bool& Changed, const QImage* Bitmap,
                                     QImage& Cache, bool Warp, TRegionHandle& Region)
{
  TPoint c1 = WorldToDevicePoint(C1), c2 = WorldToDevicePoint(C2);
  TPoint c3 = WorldToDevicePoint(C3), c4 = WorldToDevicePoint(C4);
  if (c2.X < c1.X) {
    std::swap(c1, c2);
    std::swap(c4, c3);
  }
  if (c4.Y < c1.Y) {
    std::swap(c1, c4);
    std::swap(c3, c2);
  }
  if (Region.WantsRegion())
    Region.Offer(CreateDeviceQuadRegion(c1, c2, c3, c4));
  if (!Bitmap || Bitmap->isNull())
    return;
  const bool turned = c2.Y != c1.Y;
  const bool useCache = Warp || turned;
  if (useCache && (Changed || Cache.isNull())) {
    if (Warp)
      WarpBitmapToQuad(c1, c2, c3, c4, *Bitmap, Cache, Transparent);
    else
      TurnBitmapToQuad(c1, c2, c3, c4, *Bitmap, Cache, Transparent);
  }
  Changed = false;
  const QImage& picture = useCache ? Cache : *Bitmap;
  if (picture.isNull())
    return;

  int32_t left = std::min({c1.X, c2.X, c3.X, c4.X});
  int32_t right = std::max({c1.X, c2.X, c3.X, c4.X});
  int32_t top = std::min({c1.Y, c2.Y, c3.Y, c4.Y});
  int32_t bottom = std::max({c1.Y, c2.Y, c3.Y, c4.Y});
  if (right == left || bottom == top)
    return;

  if (Printing) {
    if (Transparent)
      Canvas->StretchDraw(TRect{left, top, right, bottom}, picture, true);
    else
      StretchDIBToCanvas(*Canvas, TRect{left, top, right, bottom}, picture, rop3SrcCopy);
    return;
  }

  const TRect clip = Canvas->GetClipBox();
  const int32_t cr = clip.Right, cb = clip.Bottom;
  if (right < 0 || bottom < 0 || left > cr || top > cb)
    return;
  if (left >= 0 && top >= 0 && right <= cr && bottom <= cb) {
    Canvas->StretchDraw(TRect{left, top, right, bottom}, picture, Transparent);
    return;
  }
  // Only the visible part of a picture that sticks out is stretched: the
  // same fractions are cut off the picture as off the box.
  const double w = right - left, h = bottom - top;
  const int32_t ws = picture.width(), hs = picture.height();
  const int32_t cl = std::max(left, 0), ct = std::max(top, 0);
  const int32_t crr = std::min(right, cr), cbb = std::min(bottom, cb);
  if (crr <= cl || cbb <= ct)
    return;
  const double fl = (cl - left) / w, fr = (right - crr) / w;
  const double ft = (ct - top) / h, fb = (bottom - cbb) / h;
  const int32_t sl = static_cast<int32_t>(Round(ws * fl));
  const int32_t st = static_cast<int32_t>(Round(hs * ft));
  int32_t sr = ws - static_cast<int32_t>(Round(ws * fr));
  int32_t sb = hs - static_cast<int32_t>(Round(hs * fb));
  // A sliver thinner than one source pixel still shows that pixel.
  sr = std::clamp(sr, sl + 1, ws);
  sb = std::clamp(sb, st + 1, hs);
  if (sl >= ws || st >= hs)
    return;
  QImage part = picture.copy(sl, st, sr - sl, sb - st);
  const TRect box{cl, ct, crr, cbb};
  if (Transparent)
    Canvas->StretchDraw(box, KeyedWith(part, KeyOf(picture)), false);
  else
    Canvas->StretchDraw(box, part, false);
}

void TVRDrawEngine::WarpBitmapToQuad(const TPoint& C1, const TPoint& C2, const TPoint& C3, const TPoint& C4,
                                     const QImage& Bitmap, QImage& Cache, bool Transparent)
{
  if (Bitmap.isNull()) {
    Cache = QImage();
    return;
  }
  if (C1.X == C4.X && C2.X == C3.X && C1.Y == C2.Y && C4.Y == C3.Y) {
    Cache = Bitmap.convertToFormat(QImage::Format_RGB32);
    return;
  }
  const int32_t left = std::min({C1.X, C2.X, C3.X, C4.X});
  const int32_t right = std::max({C1.X, C2.X, C3.X, C4.X});
  const int32_t top = std::min({C1.Y, C2.Y, C3.Y, C4.Y});
  const int32_t bottom = std::max({C1.Y, C2.Y, C3.Y, C4.Y});
  const double boxW = std::max(right - left, 1), boxH = std::max(bottom - top, 1);
  const double f = CacheShrink(boxW, boxH);
  const int32_t cw = std::max(1, static_cast<int32_t>(boxW * f));
  const int32_t ch = std::max(1, static_cast<int32_t>(boxH * f));

  const QImage src = Bitmap.convertToFormat(QImage::Format_RGB32);
  const int32_t W = src.width(), H = src.height();
  Cache = QImage(cw, ch, QImage::Format_RGB32);
  Cache.fill(Transparent ? KeyOf(src) : qRgb(255, 255, 255));

  // Forward map: each source pixel lands on one cache cell, which records it.
  auto local = [&](const TPoint& P) {
    return TDoublePoint{(P.X - left) * f, (P.Y - top) * f, 0};
  };
  const TDoublePoint p1 = local(C1), p2 = local(C2), p3 = local(C3), p4 = local(C4);
  std::vector<int32_t> cell(static_cast<size_t>(cw) * static_cast<size_t>(ch), -1);
  for (int32_t i = 0; i < H; ++i) {
    const double fi = H > 1 ? static_cast<double>(i) / (H - 1) : 0.0;
    const double lx = p1.X + (p4.X - p1.X) * fi, ly = p1.Y + (p4.Y - p1.Y) * fi;
    const double rx = p2.X + (p3.X - p2.X) * fi, ry = p2.Y + (p3.Y - p2.Y) * fi;
    for (int32_t j = 0; j < W; ++j) {
      const double fj = W > 1 ? static_cast<double>(j) / (W - 1) : 0.0;
      const int32_t tx = std::clamp(RoundHalfAway(lx + (rx - lx) * fj), 0, cw - 1);
      const int32_t ty = std::clamp(RoundHalfAway(ly + (ry - ly) * fj), 0, ch - 1);
      cell[static_cast<size_t>(ty) * cw + tx] = i * W + j;
    }
  }
  // Fill: a cell without a record takes its first recorded neighbour's.
  static constexpr int kNeighbours[8][2] = {{0, -1}, {-1, 0}, {-1, -1}, {0, 1}, {1, 0}, {1, 1}, {1, -1}, {-1, 1}};
  for (int32_t y = 0; y < ch; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(Cache.scanLine(y));
    for (int32_t x = 0; x < cw; ++x) {
      int32_t rec = cell[static_cast<size_t>(y) * cw + x];
      for (int k = 0; rec < 0 && k < 8; ++k) {
        const int32_t nx = x + kNeighbours[k][0], ny = y + kNeighbours[k][1];
        if (nx >= 0 && ny >= 0 && nx < cw && ny < ch)
          rec = cell[static_cast<size_t>(ny) * cw + nx];
      }
      if (rec >= 0)
        line[x] = reinterpret_cast<const QRgb*>(src.constScanLine(rec / W))[rec % W];
    }
  }
}

void TVRDrawEngine::TurnBitmapToQuad(const TPoint& C1, const TPoint& C2, const TPoint&, const TPoint& C4,
                                     const QImage& Bitmap, QImage& Cache, bool Transparent)
{
  Cache = QImage();
  if (Bitmap.isNull())
    return;
  const TDoublePoint d1{static_cast<double>(C1.X), static_cast<double>(C1.Y), 0};
  const TDoublePoint d2{static_cast<double>(C2.X), static_cast<double>(C2.Y), 0};
  const TDoublePoint d4{static_cast<double>(C4.X), static_cast<double>(C4.Y), 0};
  const double top = static_cast<double>(Round(std::hypot(d2.X - d1.X, d2.Y - d1.Y)));
  const double side = static_cast<double>(Round(std::hypot(d4.X - d1.X, d4.Y - d1.Y)));
  // A box without height has no side ratio: nothing to turn.
  if (side <= 0 || top <= 0)
    return;
  double h = Bitmap.height();
  double w = static_cast<double>(Round(h * top / side));
  // Finer than the device box shows nothing more: a picture drawn smaller
  // than its pixels gets a copy of the box's size, which repaints fast.
  const double f = std::min(CacheShrink(std::max(w, 1.0), h), side < h ? side / h : 1.0);
  w = std::max(1.0, std::floor(w * f));
  h = std::max(1.0, std::floor(h * f));
  const QImage copy = Bitmap.convertToFormat(QImage::Format_RGB32)
                          .scaled(static_cast<int>(w), static_cast<int>(h), Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation);

  constexpr double pi = std::numbers::pi;
  double angle = 0;
  if (C2.Y == C1.Y) {
    angle = 0;
  } else if (C2.X == C1.X) {
    angle = pi / 2;
  } else {
    const double m = std::atan(std::fabs(static_cast<double>(C2.Y - C1.Y)) / std::fabs(static_cast<double>(C2.X - C1.X)));
    if (C1.X < C2.X && C1.Y < C2.Y)
      angle = 2 * pi - m;
    else if (C1.X < C2.X)
      angle = m;
    else if (C2.Y < C1.Y)
      angle = pi - m;
    else
      angle = pi + m;
  }
  if (angle == 0)
    Cache = copy;
  else
    RotateBitmap(copy, Cache, angle, Transparent);
}

void TVRDrawEngine::RotateBitmap(const QImage& Source, QImage& Dest, double Angle, bool Transparent)
{
  if (Source.isNull()) {
    Dest = QImage();
    return;
  }
  const QImage src = Source.convertToFormat(QImage::Format_RGB32);
  const int32_t ws = src.width(), hs = src.height();
  const double s = std::sin(Angle), c = std::cos(Angle);
  const int32_t wd = std::max<int32_t>(1, static_cast<int32_t>(Round(std::fabs(hs * s)) + Round(std::fabs(ws * c))));
  const int32_t hd = std::max<int32_t>(1, static_cast<int32_t>(Round(std::fabs(ws * s)) + Round(std::fabs(hs * c))));
  Dest = QImage(wd, hd, QImage::Format_RGB32);
  const QRgb corner = src.pixel(0, 0) | 0xFF000000u;
  const QRgb outside = Transparent ? corner : Shifted(corner);
  for (int32_t y = 0; y < hd; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(Dest.scanLine(y));
    // Doubled coordinates about the centres keep the half pixels of even sizes.
    const double v = 2.0 * y - (hd - 1);
    for (int32_t x = 0; x < wd; ++x) {
      const double u = 2.0 * x - (wd - 1);
      const double su = u * c - v * s;
      const double sv = u * s + v * c;
      const int32_t sx = static_cast<int32_t>(std::floor((su + (ws - 1)) / 2.0 + 0.5));
      const int32_t sy = static_cast<int32_t>(std::floor((sv + (hs - 1)) / 2.0 + 0.5));
      if (sx >= 0 && sy >= 0 && sx < ws && sy < hs)
        line[x] = reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx];
      else
        line[x] = outside;
    }
  }
}
