/*
 * Builds what a closed figure's fill needs and paints it, keeping the result between drawings. The
 * setters store settings and mark the fill Dirty only where built content depends on them; the
 * next Draw then runs Rebuild, which picks a builder by Kind. Hatches become a group of line or
 * square figures in world coordinates, while gradients and tiles become bitmaps that Draw
 * stretches over the figure's current bounds. A tiled fill too large for one bitmap keeps just its
 * tile, which is laid by a brush over the visible area.
 */
#include "cad/figures/TFigureFill.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TRectangle.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRFillStyles.h"
#include "cad/foundation/VRGeometry.h"

// Kind has to be set before StoreSubKind, which uses it to choose the field that receives SubKind.
// A NaN or infinite Spacing cannot be rounded to a scale code, so code 2 is used instead.
TFigureFill::TFigureFill(TFigure* AFigure, uint8_t SubKind, uint8_t AKind, double Spacing)
    : Figure(AFigure)
{
  HatchSpacing = Spacing;
  TextureScale = std::isfinite(Spacing) ? int32_t(std::clamp<int64_t>(Round(Spacing), INT32_MIN, INT32_MAX)) : 2;
  Kind = AKind;
  ForeColor = AFigure ? AFigure->BrushColor : clBlack;
  LineStyle = 0;
  LineWidth = 1;
  StoreSubKind(SubKind);
  Dirty = true;
  BackColor = clNone;
}

TFigureFill::~TFigureFill() = default;

// Hatch, gradient and pattern each have their own field, so changing Kind leaves the sub-kinds of
// the other kinds as they were. Kinds without a sub-kind drop the value.
void TFigureFill::StoreSubKind(uint8_t SubKind)
{
  switch (Kind) {
    case fkHatch: HatchKind = SubKind; break;
    case fkGradient: GradientKind = SubKind; break;
    case fkPattern: TextureIndex = SubKind; break;
    default: break;
  }
}

uint8_t TFigureFill::SubKindOf() const
{
  switch (Kind) {
    case fkHatch: return HatchKind;
    case fkGradient: return GradientKind;
    case fkPattern: return TextureIndex;
    default: return 0;
  }
}

// Frees built content only; the settings stay, so Rebuild can make everything again from them.
// Repeated calls are harmless.
void TFigureFill::Invalidate()
{
  Dirty = true;
  HatchGroup.reset();
  GradientBitmap = QImage();
  TileBitmap = QImage();
  BrushTile = QImage();
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void TFigureFill::SetKind(uint8_t AKind, uint8_t SubKind)
{
  if (AKind != Kind) {
    // The new Kind must be in place before the sub-kind is stored, or the value would land in the
    // old kind's field.
    Kind = AKind;
    StoreSubKind(SubKind);
    Invalidate();
    return;
  }
  // None and solid have no sub-kind to compare, so a repeated call for them changes nothing.
  if (Kind <= fkSolid || SubKindOf() == SubKind)
    return;
  StoreSubKind(SubKind);
  Invalidate();
}

void TFigureFill::SetPictureFile(const QString& Name)
{
  // Only the name is compared, so setting the same name again does not read the file again.
  if (Kind == fkPattern && TextureIndex == kPicturePattern && PictureFile == Name)
    return;
  Kind = fkPattern;
  TextureIndex = kPicturePattern;
  PictureFile = Name;
  Invalidate();
}

void TFigureFill::SetForeColor(TColor Color)
{
  if (Color == ForeColor)
    return;
  ForeColor = Color;
  // Hatch members are recoloured in place, which spares a rebuild. Two values are set because a
  // checker square is made with ForeColor for both its pen and its brush. If no group exists yet,
  // BuildHatchGroup takes the new colour itself.
  if (HatchGroup)
    for (int32_t i = 0; i < HatchGroup->MemberCount(); ++i) {
      HatchGroup->GetMember(i)->SetStyleValue(0, Color);
      HatchGroup->GetMember(i)->SetStyleValue(2, Color);
    }
  // A gradient has its colours fixed in the bitmap, so it must be made again.
  if (Kind == fkGradient)
    Invalidate();
}

void TFigureFill::SetBackColor(TColor Color)
{
  if (Color == BackColor)
    return;
  BackColor = Color;
  // Hatch and solid fills read BackColor at each Draw and need no rebuild.
  if (Kind == fkGradient)
    Invalidate();
}

void TFigureFill::SetHatchSpacing(double Spacing)
{
  // Compared bit for bit: a NaN spacing is taken once, not on every drawing.
  if (Spacing == HatchSpacing || (std::isnan(Spacing) && std::isnan(HatchSpacing)))
    return;
  HatchSpacing = Spacing;
  // For another kind the value is just stored; SetKind invalidates when it switches to a hatch, so
  // the spacing is used then.
  if (Kind == fkHatch)
    Invalidate();
}

void TFigureFill::SetTextureScale(int32_t Code)
{
  if (Code == TextureScale)
    return;
  TextureScale = Code;
  if (Kind == fkPattern)
    Invalidate();
}

void TFigureFill::SetLineStyle(uint8_t Style, int32_t Width)
{
  if (Style == LineStyle && Width == LineWidth)
    return;
  LineStyle = Style;
  LineWidth = Width;
  if (HatchGroup)
    for (int32_t i = 0; i < HatchGroup->MemberCount(); ++i) {
      HatchGroup->GetMember(i)->SetStyleValue(3, Style);
      HatchGroup->GetMember(i)->SetStyleValue(1, Width);
    }
}

void TFigureFill::Move(double DX, double DY)
{
  // Only hatch members hold world coordinates. Bitmaps are placed by the bounds that Draw reads
  // each time, so they follow the figure without a rebuild.
  if (HatchGroup)
    HatchGroup->Move(DX, DY);
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

void TFigureFill::Rebuild()
{
  // Invalidate sets Dirty, so each known kind clears it afterwards. It is cleared even if the
  // builder then gives up early: an empty result counts as built and is not tried again on every
  // drawing. An unknown kind stays Dirty.
  ++fRebuildCount;
  Invalidate();
  switch (Kind) {
    case fkNone:
    case fkSolid: Dirty = false; break;
    case fkHatch:
      Dirty = false;
      BuildHatchGroup();
      break;
    case fkGradient:
      Dirty = false;
      BuildGradient();
      break;
    case fkPattern:
      Dirty = false;
      BuildTiles();
      break;
    default: break;
  }
}

void TFigureFill::BuildGradient()
{
  GradientBitmap = QImage();
  // With clNone, the constructor's BackColor, the gradient runs between white and ForeColor.
  MakeGradientBitmap(BackColor == clNone ? clWhite : BackColor, ForeColor, GradientKind, GradientBitmap);
}

int32_t TFigureFill::TilePixelsPerUnit(int32_t Code)
{
  // Fewer pixels per unit make the pattern look larger: a tile of 128 pixels covers about 21 units
  // at 6, 32 units at 4 and about 43 at 3.
  if (Code <= 1)
    return 6;
  return Code == 2 ? 4 : 3;
}

QImage TFigureFill::MissingPictureTile()
{
  QImage tile(kPatternSize, kPatternSize, QImage::Format_RGB32);
  tile.fill(Qt::white);
  QPainter p(&tile);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(0, 0, kPatternSize, kPatternSize);
  p.drawLine(kPatternSize, 0, 0, kPatternSize);
  return tile;
}

QImage TFigureFill::LoadPictureTile(const QString& FileName)
{
  // Only a regular file: a FIFO or a device could block the drawing or never end.
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
    return QImage();
  QImageReader reader(FileName);
  const QSize size = reader.size();
  // The product is taken in 64 bits because two large sides could overflow 32. A picture of 2000 x
  // 2000 is just accepted.
  if (size.isValid() && int64_t(size.width()) * size.height() > kMaxTileBitmapPixels)
    return QImage();
  // A size the header does not tell (a top-down bitmap answers a negative
  // height) is bounded while decoding, at 8 bytes a pixel at most, and
  // checked once decoded.
  reader.setAllocationLimit(int(kMaxTileBitmapPixels * 8 / (1024 * 1024)) + 1);
  // The limit set above is 32,000,000 / 1,048,576 = 30, plus 1, so 31 megabytes. It is a static
  // setting of QImageReader and stays in force for later readers too.
  const QImage image = reader.read();
  if (image.isNull() || int64_t(image.width()) * image.height() > kMaxTileBitmapPixels)
    return QImage();
  return image.convertToFormat(QImage::Format_RGB32);
}

void TFigureFill::BuildTiles()
{
  QImage tile;
  if (TextureIndex == kPicturePattern) {
    // A null image also comes back for a picture that is too large, so that case shows the crossed
    // tile as well.
    tile = LoadPictureTile(PictureFile);
    if (tile.isNull())
      tile = MissingPictureTile();
  } else {
    tile = PatternBitmap(TextureIndex);
  }
  // Leaving here, or at a later check, keeps the bitmaps null, and Draw then paints nothing for
  // this kind.
  if (tile.isNull() || !Figure)
    return;
  TDoubleRect b;
  Figure->GetBoundsRect(b);
  const int32_t factor = TilePixelsPerUnit(TextureScale);
  const double w = (b.Right - b.Left) * factor, h = (b.Bottom - b.Top) * factor;
  if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
    return;
  // At 4 pixels per unit, 500 x 400 units give 2000 x 1600 = 3.2 million pixels and a bitmap; 1000
  // x 700 give 11.2 million and take the brush. The separate side limits catch a very long, thin
  // figure whose area is small but whose width would not fit the 32-bit size below.
  if (w * h > double(kMaxTileBitmapPixels) || w > INT32_MAX / 2 || h > INT32_MAX / 2) {
    // A huge figure (a slab of a whole storey) would need a bitmap of
    // gigabytes: the tile is laid with a brush at the same pixels per unit.
    BrushTile = tile;
    fTileWidth = w;
    fTileHeight = h;
    return;
  }
  const int32_t iw = RoundHalfAway(w), ih = RoundHalfAway(h);
  if (iw <= 0 || ih <= 0)
    return;
  TileBitmap = QImage(iw, ih, QImage::Format_RGB32);
  TileBitmap.fill(Qt::white);
  QPainter p(&TileBitmap);
  // The extra column and row cover the remainder: 300 pixels with a 128-pixel tile need 300 / 128
  // + 1 = 3 columns. Whatever passes the edge is cut off by the painter.
  const int32_t cols = iw / tile.width() + 1, rows = ih / tile.height() + 1;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      p.drawImage(c * tile.width(), r * tile.height(), tile);
}

namespace {

// A scan line of a hatch: from A to B, its reference coordinate moving by the
// step per pass until it lies more than two steps beyond Far.
struct TScanFamily {
  enum TDir : uint8_t { Horizontal, Vertical, DiagonalSum, DiagonalDifference };
  TDir Dir;
  double Start;  // reference coordinate of pass 0
  double Far;
  double Step;
  int64_t Passes() const
  {
    // With Start 0, Far 10 and Step 2 this is floor(14 / 2) + 1 = 8 passes, at 0 to 14. The cap
    // keeps the conversion to int64_t defined when a tiny step gives an enormous or infinite
    // count.
    const double n = std::floor((Far + 2 * Step - Start) / Step) + 1;
    return n > 0 ? int64_t(std::min(n, 1e12)) : 0;
  }
};

struct TWorkRect {
  double MinX, MinY, MaxX, MaxY;
};

// The scan line of pass K of a family.
void ScanLine(const TScanFamily& F, const TWorkRect& R, int64_t K, TDoublePoint& A, TDoublePoint& B)
{
  // Multiplying instead of adding up steps avoids accumulated rounding and lets any pass be
  // computed alone. A diagonal spans the full height, so it also runs that far in x, which makes
  // it 45 degrees.
  const double v = F.Start + double(K) * F.Step;
  const double height = R.MaxY - R.MinY;
  switch (F.Dir) {
    case TScanFamily::Horizontal:
      A = DoublePoint(R.MinX, v);
      B = DoublePoint(R.MaxX, v);
      break;
    case TScanFamily::Vertical:
      A = DoublePoint(v, R.MinY);
      B = DoublePoint(v, R.MaxY);
      break;
    case TScanFamily::DiagonalSum:  // x + y constant, left end at v
      A = DoublePoint(v + height, R.MinY);
      B = DoublePoint(v, R.MaxY);
      break;
    case TScanFamily::DiagonalDifference:  // x - y constant, left end at v
      A = DoublePoint(v, R.MinY);
      B = DoublePoint(v + height, R.MaxY);
      break;
  }
}

// FirstY matters only to horizontal lines; the other directions start from MinX.
TScanFamily Family(TScanFamily::TDir Dir, const TWorkRect& R, double Step, double FirstY)
{
  const double height = R.MaxY - R.MinY;
  switch (Dir) {
    case TScanFamily::Horizontal: return {Dir, FirstY, R.MaxY, Step};
    case TScanFamily::Vertical: return {Dir, R.MinX, R.MaxX, Step};
    // The first x + y diagonal starts at the minimum corner; the first x - y
    // diagonal ends at the minimum-x, maximum-y corner.
    case TScanFamily::DiagonalSum:
    case TScanFamily::DiagonalDifference: return {Dir, R.MinX - height, R.MaxX, Step};
  }
  return {Dir, 0, 0, Step};
}

}  // namespace

// Works in two stages: the scan line families are chosen and their members counted, then the
// figures are made. Any early return leaves HatchGroup null, so Draw paints the back colour at
// most.
void TFigureFill::BuildHatchGroup()
{
  if (HatchKind == 0 || HatchKind > 11 || !Figure)
    return;
  const double s = HatchSpacing;
  if (!std::isfinite(s) || s <= 0)
    return;
  TDoubleRect b;
  Figure->GetBoundsRect(b);
  // The work area reaches two spacings past the maximum sides, so the pattern runs beyond the
  // figure there.
  const TWorkRect r{b.Left, b.Top, b.Right + 2 * s, b.Bottom + 2 * s};
  if (!std::isfinite(r.MinX) || !std::isfinite(r.MinY) || !std::isfinite(r.MaxX) || !std::isfinite(r.MaxY))
    return;
  const bool diagonal = HatchKind == 4 || HatchKind == 5 || HatchKind == 6 || HatchKind == 8 || HatchKind == 11;
  // Diagonal passes are stepped along x, so the step is longer than the wanted distance: for s = 2
  // it is 2.83, which leaves 2.83 / 1.414 = 2 between the lines.
  const double step = diagonal ? s * std::sqrt(2.0) : s;

  std::vector<TScanFamily> families;
  switch (HatchKind) {
    case 1: families = {Family(TScanFamily::Horizontal, r, step, r.MinY)}; break;
    case 2:
    case 7:
    case 10: families = {Family(TScanFamily::Vertical, r, step, r.MinY)}; break;
    case 3:
      families = {Family(TScanFamily::Horizontal, r, step, r.MinY), Family(TScanFamily::Vertical, r, step, r.MinY)};
      break;
    case 4:
    case 8:
    case 11: families = {Family(TScanFamily::DiagonalSum, r, step, r.MinY)}; break;
    case 5: families = {Family(TScanFamily::DiagonalDifference, r, step, r.MinY)}; break;
    case 6:
      families = {Family(TScanFamily::DiagonalSum, r, step, r.MinY),
                  Family(TScanFamily::DiagonalDifference, r, step, r.MinY)};
      break;
    case 9: families = {Family(TScanFamily::Horizontal, r, step, r.MinY - s)}; break;
    default: break;
  }

  const bool checker = HatchKind == 7 || HatchKind == 8;
  const bool bricks = HatchKind >= 9;
  const double brick = 1.9 * s;
  // Members a family will need, counted before anything is made.
  double needed = 0;
  for (const TScanFamily& f : families) {
    const double passes = double(f.Passes());
    TDoublePoint a, e;
    // All passes of a family have the same length, so measuring pass 0 is enough.
    ScanLine(f, r, 0, a, e);
    const double length = DistanceBetween(a, e, true);
    if (checker)
      needed += std::ceil(passes / 2) * (std::floor(length / s) + 2);
    else if (bricks)
      needed += passes + std::ceil(passes / 2) * 2 * (std::floor(length / brick) + 3);
    else
      needed += passes;
  }
  // The count is a double so that huge values cannot overflow, and the negated test also refuses
  // NaN.
  if (!(needed <= double(kMaxHatchMembers)))
    return;  // drawn with its back colour only

  HatchGroup = std::make_unique<TFigureGrp>(Figure->Layer, Figure->Drawing);
  auto addLine = [&](const TDoublePoint& P, const TDoublePoint& Q) {
    HatchGroup->AddFigure(
        std::make_unique<TLine>(1, P.X, P.Y, Q.X, Q.Y, psSolid, ForeColor, rsNone, nullptr, 1, Figure->Drawing));
  };
  auto addSquare = [&](const TDoublePoint& P1, const TDoublePoint& P2, const TDoublePoint& P3,
                       const TDoublePoint& P4) {
    auto square = std::make_unique<TRectangle>(1, P1.X, P1.Y, P3.X, P3.Y, psClear, ForeColor, bsSolid, ForeColor,
                                               nullptr, 1, Figure->Drawing);
    // The constructor gets just two opposite corners, which do not describe a square turned by 45
    // degrees, so all four corners are set explicitly.
    square->SetPoint(1, P1);
    square->SetPoint(2, P2);
    square->SetPoint(3, P3);
    square->SetPoint(4, P4);
    square->NativeFill = 1;
    HatchGroup->AddFigure(std::move(square));
  };

  for (const TScanFamily& f : families) {
    const int64_t passes = f.Passes();
    for (int64_t k = 0; k < passes; ++k) {
      TDoublePoint a, e;
      ScanLine(f, r, k, a, e);
      const double length = DistanceBetween(a, e, true);
      // A line without length has no direction, and the division below would fail.
      if (!(length > 0))
        continue;
      // Unit vectors along the scan line and to its left.
      const double ux = (e.X - a.X) / length, uy = (e.Y - a.Y) / length;
      // Converts a distance along the line and one to its left into a world point. On a vertical
      // line ux = 0 and uy = 1, so at(3, 2) is (a.X - 2, a.Y + 3).
      auto at = [&](double Along, double Across) {
        return DoublePoint(a.X + ux * Along - uy * Across, a.Y + uy * Along + ux * Across);
      };
      const bool oddPass = (k + 1) % 2 == 1;
      if (checker) {
        // An odd pass fills two rows, each one spacing wide, so the next pass has nothing left to
        // add.
        if (!oddPass)
          continue;
        const int64_t cells = int64_t(std::floor(length / s)) + 2;
        // With s = 2, the first round puts squares at 0 to 2 in the first row and 2 to 4 in the
        // second; the next round continues at 4 to 6 and 6 to 8.
        for (int64_t i = 1; i <= cells; i += 2) {
          const double from = double(i - 1) * s, to = double(i) * s;
          addSquare(at(from, 0), at(to, 0), at(to, s), at(from, s));
          addSquare(at(to, s), at(to + s, s), at(to + s, 2 * s), at(to, 2 * s));
        }
        continue;
      }
      addLine(a, e);
      if (bricks && oddPass) {
        // Every pass draws its long line, but joints for two courses are made on odd passes only.
        // With s = 2 a brick is 3.8 long: the first course has joints at 0, 3.8, 7.6 and so on,
        // the second at 1.9, 5.7, 9.5, shifted by half a brick.
        const int64_t count = int64_t(std::floor(length / brick)) + 2;
        for (int64_t i = 1; i <= count; i += 2)
          for (double along : {double(i - 1) * brick, double(i) * brick}) {
            addLine(at(along, 0), at(along, s));
            addLine(at(along + brick / 2, s), at(along + brick / 2, 2 * s));
          }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TFigureFill::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  if (Dirty)
    Rebuild();
  if (!Figure)
    return;
  TDoubleRect b;
  Figure->GetBoundsRect(b);
  // The clNone tests below look at BackColor, not at this value, so a fill without a back colour
  // gets none when grayed either.
  const TColor back = Grayed ? clSilver : BackColor;
  // Must be matched by ResumePenStyleLock, so no case below may return early.
  Engine.SuspendPenStyleLock();
  switch (Kind) {
    case fkHatch:
      if (BackColor != clNone)
        Engine.FillRect(b, back, bsSolid);
      if (ForeColor != clNone && HatchGroup)
        HatchGroup->Draw(Engine, Grayed);
      break;
    case fkSolid:
      // The rectangle goes 20 units past the bounds on each side; the figure's clip limits what
      // shows.
      if (BackColor != clNone)
        Engine.FillRect(TDoubleRect{b.Left - 20, b.Top - 20, b.Right + 20, b.Bottom + 20}, back, bsSolid);
      break;
    case fkGradient:
    case fkPattern: {
      // BuildTiles leaves either TileBitmap or BrushTile, never both, so a null bitmap is what
      // leads to the brush.
      const QImage& bmp = Kind == fkGradient ? GradientBitmap : TileBitmap;
      if (!bmp.isNull())
        Engine.StretchGraphic(DoublePoint(b.Left, b.Top), DoublePoint(b.Right, b.Top), DoublePoint(b.Right, b.Bottom),
                              DoublePoint(b.Left, b.Bottom), false, bmp);
      else if (Kind == fkPattern && !BrushTile.isNull())
        DrawTilesWithBrush(Engine, b);
      break;
    }
    default: break;
  }
  Engine.ResumePenStyleLock();
}

void TFigureFill::DrawTilesWithBrush(TVRDrawEngine& Engine, const TDoubleRect& Bounds)
{
  // The same picture the stretched tile bitmap would give: bitmap pixel
  // (u, v) lands at C1 + (u * sx, v * sy), only the visible part is painted.
  TCanvas* canvas = Engine.GetCanvas();
  if (!canvas || fTileWidth <= 0 || fTileHeight <= 0)
    return;
  double x1 = Bounds.Left, y1 = Bounds.Top, z1 = 0, x2 = Bounds.Right, y2 = Bounds.Bottom, z2 = 0;
  Engine.WorldToDevice(x1, y1, z1);
  Engine.WorldToDevice(x2, y2, z2);
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return;
  // Device pixels per bitmap pixel. Either may be negative when an axis runs the other way on the
  // device, which is why min and max are used below.
  const double sx = (x2 - x1) / fTileWidth, sy = (y2 - y1) / fTileHeight;
  const TRect clip = canvas->GetClipBox();
  // Cutting to the figure, the clip box and the canvas keeps the temporary image no larger than
  // the canvas, whatever the zoom.
  const double left = std::max({std::min(x1, x2), double(clip.Left), 0.0});
  const double top = std::max({std::min(y1, y2), double(clip.Top), 0.0});
  const double right = std::min({std::max(x1, x2), double(clip.Right), double(canvas->Width())});
  const double bottom = std::min({std::max(y1, y2), double(clip.Bottom), double(canvas->Height())});
  if (!(right > left) || !(bottom > top) || sx == 0 || sy == 0)
    return;
  // Rounded outwards so that partly covered edge pixels are painted: 10.4 to 20.2 becomes 10 to
  // 21, a width of 11.
  const int32_t l = int32_t(std::floor(left)), t = int32_t(std::floor(top));
  const int32_t w = int32_t(std::ceil(right)) - l, h = int32_t(std::ceil(bottom)) - t;
  QImage visible(w, h, QImage::Format_RGB32);
  visible.fill(Qt::white);
  {
    // The inner block ends the painter before the image is handed to the canvas.
    QPainter p(&visible);
    QBrush brush(BrushTile);
    // The offset ties the pattern to the figure's corner rather than to the visible part. If the
    // corner lies at device x = -500 and l is 0, the tiling starts at -500, so it does not slide
    // over the figure when the view moves.
    brush.setTransform(QTransform(sx, 0, 0, sy, x1 - l, y1 - t));
    p.fillRect(visible.rect(), brush);
  }
  canvas->StretchDraw(TRect{l, t, l + w, t + h}, visible, false);
}
