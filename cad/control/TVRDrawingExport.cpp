// Print space and export: the conversions from world millimetres to the
// device pixels of a printer, a metafile or a bitmap, painting the drawing
// onto any canvas, the export metafiles, the selection's metafile and
// bitmap for the clipboard, and the bitmap, Windows metafile and DXF files.

#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Metafile.h"
#include "platform/DxfCanvas.h"
#include "platform/MetafileCanvas.h"
#include "platform/WmfCanvas.h"

// ============================================================================
// Conversions
// ============================================================================

void TVRDrawing::ExportWorldToDevice(double& X, double& Y, double&) const
{
  const TPrintSpace& s = fPrintSpace;
  double x = HorizontalZero() == vzRight ? WorkWidth() - X : X;
  double y = VerticalZero() == vzBottom ? WorkHeight() - Y : Y;
  const long double k = s.F * FigureDrawScale;
  x = static_cast<double>(x * k) + s.DeviceX + FigureDrawOffset.X;
  y = static_cast<double>(y * k) + s.DeviceY + FigureDrawOffset.Y;
  X = x;
  Y = s.Flip ? -y : y;
}

void TVRDrawing::PrintWorldToDevice(double& X, double& Y, double&) const
{
  const TPrintSpace& s = fPrintSpace;
  double x = (HorizontalZero() == vzRight ? WorkWidth() - X : X) - s.TileX;
  double y = (VerticalZero() == vzBottom ? WorkHeight() - Y : Y) - s.TileY;
  const long double k = s.P * FigureDrawScale;
  X = static_cast<double>(x * k) + FigureDrawOffset.X;
  Y = static_cast<double>(y * k) + FigureDrawOffset.Y - s.StripOffset;
}

void TVRDrawing::PictureWorldToDevice(double& X, double& Y, double&) const
{
  const TPrintSpace& s = fPrintSpace;
  const TDoubleRect& b = s.PictureBounds;
  const double left = std::min(b.Left, b.Right), right = std::max(b.Left, b.Right);
  const double top = std::min(b.Top, b.Bottom), bottom = std::max(b.Top, b.Bottom);
  const double x = HorizontalZero() == vzRight ? right - X : X - left;
  const double y = VerticalZero() == vzBottom ? bottom - Y : Y - top;
  const long double k = s.Q * FigureDrawScale;
  X = static_cast<double>(x * k) + FigureDrawOffset.X;
  Y = static_cast<double>(y * k) + FigureDrawOffset.Y;
}

void TVRDrawing::BindExportConversions(TCanvas* Canvas)
{
  BindEngine(
      Canvas, false, nullptr,
      [this](double& L) { L = static_cast<double>(L / (fPrintSpace.F * FigureDrawScale)); },
      [this](double& L) { L = static_cast<double>(L * fPrintSpace.F * FigureDrawScale); },
      [](double&, double&, double&) {},
      [this](double& X, double& Y, double& Z) { ExportWorldToDevice(X, Y, Z); });
}

void TVRDrawing::BindPrintConversions(TCanvas* Canvas, bool Printing, const QImage* Background)
{
  BindEngine(
      Canvas, Printing, Background,
      [this](double& L) { L = static_cast<double>(L / (fPrintSpace.P * FigureDrawScale)); },
      [this](double& L) { L = static_cast<double>(L * fPrintSpace.P * FigureDrawScale); },
      [](double&, double&, double&) {},
      [this](double& X, double& Y, double& Z) { PrintWorldToDevice(X, Y, Z); });
}

void TVRDrawing::BindPictureConversions(TCanvas* Canvas)
{
  // Lengths back to the world go through the printer's factor, as the
  // figures measure their pens against the printed page.
  BindEngine(
      Canvas, true, nullptr,
      [this](double& L) { L = static_cast<double>(L / (fPrintSpace.P * FigureDrawScale)); },
      [this](double& L) { L = static_cast<double>(L * fPrintSpace.Q * FigureDrawScale); },
      [](double&, double&, double&) {},
      [this](double& X, double& Y, double& Z) { PictureWorldToDevice(X, Y, Z); });
}

void TVRDrawing::EndPrintSpace()
{
  FreeFigureRegions();
  if (TVRDrawEngine* e = GetDrawEngine())
    e->SetPenWidthScale(1);
  // The engine must not keep a canvas that is about to go.
  BindEngineToBackground();
}

namespace {

/// Ends print space however the operation leaves.
struct TPrintSpaceGuard {
  explicit TPrintSpaceGuard(TVRDrawing& D) : Drawing(D) {}
  ~TPrintSpaceGuard() { Drawing.EndPrintSpace(); }
  TVRDrawing& Drawing;
};

/// Pixels of a bitmap side from millimetres and pixels per millimetre:
/// Round(F x Length) + Extra, refused when the bitmap would be too large.
void CheckBitmapSize(int64_t W, int64_t H)
{
  if (W < 1 || H < 1 || W > 32767 || H > 32767 || W * H > TVRDrawing::MaxExportPixels)
    throw EStreamError(QStringLiteral("The picture would be %1 x %2 pixels: too large to make (at most %3 pixels "
                                      "and 32767 on a side).")
                           .arg(W)
                           .arg(H)
                           .arg(TVRDrawing::MaxExportPixels));
}

int64_t PixelsOf(long double Length)
{
  const long double v = std::nearbyint(Length);
  if (!(v == v) || v > 1e12L || v < -1e12L)
    return -1;
  return static_cast<int64_t>(v);
}

/// A picture over a world rectangle at F pixels per millimetre: one pixel
/// more than the rectangle each way, and the device offset that puts the
/// rectangle's top-left corner (after mirroring) at (0, 0).
struct TPictureFrame {
  int32_t Width = 1, Height = 1, OffsetX = 0, OffsetY = 0;
};

TDoubleRect MirroredRect(const TDoubleRect& R, bool MirrorX, bool MirrorY, double W, double H);

TPictureFrame FrameOf(const TVRDrawing& D, const TDoubleRect& R, long double F)
{
  const TDoubleRect m =
      MirroredRect(R, D.HorizontalZero() == vzRight, D.VerticalZero() == vzBottom, D.WorkWidth(), D.WorkHeight());
  const int64_t w = PixelsOf(F * (m.Right - m.Left)) + 1;
  const int64_t h = PixelsOf(F * (m.Bottom - m.Top)) + 1;
  CheckBitmapSize(w, h);
  return TPictureFrame{static_cast<int32_t>(w), static_cast<int32_t>(h), static_cast<int32_t>(-PixelsOf(F * m.Left)),
                       static_cast<int32_t>(-PixelsOf(F * m.Top))};
}

/// The rectangle with its sides ordered, mirrored by the zero corners as the page is.
TDoubleRect MirroredRect(const TDoubleRect& R, bool MirrorX, bool MirrorY, double W, double H)
{
  double l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
  double t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
  if (MirrorX) {
    const double nl = W - r;
    r = W - l;
    l = nl;
  }
  if (MirrorY) {
    const double nt = H - b;
    b = H - t;
    t = nt;
  }
  return TDoubleRect{l, t, r, b};
}

}  // namespace

// ============================================================================
// Painting onto a canvas
// ============================================================================

void TVRDrawing::DrawToCanvas(TCanvas* Canvas, int32_t OffsetX, int32_t OffsetY, double Scale)
{
  if (!Canvas)
    return;
  TPrintSpaceGuard guard(*this);
  FreeFigureRegions();
  fPrintSpace.F = static_cast<long double>(BasePixelScale()) * Scale;
  fPrintSpace.DeviceX = OffsetX;
  fPrintSpace.DeviceY = OffsetY;
  fPrintSpace.Flip = false;
  BindExportConversions(Canvas);
  DrawAllFigures();
}

// ============================================================================
// Metafiles
// ============================================================================

namespace {

/// The screen's resolution as the reference device of a metafile.
int32_t ReferenceDpi(TVRDrawing& D)
{
  TCanvas* c = D.GetSurfaceCanvas();
  return c && c->DpiX() > 0 ? c->DpiX() : 96;
}

}  // namespace

// Ten pixels per millimetre for the export picture; the view's own scale is not touched.
static constexpr long double kExportPixelsPerMm = 10;

TMetafile TVRDrawing::MakeExportMetafile()
{
  TPrintSpaceGuard guard(*this);
  std::unique_ptr<TMetafileCanvas> canvas;
  DrawExportPicture([&](int32_t W, int32_t H) {
    canvas = std::make_unique<TMetafileCanvas>(W, H, ReferenceDpi(*this));
    return static_cast<TCanvas*>(canvas.get());
  });
  return canvas->Close();
}

void TVRDrawing::DrawExportPicture(const std::function<TCanvas*(int32_t Width, int32_t Height)>& MakeCanvas)
{
  FreeFigureRegions();
  TDoubleRect e{};
  GetDrawingExtents(e);
  const TPictureFrame fr = FrameOf(*this, e, kExportPixelsPerMm);
  TCanvas* canvas = MakeCanvas(fr.Width, fr.Height);
  fPrintSpace.F = kExportPixelsPerMm;
  fPrintSpace.DeviceX = fr.OffsetX;
  fPrintSpace.DeviceY = fr.OffsetY;
  fPrintSpace.Flip = false;
  BindExportConversions(canvas);
  FreeFigureRegions();
  DrawAllFigures();
  FreeFigureRegions();
  BindEngineToBackground();
}

namespace {

/// Draws the selection onto the canvas made for its picture at F pixels per millimetre.
template <typename Make>
void DrawSelectionPicture(TVRDrawing& D, TVRDrawing::TPrintSpace& Space, long double F, Make MakeCanvas)
{
  D.FreeFigureRegions();
  TDoubleRect b{};
  D.GetSelectionBounds(b);
  const TPictureFrame fr = FrameOf(D, b, F);
  TCanvas* canvas = MakeCanvas(fr.Width, fr.Height);
  Space.F = F;
  Space.DeviceX = fr.OffsetX;
  Space.DeviceY = fr.OffsetY;
  Space.Flip = false;
  D.BindExportConversions(canvas);
  D.DrawSelectedFigures();
  D.BindEngineToBackground();
}

}  // namespace

TMetafile TVRDrawing::MakeSelectionMetafile()
{
  TPrintSpaceGuard guard(*this);
  std::unique_ptr<TMetafileCanvas> canvas;
  DrawSelectionPicture(*this, fPrintSpace, BasePixelScale(), [&](int32_t W, int32_t H) {
    canvas = std::make_unique<TMetafileCanvas>(W, H);
    return canvas.get();
  });
  return canvas->Close();
}

QImage TVRDrawing::MakeSelectionBitmap(int32_t PixelsPerInch)
{
  if (PixelsPerInch <= 0)
    throw EStreamError(QStringLiteral("The resolution of a picture must be at least one pixel per inch."));
  TPrintSpaceGuard guard(*this);
  QImage image;
  std::unique_ptr<TPainterCanvas> canvas;
  DrawSelectionPicture(*this, fPrintSpace, PixelsPerInch / 25.4L, [&](int32_t W, int32_t H) {
    image = QImage(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    canvas = std::make_unique<TPainterCanvas>(&image);
    return canvas.get();
  });
  canvas.reset();
  return image;
}

void TVRDrawing::ExportWMF(const QString& FileName)
{
  // The same picture as the export metafile, written as a Windows metafile.
  TPrintSpaceGuard guard(*this);
  std::unique_ptr<TWmfCanvas> canvas;
  DrawExportPicture([&](int32_t W, int32_t H) {
    canvas = std::make_unique<TWmfCanvas>(W, H, static_cast<int32_t>(std::lround(kExportPixelsPerMm * 25.4L)));
    return static_cast<TCanvas*>(canvas.get());
  });
  canvas->SaveToFile(FileName);
}

// ============================================================================
// Bitmap file
// ============================================================================

void TVRDrawing::ExportBMP(const QString& FileName)
{
  TPrintSpaceGuard guard(*this);
  FreeFigureRegions();
  const long double p = BasePixelScale();
  const int64_t w = PixelsOf(p * WorkWidth());
  const int64_t h = PixelsOf(p * WorkHeight());
  CheckBitmapSize(w, h);
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TPainterCanvas canvas(&image);
    fPrintSpace.P = p;
    fPrintSpace.TileX = fPrintSpace.TileY = 0;
    fPrintSpace.StripOffset = 0;
    BindPrintConversions(&canvas, false, nullptr);
    DrawAllFigures();
    BindEngineToBackground();
  }
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB888).save(&file, "BMP") ||
      !file.commit())
    throw EStreamError(QStringLiteral("Cannot write the file %1.").arg(FileName));
}


// ============================================================================
// DXF file
// ============================================================================

void TVRDrawing::ExportDXF(const QString& FileName)
{
  // A hundred device pixels per millimetre at the base scale; the writer
  // turns them back into millimetres with the page's Y upwards.
  const double scale = 25;
  const long double f = static_cast<long double>(BasePixelScale()) * scale;
  const int64_t w = PixelsOf(f * WorkWidth());
  const int64_t h = PixelsOf(f * WorkHeight());
  TDxfCanvas canvas(static_cast<int32_t>(std::clamp<int64_t>(w, 1, INT32_MAX)),
                    static_cast<int32_t>(std::clamp<int64_t>(h, 1, INT32_MAX)), static_cast<double>(f));
  DrawToCanvas(&canvas, 0, 0, scale);
  const QByteArray dxf = canvas.Close();
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(dxf) != dxf.size() || !file.commit())
    throw EStreamError(QStringLiteral("Cannot write the file %1.").arg(FileName));
}
