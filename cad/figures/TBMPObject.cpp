/*
 * Keeps a raster picture as a figure with four corners, and loads, lays out, draws, edits and
 * stores it. The constructor reads a file, LayOutCorners sizes the quad from pixels and dpi, and
 * DrawFill hands the quad to the renderer together with a cached working copy. Modified marks that
 * copy as stale and is set by pixel, turn and scale changes. An owned clip figure may go with the
 * picture; ClipMode then sends edits to the picture (0), the clip figure (1) or both (2). Traces
 * in mode 0 carry no images.
 */
#include "cad/figures/TBMPObject.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TWMFObject.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Canvas.h"
#include "platform/Cp1254.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

namespace {
constexpr TColor kGripBlue = clBlue;
constexpr TColor kGripRed = clRed;
/// Size of the picture left by a file the loader rejects.
constexpr int32_t kInvalidPictureSize = 10;

/// Nesting of clip-figure records being read (a picture clipping a picture
/// clipping ...): bounded like the base record's nested lists.
thread_local int32_t gClipNesting = 0;

QImage To24Bit(const QImage& Image) { return Image.convertToFormat(QImage::Format_RGB888); }

// Gives no bytes for a missing or null image; SetTag reads a blob without bytes back as an empty
// picture.
QByteArray BmpBytes(const QImage* Image)
{
  QByteArray bytes;
  if (!Image || Image->isNull())
    return bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  Image->save(&buf, "BMP");
  return bytes;
}

/// The filter of the open-picture dialog: every format the loader reads, and metafiles.
QString PictureFilter()
{
  // Builds one entry with its patterns parted by spaces, such as "All (*.bmp *.png *.wmf *.emf)".
  // The metafile patterns are added by hand because CreateFromTrace sends those files to
  // TWMFObject, not to the image reader.
  QStringList patterns;
  for (const QByteArray& f : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(f);
  patterns << QStringLiteral("*.wmf") << QStringLiteral("*.emf");
  return QStringLiteral("All (%1)").arg(patterns.join(QLatin1Char(' ')));
}
} // namespace

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TBMPObject::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TBMPObject::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  auto trace = std::make_unique<TBMPObject>(QString(), X, Y, nullptr, 0, nullptr);
  MakeTraceFigure(*trace);
  return trace;
}

// Just point 1 of the trace is used: it becomes corner 1, and the size comes from the picture's
// pixels and dpi. A cancelled dialog gives null.
std::unique_ptr<TFigure> TBMPObject::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer,
                                                             TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  const QString folder = Drawing ? Drawing->DefaultPictureFolder : QString();
  const QString file = TUi::Current().OpenFileName(QStringLiteral("Open"), PictureFilter(), folder);
  if (file.isEmpty())
    return nullptr;
  const QString ext = QFileInfo(file).suffix().toUpper();
  const TDoublePoint c1 = Trace->GetPoint(1);
  if (ext == QStringLiteral("WMF") || ext == QStringLiteral("EMF")) {
    // A metafile that cannot be read is told to the user and gives no figure.
    try {
      auto metafile = std::make_unique<TWMFObject>(file, c1.X, c1.Y, Layer, 1, Drawing);
      metafile->KeepRatio = 1;
      return metafile;
    } catch (const EStreamError& e) {
      TUi::Current().MessageBox(e.Message(), QStringLiteral("Error"), ubOK, icError);
      return nullptr;
    }
  }
  auto picture = std::make_unique<TBMPObject>(file, c1.X, c1.Y, Layer, 1, Drawing);
  picture->KeepRatio = 1;
  return picture;
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TBMPObject::TBMPObject(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TBMPObject::TBMPObject(const QString& APictureFile, double X, double Y, TLayer* ALayer, uint8_t AMode,
                       TVRDrawing* ADrawing)
    : TFigure(StaticClass(), ALayer, AMode, ADrawing)
{
  // Has to run before the file is read, because it creates the Picture object that the loading
  // code writes through.
  TBMPObject::SetDefaults();
  for (int32_t i = 1; i <= 4; ++i) {
    SetPoint(i, DoublePoint(X, Y));
    SetBasePoint(i, DoublePoint(X, Y));
  }
  if (Mode == 1) {
    FileName = QFileInfo(APictureFile).fileName();
    int32_t dpi = 0;
    // With an empty path or no such file, Picture holds a null image of size 0, so LayOutCorners
    // leaves the four corners at (X, Y).
    if (!APictureFile.isEmpty() && QFileInfo(APictureFile).isFile()) {
      QImageReader reader(APictureFile);
      const QImage image = reader.read();
      if (!image.isNull()) {
        *Picture = To24Bit(image);
      } else if (reader.error() == QImageReader::FileNotFoundError ||
                 reader.error() == QImageReader::DeviceError) {
        // A file that cannot be opened or read throws, while one that opens but gives no picture
        // gets a message and a white 10 by 10 placeholder.
        throw EStreamError(QStringLiteral("Resim dosyası okunamadı: %1 (%2)").arg(APictureFile, reader.errorString()));
      } else {
        TUi::Current().MessageBox(InvalidPictureText, QStringLiteral("Error"), ubOK, icError);
        *Picture = QImage(kInvalidPictureSize, kInvalidPictureSize, QImage::Format_RGB888);
        Picture->fill(Qt::white);
      }
      try {
        dpi = BitmapFileDpi(APictureFile);
      } catch (const EStreamError&) {
        dpi = 0;
      }
    }
    if (dpi <= 0)
      dpi = DefaultDpi;
    LayOutCorners(X, Y, dpi);
  }
  PenWidth = 1;
  PenColor = 0;
}

std::unique_ptr<TBMPObject> TBMPObject::CreateFromBitmap(const QImage& Bitmap, double X, double Y, TLayer* ALayer,
                                                         uint8_t AMode, TVRDrawing* ADrawing)
{
  // The empty path makes the constructor load nothing and leave the corners on one point, so they
  // are laid out again once the bitmap is in. In a mode other than 1 there is no Picture to fill,
  // and Bitmap is ignored.
  auto picture = std::make_unique<TBMPObject>(QString(), X, Y, ALayer, AMode, ADrawing);
  if (picture->Mode == 1) {
    *picture->Picture = To24Bit(Bitmap);
    picture->FileName.clear();
    picture->ClipMode = 2;
    picture->FlippedVertical = 0;
    picture->FlippedHorizontal = 0;
    picture->LayOutCorners(X, Y, DefaultDpi);
    picture->Modified = 1;
  }
  return picture;
}

TBMPObject::~TBMPObject()
{
  // The drawing has already forgotten the clip figure with this figure (it
  // is among the figures this one owns).
  ClipFigure.reset();
  WorkBitmap.reset();
  Picture.reset();
}

void TBMPObject::SetDefaults()
{
  TFigure::SetDefaults();
  PointCount = 4;
  ClipMode = 2;
  PenStyle = psSolid;
  ExtraFlag = 0;
  // Traces get neither image, which is why later code tests Picture and WorkBitmap for null. In
  // mode 1, images held before are replaced by empty ones.
  if (Mode == 1) {
    Picture = std::make_unique<QImage>();
    FlippedVertical = 0;
    FlippedHorizontal = 0;
    WorkBitmap = std::make_unique<QImage>();
    Modified = 1;
  }
}

void TBMPObject::PictureWorldSize(int32_t PixelWidth, int32_t PixelHeight, int32_t Dpi, int32_t AHorzZero,
                                  int32_t AVertZero, double& Width, double& Height)
{
  // There are 25.4 millimetres to the inch: 300 pixels at 96 dpi give 300 / 96 * 25.4 = 79.375.
  // The double also keeps the division from being cut to whole numbers.
  const double dpi = Dpi > 0 ? Dpi : DefaultDpi;
  Width = PixelWidth / dpi * 25.4;
  Height = PixelHeight / dpi * 25.4;
  if (AHorzZero == vzRight)
    Width = -Width;
  if (AVertZero == vzTop)
    Height = -Height;
}

void TBMPObject::LayOutCorners(double X, double Y, int32_t Dpi)
{
  double w = 0, h = 0;
  const int32_t pw = Picture ? Picture->width() : 0;
  const int32_t ph = Picture ? Picture->height() : 0;
  PictureWorldSize(pw, ph, Dpi, HorzZero, VertZero, w, h);
  // Corner 1 is the anchor, 2 lies across, 3 diagonally opposite and 4 below. With positive sizes,
  // 96 by 48 pixels at 96 dpi placed at (10, 100) give (10, 100), (35.4, 100), (35.4, 87.3) and
  // (10, 87.3).
  const TDoublePoint c[4] = {DoublePoint(X, Y), DoublePoint(X + w, Y), DoublePoint(X + w, Y - h),
                             DoublePoint(X, Y - h)};
  for (int32_t i = 0; i < 4; ++i) {
    SetPoint(i + 1, c[i]);
    SetBasePoint(i + 1, c[i]);
  }
}

void TBMPObject::GetTypeName(QString& Text) { Text = QStringLiteral("BMPObject"); }

// ---------------------------------------------------------------------------
// Picture operations
// ---------------------------------------------------------------------------

void TBMPObject::SetTransparent(bool Flag)
{
  Transparent = Flag ? 1 : 0;
  Modified = 1;
}

void TBMPObject::FlipVertical()
{
  // The pixels themselves are turned over and the flag just records it. Saving writes both, and
  // SetTag sets the flag alone, so loading must not flip the pixels a second time.
  if (Picture && !Picture->isNull())
    *Picture = Picture->mirrored(false, true);
  FlippedVertical = FlippedVertical ? 0 : 1;
  Modified = 1;
}

void TBMPObject::FlipHorizontal()
{
  if (Picture && !Picture->isNull())
    *Picture = Picture->mirrored(true, false);
  FlippedHorizontal = FlippedHorizontal ? 0 : 1;
  Modified = 1;
}

void TBMPObject::Skew()
{
  Skewed = 1;
  Modified = 1;
}

std::unique_ptr<TFigure> TBMPObject::SetClipFigure(std::unique_ptr<TFigure> Figure)
{
  // Ownership of the former clip figure passes to the caller, who has to tell the drawing if it is
  // thrown away, as SetTag does. A null Figure just removes the clip.
  std::unique_ptr<TFigure> old = std::move(ClipFigure);
  ClipFigure = std::move(Figure);
  // The clip figure keeps its own layer, so that giving it back restores it as it was.
  if (ClipFigure) {
    ClipFigure->Drawing = Drawing;
    ClipFigure->FreeRegion();
  }
  FreeRegion();
  return old;
}

std::unique_ptr<TFigure> TBMPObject::TakeClipFigure()
{
  // ClipFigure is null after the move, so FreeRegion touches just the picture and the caller gets
  // the clip figure with its region as it was.
  std::unique_ptr<TFigure> clip = std::move(ClipFigure);
  FreeRegion();
  return clip;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TBMPObject::BuildOutlinePath(TVRDrawEngine& Engine)
{
  TDoublePointArr corners;
  for (int32_t i = 1; i <= 4; ++i)
    corners.push_back(GetPoint(i));
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawStyledPolygon(corners, ResolvedPenColor(), std::max<int32_t>(PenWidth, 0), PenStyle, clWhite, bsClear, none,
                           nullptr);
}

void TBMPObject::DrawFill(TVRDrawEngine& Engine, bool Grayed)
{
  // The grayed state shows the two diagonals in silver in place of the picture. It returns before
  // Modified is touched, so a stale working copy is still redone at a later normal paint.
  if (Grayed) {
    const int32_t width = std::max<int32_t>(PenWidth, 0);
    Engine.DrawLineWithEnds(GetPoint(1), GetPoint(3), clSilver, width, PenStyle, rsNone, 0, 0, false);
    Engine.DrawLineWithEnds(GetPoint(2), GetPoint(4), clSilver, width, PenStyle, rsNone, 0, 0, false);
    return;
  }
  if (Mode != 1 || !Picture || !WorkBitmap)
    return;
  // A zoom change redoes the cached copy.
  const double scale = Engine.DeviceLength(1.0);
  if (scale != PixelScale) {
    Modified = 1;
    PixelScale = scale;
  }
  // The flag goes in as the request to redo the working copy, and its value after the call becomes
  // the new Modified.
  bool changed = Modified != 0;
  TRegionHandle none = TRegionHandle::None();
  Engine.DrawBitmapInQuad(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), Transparent != 0, changed,
                          Picture.get(), *WorkBitmap, Skewed != 0, none);
  Modified = changed ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Grips and selection
// ---------------------------------------------------------------------------

void TBMPObject::BoundsCorners(TDoublePoint C[4])
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  GetBounds(maxX, maxY, minX, minY);
  C[0] = DoublePoint(minX, maxY);
  C[1] = DoublePoint(maxX, maxY);
  C[2] = DoublePoint(maxX, minY);
  C[3] = DoublePoint(minX, minY);
}

void TBMPObject::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  TDoublePoint c[4];
  if (ClipFigure && ClipMode == 2) {
    BoundsCorners(c);
  } else {
    for (int32_t i = 0; i < 4; ++i)
      c[i] = GetPoint(i + 1);
  }
  // A sheared picture has four free corner grips numbered 1 to 4, whereas the box grips below use
  // 1 to 8. FollowGrip and CommitHandleDrag make the same distinction, so the three must change
  // together.
  if (Skewed && !InClipModes()) {
    for (int32_t i = 0; i < 4; ++i)
      List.push_back(Drawing->AddModPoint(this, gkVertex, false, false, 0, 0, i + 1, c[i].X, c[i].Y, GripSize,
                                          kGripBlue, 1));
    return;
  }
  const TColor color = ClipFigure && ClipMode == 2 ? kGripRed : kGripBlue;
  // Corners get the odd indexes and edge midpoints the even ones: i = 1 gives corner 2 index 3,
  // and the middle of corners 2 and 3 index 4. The modulo closes the ring, so index 8 lies between
  // corners 4 and 1.
  for (int32_t i = 0; i < 4; ++i) {
    const TDoublePoint m = MidPoint(c[i], c[(i + 1) % 4]);
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 1, c[i].X, c[i].Y, GripSize,
                                        color, 0));
    List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, 2 * i + 2, m.X, m.Y, GripSize, color, 0));
  }
}

void TBMPObject::DrawHandles(TVRDrawEngine& Engine, bool Grayed)
{
  if (ClipMode == 1 && ClipFigure)
    ClipFigure->DrawHandles(Engine, Grayed);
  else
    TFigure::DrawHandles(Engine, Grayed);
}

void TBMPObject::Select()
{
  TFigure::Select();
  if (ClipFigure)
    ClipFigure->Select();
}

void TBMPObject::Deselect()
{
  TFigure::Deselect();
  if (ClipFigure)
    ClipFigure->Deselect();
}

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------

void TBMPObject::Move(double DX, double DY)
{
  // InClipModes may be true only while ClipFigure exists, since the pointer is used below without
  // a test. Mode 2 moves picture and clip figure together; mode 1 moves the clip figure across a
  // picture that stays put.
  if (!InClipModes()) {
    TFigure::Move(DX, DY);
    return;
  }
  if (ClipMode == 2)
    TFigure::Move(DX, DY);
  ClipFigure->Move(DX, DY);
}

void TBMPObject::Rotate(const TDoublePoint& Centre, double AAngle)
{
  // Set first, so the base turn starts from the present corners; set again
  // after it, since the base clears it and the turned copy must be redone.
  Modified = 1;
  if (!InClipModes() || ClipMode == 2) {
    TFigure::Rotate(Centre, AAngle);
    Modified = 1;
  }
  if (InClipModes())
    ClipFigure->Rotate(Centre, AAngle);
}

void TBMPObject::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  Modified = 1;
  if (!InClipModes()) {
    TFigure::Scale(Origin, SX, SY);
    return;
  }
  if (ClipMode == 2)
    TFigure::Scale(Origin, SX, SY);
  ClipFigure->Scale(Origin, SX, SY);
}

void TBMPObject::Mirror(const TDoublePoint& A, const TDoublePoint& B)
{
  TFigure::Mirror(A, B);
  // Absolute differences fold the axis into 0 to 90 degrees, so swapping A and B changes nothing.
  // An axis from (0, 0) to (10, 2) gives 0.197, below pi / 4 = 0.785, and flips vertically.
  const double dx = std::fabs(B.X - A.X), dy = std::fabs(B.Y - A.Y);
  const double angle = std::atan2(dy, dx);
  if (angle <= std::numbers::pi / 4) {
    FlipVertical();
  } else {
    FlipHorizontal();
    // The base mirror has reversed the left-to-right order of the corners. With corners 1 and 2 at
    // X 0 and 20, a mirror in the line X = 0 gives 0 and -20; the swap makes them -20 and 0, so
    // corner 1 is on the left again.
    for (TDoublePointArr* arr : {&Points, &BasePoints}) {
      if (arr->size() >= 4) {
        std::swap((*arr)[0], (*arr)[1]);
        std::swap((*arr)[2], (*arr)[3]);
      }
    }
  }
  Modified = 1;
}

void TBMPObject::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  if (InClipModes()) {
    ClipFigure->GetBounds(MaxX, MaxY, MinX, MinY);
    return;
  }
  TDoublePoint p = GetPoint(1);
  MaxX = MinX = p.X;
  MaxY = MinY = p.Y;
  for (int32_t i = 2; i <= 4; ++i) {
    p = GetPoint(i);
    MaxX = std::max(MaxX, p.X);
    MinX = std::min(MinX, p.X);
    MaxY = std::max(MaxY, p.Y);
    MinY = std::min(MinY, p.Y);
  }
}

bool TBMPObject::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  if (InClipModes())
    return ClipFigure->HitTest(X, Y);
  return PointInOwnRegion(X, Y);
}

void TBMPObject::FreeRegion()
{
  TFigure::FreeRegion();
  if (ClipFigure)
    ClipFigure->FreeRegion();
}

void TBMPObject::ForgetLayer(const TLayer* ALayer)
{
  // The clip figure has a layer pointer of its own, so it must drop the layer too or it would go
  // on naming one that is gone.
  TFigure::ForgetLayer(ALayer);
  if (ClipFigure)
    ClipFigure->ForgetLayer(ALayer);
}

void TBMPObject::CollectOwnedFigures(std::vector<const TFigure*>& Out) const
{
  TFigure::CollectOwnedFigures(Out);
  if (ClipFigure) {
    Out.push_back(ClipFigure.get());
    ClipFigure->CollectOwnedFigures(Out);
  }
}

// ---------------------------------------------------------------------------
// Grip drags
// ---------------------------------------------------------------------------

std::unique_ptr<TBMPObject> TBMPObject::MakeTrace(const TDoublePoint& C1, const TDoublePoint& C2,
                                                  const TDoublePoint& C3, const TDoublePoint& C4) const
{
  auto trace = std::make_unique<TBMPObject>(QString(), 0, 0, nullptr, 0, nullptr);
  const TDoublePoint c[4] = {C1, C2, C3, C4};
  for (int32_t i = 0; i < 4; ++i) {
    trace->SetPoint(i + 1, c[i]);
    trace->SetBasePoint(i + 1, c[i]);
  }
  MakeTraceFigure(*trace);
  trace->fGripTrace = true;
  trace->SetRotationCenter(RotationCenter());
  return trace;
}

std::unique_ptr<TFigure> TBMPObject::CreateEditTrace()
{
  if (InClipModes()) {
    TDoublePoint c[4];
    BoundsCorners(c);
    return MakeTrace(c[0], c[1], c[2], c[3]);
  }
  // The shared box trace where the library has one; else a trace picture
  // that follows the grips itself.
  if (!Skewed)
    if (std::unique_ptr<TFigure> trace = CreateShapeEditTrace(*this))
      return trace;
  return MakeTrace(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4));
}

void TBMPObject::FollowGrip(const TModPoint& Grip, double X, double Y)
{
  // Offsets are measured from the dragged figure's corners, not from this trace's, so the shifts
  // of successive pointer moves do not add up.
  TFigure* owner = Grip.Owner;
  if (!owner)
    return;
  auto* picture = dynamic_cast<TBMPObject*>(owner);
  // A sheared picture's corners move alone.
  if (picture && picture->Skewed && !picture->InClipModes()) {
    if (Grip.Index >= 1 && Grip.Index <= 4)
      SetPoint(Grip.Index, DoublePoint(X, Y));
    return;
  }
  TDoublePoint c[4];
  for (int32_t i = 0; i < 4; ++i)
    c[i] = owner->GetPoint(i + 1);
  // The box's own frame: x along the edge from corner 4 to corner 3.
  const double dx = c[2].X - c[3].X, dy = c[2].Y - c[3].Y;
  // The slope formula would divide by 0 for an upright edge, so that case gets 90 degrees
  // directly; a level edge keeps 0.
  double a = 0;
  if (dx != 0 && dy != 0)
    a = std::atan(dy / dx);
  else if (dx == 0)
    a = std::numbers::pi / 2;
  const TDoublePoint pivot = c[3];
  TDoublePoint f[4];
  // Turning corners and pointer back by the edge angle makes the box upright, so the cases below
  // can shift plain X and Y. The last loop turns the result forward again about the same pivot.
  for (int32_t i = 0; i < 4; ++i)
    f[i] = RotatePoint(pivot, c[i], -a);
  const TDoublePoint m = RotatePoint(pivot, DoublePoint(X, Y), -a);
  auto shift = [&](int32_t k, double sx, double sy) {
    f[k].X += sx;
    f[k].Y += sy;
  };
  switch (Grip.Index) {
  // A corner grip moves its corner and takes each neighbour along on one axis, leaving the
  // opposite corner fixed. For corners (0, 10), (20, 10), (20, 0), (0, 0) and the pointer at (-5,
  // 12), ex = -5 and ey = 2 give (-5, 12), (20, 12), (20, 0), (-5, 0).
  case 1: { const double ex = m.X - f[0].X, ey = m.Y - f[0].Y; shift(0, ex, ey); shift(3, ex, 0); shift(1, 0, ey); break; }
  case 3: { const double ex = m.X - f[1].X, ey = m.Y - f[1].Y; shift(1, ex, ey); shift(2, ex, 0); shift(0, 0, ey); break; }
  case 5: { const double ex = m.X - f[2].X, ey = m.Y - f[2].Y; shift(2, ex, ey); shift(1, ex, 0); shift(3, 0, ey); break; }
  case 7: { const double ex = m.X - f[3].X, ey = m.Y - f[3].Y; shift(3, ex, ey); shift(0, ex, 0); shift(2, 0, ey); break; }
  case 2: { const double ey = m.Y - f[0].Y; shift(0, 0, ey); shift(1, 0, ey); break; }
  case 4: { const double ex = m.X - f[1].X; shift(1, ex, 0); shift(2, ex, 0); break; }
  case 6: { const double ey = m.Y - f[2].Y; shift(2, 0, ey); shift(3, 0, ey); break; }
  case 8: { const double ex = m.X - f[3].X; shift(3, ex, 0); shift(0, ex, 0); break; }
  default: return;
  }
  for (int32_t i = 0; i < 4; ++i)
    SetPoint(i + 1, RotatePoint(pivot, f[i], a));
}

void TBMPObject::DragBoxHandle(const TModPoint& Grip, double X, double Y, TFigure& Trace) const
{
  const int32_t k = Grip.Index;
  auto setX = [&](int32_t i) {
    TDoublePoint p = Trace.GetPoint(i);
    p.X = X;
    Trace.SetPoint(i, p);
  };
  auto setY = [&](int32_t i) {
    TDoublePoint p = Trace.GetPoint(i);
    p.Y = Y;
    Trace.SetPoint(i, p);
  };
  // The sides are tested separately, so a corner grip sets two of them: index 3 puts X into
  // corners 2 and 3 and Y into corners 1 and 2. Index 4 sets the right side alone.
  if (k == 3 || k == 4 || k == 5) {
    setX(2);
    setX(3);
  }
  if (k == 1 || k == 7 || k == 8) {
    setX(1);
    setX(4);
  }
  if (k == 1 || k == 2 || k == 3) {
    setY(1);
    setY(2);
  }
  if (k == 5 || k == 6 || k == 7) {
    setY(3);
    setY(4);
  }
}

void TBMPObject::DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                            TFigure* Trace)
{
  if (!Grip || !Trace)
    return;
  // Here the trace itself is asked to follow the pointer; one made without fGripTrace stays still.
  if (Trace == this) {
    if (fGripTrace)
      FollowGrip(*Grip, X, Y);
    return;
  }
  if (InClipModes()) {
    DragBoxHandle(*Grip, X, Y, *Trace);
    return;
  }
  TFigure::DragHandle(ADrawing, Grip, Shift, X, Y, Trace);
}

void TBMPObject::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                                  TFigure* Trace)
{
  if (!Grip)
    return;
  if (InClipModes()) {
    // The box before the drag is the reference: the trace has already
    // followed the pointer, so measuring against it would give no change.
    double right = 0, top = 0, left = 0, bottom = 0;
    GetBounds(right, top, left, bottom);
    const int32_t k = Grip->Index;
    double dx = 0, dy = 0, ox = left, oy = bottom;
    if (k == 3 || k == 4 || k == 5) {
      dx = X - right;
      ox = left;
    } else if (k == 1 || k == 7 || k == 8) {
      dx = left - X;
      ox = right;
    }
    if (k == 1 || k == 2 || k == 3) {
      dy = Y - top;
      oy = bottom;
    } else if (k == 5 || k == 6 || k == 7) {
      dy = bottom - Y;
      oy = top;
    }
    // The factor is the new width over the old: a box from 0 to 20 with grip 4 dropped at X = 30
    // has dx = 10 and sx = 1 + 10 / 20 = 1.5 about X = 0. A box without width keeps factor 1,
    // which avoids dividing by 0.
    const double sx = dx != 0 && right != left ? 1 + dx / (right - left) : 1.0;
    const double sy = dy != 0 && top != bottom ? 1 + dy / (top - bottom) : 1.0;
    Scale(DoublePoint(ox, oy), sx, sy);
  } else if (Skewed) {
    if (Grip->Index < 1 || Grip->Index > 4)
      return;
    SetPoint(Grip->Index, DoublePoint(X, Y));
  } else {
    TFigure::CommitHandleDrag(ADrawing, Grip, Shift, X, Y, Trace);
  }
  FreeRegion();
  Modified = 1;
}

// ---------------------------------------------------------------------------
// Tool and copies
// ---------------------------------------------------------------------------

bool TBMPObject::ToolMouseUp(int32_t, double, double) { return true; }

std::unique_ptr<TFigure> TBMPObject::Clone()
{
  auto copy = std::make_unique<TBMPObject>(StaticClass(), Layer, Mode, Drawing);
  // Must come before the copying: it creates the images filled below and would reset flags that
  // were already copied.
  copy->SetDefaults();
  copy->FileName = FileName;
  copy->ShapeAngle = ShapeAngle;
  copy->Points = Points;
  copy->BasePoints = BasePoints;
  copy->PointCount = PointCount;
  if (Picture && copy->Picture)
    *copy->Picture = Picture->copy();
  copy->SetRotationCenter(RotationCenter());
  copy->FlippedVertical = FlippedVertical;
  copy->FlippedHorizontal = FlippedHorizontal;
  copy->Transparent = Transparent;
  if (ClipFigure)
    copy->ClipFigure = ClipFigure->Clone();
  copy->Angle = Angle;
  // Kept so that the copy looks and edits like the original.
  copy->PenWidth = PenWidth;
  copy->PenColor = PenColor;
  copy->PenStyle = PenStyle;
  copy->Skewed = Skewed;
  copy->ClipMode = ClipMode;
  copy->ExtraFlag = ExtraFlag;
  copy->KeepRatio = KeepRatio;
  // The clone's working copy starts empty, so it has to be built at the next paint.
  copy->Modified = 1;
  return copy;
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

void TBMPObject::BuildContextMenu(QMenu* Menu, int32_t& Tag)
{
  MenuTagBase = Tag;
  // The picture's own tags are reserved first, also for a null Menu. From Tag 100 with a clip
  // figure, the picture has 100 to 106 and the clip figure's items start at 107.
  Tag += ClipFigure ? 7 : 4;
  if (!Menu)
    return;
  auto add = [&](const char* Text, int32_t Offset, bool Checkable, bool Checked) {
    QAction* a = Menu->addAction(QString::fromLatin1(Text));
    a->setData(MenuTagBase + Offset);
    if (Checkable) {
      a->setCheckable(true);
      a->setChecked(Checked);
    }
  };
  // Items left out keep their offsets unused, so RunContextMenuItem can rely on fixed numbers.
  const bool pictureItems = !ClipFigure || ClipMode == 0;
  if (pictureItems) {
    add("Transparent", 0, true, Transparent != 0);
    add("Flip Vertical", 1, false, false);
    add("Flip Horizontal", 2, false, false);
    add("Skew Bitmap", 3, false, false);
  }
  if (!ClipFigure)
    return;
  if (pictureItems)
    Menu->addSeparator();
  add("Select Bitmap", 4, true, ClipMode == 0);
  add("Select Clip Figure", 5, true, ClipMode == 1);
  add("Select Group", 6, true, ClipMode == 2);
  if (ClipMode == 1) {
    Menu->addSeparator();
    ClipFigure->BuildContextMenu(Menu, Tag);
  }
}

void TBMPObject::RunContextMenuItem(int32_t Tag)
{
  const int32_t item = Tag - MenuTagBase;
  // Offsets outside 0 to 6 are passed on to the clip figure; without one they do nothing.
  if (item < 0 || item > 6) {
    if (ClipFigure)
      ClipFigure->RunContextMenuItem(Tag);
    return;
  }
  switch (item) {
  case 0: SetTransparent(Transparent == 0); break;
  case 1: FlipVertical(); break;
  case 2: FlipHorizontal(); break;
  case 3: Skew(); break;
  case 4:
  case 5:
  case 6:
    // Only meaningful with a clip figure; the grips follow the new mode.
    if (!ClipFigure)
      return;
    ClipMode = static_cast<uint8_t>(item - 4);
    if (Selected())
      RebuildHandles();
    break;
  default: break;
  }
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TBMPObject::SaveToStream(TStream& Stream)
{
  TFigure::SaveToStream(Stream);
  WriteTaggedString(180, Stream, FileName);
  WriteTaggedBool(90, Stream, FlippedVertical != 0);
  WriteTaggedBool(91, Stream, FlippedHorizontal != 0);
  WriteTaggedBool(92, Stream, Transparent != 0);
  WriteTaggedBool(93, Stream, Skewed != 0);
  WriteTaggedBool(94, Stream, ExtraFlag != 0);
  WriteTaggedBlob(150, Stream, BmpBytes(Picture.get()));
  if (ClipFigure) {
    TMemoryStream clip;
    ClipFigure->SaveToStream(clip);
    WriteTaggedBlob(151, Stream, clip.Bytes());
  }
}

void TBMPObject::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  const auto flag = [&]() -> uint8_t { return Value && *static_cast<const uint8_t*>(Value) == 1 ? 1 : 0; };
  switch (Tag) {
  case 90: FlippedVertical = flag(); break;
  case 91: FlippedHorizontal = flag(); break;
  case 92: SetTransparent(flag() != 0); break;
  case 93: Skewed = flag(); break;
  case 94: ExtraFlag = flag(); break;
  case 150: {
    QImage image;
    // fromRawData does not copy, so the bytes must stay valid while the image is decoded. An empty
    // or unreadable blob leaves an empty picture instead of stopping the whole load.
    if (Value && Size > 0 &&
        image.loadFromData(QByteArray::fromRawData(static_cast<const char*>(Value), Size), "BMP")) {
      if (!Picture)
        Picture = std::make_unique<QImage>();
      *Picture = To24Bit(image);
    } else if (Picture) {
      *Picture = QImage();
    }
    // Figures made by the base constructor alone have no working copy yet, and DrawFill paints no
    // picture without one.
    if (!WorkBitmap && Picture)
      WorkBitmap = std::make_unique<QImage>();
    Modified = 1;
    break;
  }
  case 151: {
    if (!Value || Size <= 0)
      break;
    if (gClipNesting >= MaxFigureNesting)
      throw EStreamError(QStringLiteral("Şekil kaydı bozuk: iç içe kesme şekilleri %1 düzeyi aşıyor.")
                             .arg(MaxFigureNesting));
    TMemoryStream s(QByteArray(static_cast<const char*>(Value), Size));
    // The destructor lowers the count on a break and on a throw alike, so a failed read does not
    // use up levels for later ones.
    struct Depth {
      Depth() { ++gClipNesting; }
      ~Depth() { --gClipNesting; }
    } depth;
    // A record of the clip figure held now reloads it in place, so that undo
    // steps that name it keep naming it.
    if (ClipFigure) {
      QString className;
      // Reading the class name moves the stream on; if the name does not match, it goes back here
      // so CreateFromStream gets the record from its start.
      const int64_t start = s.Position();
      if (ReadStringZ(s, className) && className == ClipFigure->ClassName()) {
        ClipFigure->LoadFromStream(s);
        ClipFigure->FreeRegion();
        break;
      }
      s.SetPosition(start);
    }
    // The new figure is read completely before the old one is replaced, so a throw here leaves the
    // present clip figure in place.
    std::unique_ptr<TFigure> clip = TFigure::CreateFromStream(s, Layer, Drawing, Mode);
    std::unique_ptr<TFigure> old = SetClipFigure(std::move(clip));
    if (old && Drawing)
      Drawing->FigureFreed(old.get());
    break;
  }
  case 180: FileName = TagString(Value); break;
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}
