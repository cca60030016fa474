/*
 * Binds the render engine to a canvas and carries world coordinates through the owner's callbacks
 * to whole device pixels. Drawing calls convert first and then pass the result to the current
 * canvas, which keeps the pen position, path and clip between calls. Until a canvas is bound, and
 * whenever a null one is given, a private one-pixel canvas takes its place. The free functions at
 * the end make a view's engine and compute the pen scale for printing.
 */
#include "cad/foundation/TVRDrawEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/foundation/TVRSurfaceMap.h"
#include "cad/foundation/VRIntPoints.h"


TVRDrawEngine::TVRDrawEngine() : fPlaceholderImage(1, 1, QImage::Format_RGB32)
{
  // Nothing is drawn on the placeholder; it only keeps every canvas call valid
  // before the owner binds the engine.
  fPlaceholderImage.fill(Qt::white);
  fPlaceholder = std::make_unique<TPainterCanvas>(&fPlaceholderImage);
  Canvas = fPlaceholder.get();
}

TVRDrawEngine::~TVRDrawEngine() = default;

// ---------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------

void TVRDrawEngine::SetCanvas(TCanvas* ACanvas)
{
  // A null canvas would leave every drawing call without a target: keep
  // drawing on the placeholder instead.
  Canvas = ACanvas != nullptr ? ACanvas : fPlaceholder.get();
  // The saved lock is cleared with the active one, so that nothing suspended on the former canvas
  // is left to be resumed on this one.
  PenStyleLocked = false;
  SavedPenStyleLock = false;
}

void TVRDrawEngine::Bind(TCanvas* ACanvas, bool APrinting, const QImage* ABackgroundBitmap,
                         TLengthConvertEvent ADeviceToWorldLen, TLengthConvertEvent AWorldToDeviceLen,
                         TPointConvertEvent ADeviceToWorld, TPointConvertEvent AWorldToDevice, bool AIsometric)
{
  SetCanvas(ACanvas);
  // All four callbacks are replaced, so an empty argument removes the former conversion and leaves
  // identity. ClipRegion and the pen width scale are not touched here.
  OnDeviceToWorldLen = std::move(ADeviceToWorldLen);
  OnWorldToDeviceLen = std::move(AWorldToDeviceLen);
  OnDeviceToWorld = std::move(ADeviceToWorld);
  OnWorldToDevice = std::move(AWorldToDevice);
  Printing = APrinting;
  BackgroundBitmap = ABackgroundBitmap;
  Isometric = AIsometric;
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

void TVRDrawEngine::WorldToDevice(double& X, double& Y, double& Z) const
{
  if (OnWorldToDevice)
    OnWorldToDevice(X, Y, Z);
}

void TVRDrawEngine::WorldToDeviceLen(double& L) const
{
  if (OnWorldToDeviceLen)
    OnWorldToDeviceLen(L);
}

void TVRDrawEngine::DeviceToWorld(double& X, double& Y, double& Z) const
{
  if (OnDeviceToWorld)
    OnDeviceToWorld(X, Y, Z);
}

void TVRDrawEngine::DeviceToWorldLen(double& L) const
{
  if (OnDeviceToWorldLen)
    OnDeviceToWorldLen(L);
}

TPoint TVRDrawEngine::WorldToDevicePoint(const TDoublePoint& P) const
{
  // The callback converts in place, so it works on copies. Z goes in because an isometric map
  // needs it, and its result is dropped.
  double x = P.X, y = P.Y, z = P.Z;
  WorldToDevice(x, y, z);
  return TPoint{RoundDeviceCoordInline(x), RoundDeviceCoordInline(y)};
}

// Device must have room for Count points. The result is meant to match calling WorldToDevicePoint
// on each point, with the map fetched once instead of per point.
void WorldToDevicePoints(const TVRDrawEngine& Engine, const TDoublePoint* World, size_t Count, TPoint* Device)
{
  // The bound function maps each point with the view's map as it is then;
  // nothing between the points here changes it.
  if (const auto* plain = Engine.OnWorldToDevice.target<TPlainWorldToDevice>()) {
    const TSurfaceMap map = plain->Now(plain->View);
    // This path maps X and Y alone; Z takes no part.
    for (size_t i = 0; i < Count; ++i) {
      double x = World[i].X, y = World[i].Y;
      map.Apply(x, y);
      Device[i] = TPoint{RoundDeviceCoordInline(x), RoundDeviceCoordInline(y)};
    }
    return;
  }
  for (size_t i = 0; i < Count; ++i)
    Device[i] = Engine.WorldToDevicePoint(World[i]);
}

TPoint TVRDrawEngine::WorldToDevicePointXY(double X, double Y) const
{
  // The map may change z, so it needs a variable even though the point lies at height 0.
  double z = 0;
  WorldToDevice(X, Y, z);
  return TPoint{RoundDeviceCoordInline(X), RoundDeviceCoordInline(Y)};
}

double TVRDrawEngine::DeviceLength(double L) const
{
  WorldToDeviceLen(L);
  return L;
}

double TVRDrawEngine::WorldLength(double L) const
{
  DeviceToWorldLen(L);
  return L;
}

// ---------------------------------------------------------------------------
// Device-context operations
// ---------------------------------------------------------------------------

void TVRDrawEngine::BeginPath()
{
  Canvas->BeginPath();
}

void TVRDrawEngine::EndPath()
{
  Canvas->EndPath();
}

TRegion TVRDrawEngine::PathToRegion()
{
  return Canvas->PathToRegion();
}

// The path must be finished with EndPath first. Because clips are intersected, repeated calls can
// only narrow the area; put SaveDC and RestoreDC around them to get the former clip back.
void TVRDrawEngine::ClipToPath()
{
  Canvas->SelectClipPath(rcAnd);
}

void TVRDrawEngine::ResetClip()
{
  Canvas->SelectClipRegion(nullptr);
}

void TVRDrawEngine::SaveDC()
{
  Canvas->SaveDC();
}

void TVRDrawEngine::RestoreDC()
{
  Canvas->RestoreDC();
}

void TVRDrawEngine::SetAlternateFill()
{
  Canvas->SetPolyFillMode(rfAlternate);
}

void TVRDrawEngine::SetWindingFill()
{
  Canvas->SetPolyFillMode(rfWinding);
}

TRegion TVRDrawEngine::CreateDeviceRectRegion(double X1, double Y1, double X2, double Y2)
{
  // DeviceCoord rounds halves to even, unlike the point conversions, which round them away from
  // zero: 2.5 becomes 2 here but 3 in WorldToDevicePoint. Mixing the two can shift an edge by a
  // pixel.
  return TRegion::Rect(DeviceCoord(X1), DeviceCoord(Y1), DeviceCoord(X2), DeviceCoord(Y2));
}

// ---------------------------------------------------------------------------
// Pen moves
// ---------------------------------------------------------------------------

void TVRDrawEngine::MoveTo(const TDoublePoint& P)
{
  const TPoint d = WorldToDevicePoint(P);
  Canvas->MoveTo(d.X, d.Y);
}

// Starts where the last move or line ended, so a chain of calls shares its rounded corners and
// leaves no gaps.
void TVRDrawEngine::LineTo(const TDoublePoint& P)
{
  const TPoint d = WorldToDevicePoint(P);
  Canvas->LineTo(d.X, d.Y);
}

void TVRDrawEngine::MoveToDevice(double X, double Y)
{
  Canvas->MoveTo(DeviceCoord(X), DeviceCoord(Y));
}

void TVRDrawEngine::LineToDevice(double X, double Y)
{
  Canvas->LineTo(DeviceCoord(X), DeviceCoord(Y));
}

// ---------------------------------------------------------------------------
// The view's engine
// ---------------------------------------------------------------------------

std::unique_ptr<TVRDrawEngine> CreateDrawEngine(TObject* Sender, const TDEngineCreateEvent& OnCreated)
{
  auto engine = std::make_unique<TVRDrawEngine>();
  if (OnCreated) {
    // The handler gets the owning pointer itself: assigning a subclass frees the default engine,
    // and an emptied pointer is refilled below.
    OnCreated(Sender, engine);
    if (!engine)
      engine = std::make_unique<TVRDrawEngine>();
  }
  return engine;
}

double PrintPenWidthScale(int32_t PixelsPerInch, double PrintScale)
{
  // At 600 pixels per inch and print scale 1 this is 600 / 25.4 * 0.25, about 5.9, so a width of 1
  // becomes about 5.9 printer pixels before rounding. Dividing by 25.4 keeps the arithmetic in
  // floating point.
  return PixelsPerInch / 25.4 * PrintScale * 0.25;
}
