// The render engine core: binding, the four conversions with their rounding,
// pens, brushes, raster operations, the pen-style lock, device-context
// operations, and replacing the engine by a subclass.
#include <gtest/gtest.h>

#include <QImage>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRIntPoints.h"
#include "platform/RecordingCanvas.h"

// Readable failure messages for logged calls.
static void PrintTo(const QString& S, std::ostream* Os) { *Os << S.toStdString(); }

namespace {

// A plan view's conversions: 4 pixels per unit, world origin at device
// (100, 200), world Y up; Z lifts the point like an isometric view does.
void PlanToDevice(double& X, double& Y, double& Z)
{
  X = 100 + 4 * X;
  Y = 200 - 4 * (Y + Z);
}
void DeviceToPlan(double& X, double& Y, double& Z)
{
  X = (X - 100) / 4;
  Y = (200 - Y) / 4 - Z;
}
void PlanLenToDevice(double& L) { L *= 4; }
void DeviceLenToPlan(double& L) { L /= 4; }

void BindPlan(TVRDrawEngine& E, TCanvas* C)
{
  E.Bind(C, false, nullptr, DeviceLenToPlan, PlanLenToDevice, DeviceToPlan, PlanToDevice, false);
}

TColor PixelAt(const QImage& I, int X, int Y) { return FromQRgb(I.pixel(X, Y)); }

}  // namespace

// ---------------------------------------------------------------------------
// Binding and conversions
// ---------------------------------------------------------------------------

TEST(TVRDrawEngine, WithoutCallbacksWorldAndDeviceCoincide)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);
  e.MoveTo(TDoublePoint{10.4, 20.6, 0});
  EXPECT_EQ(c.GetPenPos(), (TPoint{10, 21}));

  double x = 3.25, y = -7.5, z = 9, l = 2.75;
  e.WorldToDevice(x, y, z);
  e.DeviceToWorld(x, y, z);
  e.WorldToDeviceLen(l);
  e.DeviceToWorldLen(l);
  EXPECT_EQ(x, 3.25);
  EXPECT_EQ(y, -7.5);
  EXPECT_EQ(z, 9);
  EXPECT_EQ(l, 2.75);
}

TEST(TVRDrawEngine, BindStoresEverythingAndConvertsBothWays)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  QImage background(4, 4, QImage::Format_RGB32);
  e.Bind(&c, true, &background, DeviceLenToPlan, PlanLenToDevice, DeviceToPlan, PlanToDevice, true);
  EXPECT_EQ(e.GetCanvas(), &c);
  EXPECT_TRUE(e.Printing);
  EXPECT_EQ(e.BackgroundBitmap, &background);
  EXPECT_TRUE(e.Isometric);

  // (2, 3, 1) -> (100 + 8, 200 - 4 * 4) = (108, 184); and back.
  double x = 2, y = 3, z = 1;
  e.WorldToDevice(x, y, z);
  EXPECT_EQ(x, 108);
  EXPECT_EQ(y, 184);
  e.DeviceToWorld(x, y, z);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  double l = 2.5;
  e.WorldToDeviceLen(l);
  EXPECT_EQ(l, 10);
  e.DeviceToWorldLen(l);
  EXPECT_EQ(l, 2.5);
  EXPECT_EQ(e.DeviceLength(1.5), 6);
  EXPECT_EQ(e.WorldLength(6), 1.5);

  // A point passes its Z; bare X and Y pass Z 0.
  EXPECT_EQ(e.WorldToDevicePoint(TDoublePoint{2, 3, 1}), (TPoint{108, 184}));
  EXPECT_EQ(e.WorldToDevicePointXY(2, 3), (TPoint{108, 188}));

  // Binding again replaces everything.
  TRecordingCanvas other;
  e.Bind(&other, false, nullptr, nullptr, nullptr, nullptr, nullptr, false);
  EXPECT_EQ(e.GetCanvas(), &other);
  EXPECT_FALSE(e.Printing);
  EXPECT_EQ(e.BackgroundBitmap, nullptr);
  EXPECT_EQ(e.WorldToDevicePointXY(2, 3), (TPoint{2, 3}));
}

TEST(TVRDrawEngine, PointsRoundHalvesAwayFromZeroSingleDeviceValuesHalvesToEven)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  BindPlan(e, &c);
  struct Case {
    double x, y;
    TPoint device;
  } cases[] = {
      // 100 + 4 * 0.125 = 100.5 -> 101; 200 - 4 * 0.375 = 198.5 -> 199.
      {0.125, 0.375, {101, 199}},
      // 100 + 4 * -25.125 = -0.5 -> -1; 200 - 4 * 50.125 = -0.5 -> -1.
      {-25.125, 50.125, {-1, -1}},
      // 100 + 4 * -25.375 = -1.5 -> -2; 200 - 4 * 49.875 = 0.5 -> 1.
      {-25.375, 49.875, {-2, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    EXPECT_EQ(e.WorldToDevicePointXY(k.x, k.y), k.device);
    e.MoveTo(TDoublePoint{k.x, k.y, 0});
    EXPECT_EQ(c.GetPenPos(), k.device);
  }

  e.MoveToDevice(2.5, 3.5);
  EXPECT_EQ(c.Last("MoveTo"), QStringLiteral("MoveTo 2 4"));
  e.LineToDevice(-2.5, 10.4999);
  EXPECT_EQ(c.Last("LineTo"), QStringLiteral("LineTo -2 10"));
  EXPECT_EQ(e.CreateDeviceRectRegion(0.5, 1.5, 10.5, 4.5).Bounds(), (TRect{0, 2, 10, 4}));
}

// Device points round as RoundPoint does, at ties, next to them, at and past
// the device limit and for NaN (an engine without a view maps nothing).
TEST(TVRDrawEngine, DevicePointsRoundAsRoundPointDoes)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.Bind(&c, false, nullptr, nullptr, nullptr, nullptr, nullptr, false);
  const double limit = kMaxDeviceCoord;
  for (const double v : {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                         1e-300, 7.499999, -7.500001, 1e9 + 0.5, limit - 0.5, -limit + 0.5, limit - 0.25, limit,
                         -limit, limit + 0.5, -limit - 3, 1e300, -1e300, std::nan("")}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(e.WorldToDevicePointXY(v, -v), RoundPoint(v, -v));
    EXPECT_EQ(e.WorldToDevicePoint(TDoublePoint{-v, v, 0}), RoundPoint(-v, v));
  }
}

TEST(TVRDrawEngine, SetCanvasClearsThePenStyleLockAndDoesNotCarryThePen)
{
  TVRDrawEngine e;
  TRecordingCanvas first, second;
  e.SetCanvas(&first);
  e.LockPenStyle(psDot);
  e.SuspendPenStyleLock();
  e.LockPenStyle(psDash);
  ASSERT_TRUE(e.IsPenStyleLocked());
  e.SetCanvas(&second);
  EXPECT_FALSE(e.IsPenStyleLocked());
  e.ResumePenStyleLock();  // the saved lock was cleared too: stays unlocked
  EXPECT_FALSE(e.IsPenStyleLocked());
  EXPECT_EQ(second.Count("SetPen"), 0);
  EXPECT_EQ(second.GetPen(), TCanvasPen{});

  // No canvas at all draws on the engine's placeholder, never on nothing.
  e.SetCanvas(nullptr);
  ASSERT_NE(e.GetCanvas(), nullptr);
  e.SetPen(3, psSolid, clRed);
  e.LineTo(TDoublePoint{5, 5, 0});
}

// ---------------------------------------------------------------------------
// Pens
// ---------------------------------------------------------------------------

TEST(TVRDrawEngine, SetPenKeepsWhatZeroMinusOneAndClNoneLeaveOut)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);
  e.SetPen(3, psDash, clBlue);
  EXPECT_EQ(e.GetPenHandle(), (TCanvasPen{clBlue, 3, psDash, true}));
  e.SetPen(0, -1, clNone);  // rebuilds an identical pen
  EXPECT_EQ(c.Count("SetPen"), 2);
  EXPECT_EQ(c.Calls()[0], c.Calls()[1]);
  e.SetPen(0, psDot, clNone);
  EXPECT_EQ(e.GetPenHandle(), (TCanvasPen{clBlue, 3, psDot, true}));
  e.SetPen(0, -1, clRed);
  EXPECT_EQ(e.GetPenHandle(), (TCanvasPen{clRed, 3, psDot, true}));
  e.SetPen(1, -1, clNone);
  EXPECT_EQ(e.GetPenHandle(), (TCanvasPen{clRed, 1, psDot, false}));
  EXPECT_EQ(e.GetPenWidth(), 1);
  EXPECT_EQ(e.GetPenStyle(), psDot);
  EXPECT_EQ(e.GetPenColor(), clRed);

  // A style that is no pen style (from a damaged record) keeps the style.
  e.SetPen(0, 42, clNone);
  EXPECT_EQ(e.GetPenStyle(), psDot);
  // System colours reach the canvas resolved.
  e.SetPen(0, -1, clBtnFace);
  EXPECT_EQ(e.GetPenColor(), clBtnFace);
  EXPECT_EQ(c.GetPen().Color, clSilver);
}

TEST(TVRDrawEngine, ThinOrXorPensAreSimpleWidePensGeometric)
{
  struct Case {
    const char* name;
    uint8_t mode;
    int32_t width;
    double scale;
    TCanvasPen expected;
  } cases[] = {
      {"width 1 copy", pmCopy, 1, 1.0, {clBlack, 1, psSolid, false}},
      {"width 2 copy", pmCopy, 2, 1.0, {clBlack, 2, psSolid, true}},
      {"width 5 xor", pmXor, 5, 1.0, {clBlack, 5, psSolid, false}},
      {"width 2 not-xor", pmNotXor, 2, 1.0, {clBlack, 2, psSolid, true}},
      // Printing: the unscaled width decides the kind, the scaled one is drawn.
      {"scale 3 width 2", pmCopy, 2, 3.0, {clBlack, 6, psSolid, true}},
      {"scale 3 width 1", pmCopy, 1, 3.0, {clBlack, 3, psSolid, false}},
      // Round(1 * 2.5) = 2 (halves to even); Round(3 * 2.5) = Round(7.5) = 8.
      {"scale 2.5 width 1", pmCopy, 1, 2.5, {clBlack, 2, psSolid, false}},
      {"scale 2.5 width 3", pmCopy, 3, 2.5, {clBlack, 8, psSolid, true}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TVRDrawEngine e;
    TRecordingCanvas c;
    e.SetCanvas(&c);
    e.SetPenMode(k.mode);
    e.SetPenWidthScale(k.scale);
    e.SetPen(k.width, psSolid, clBlack);
    EXPECT_EQ(c.GetPen(), k.expected);
    // Width 0 keeps the width, scaled like a given one.
    e.SetPen(0, -1, clNone);
    EXPECT_EQ(c.GetPen(), k.expected);
  }
}

TEST(TVRDrawEngine, PenWidthScaleTakesEffectAtTheNextSetPen)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);
  e.SetPen(2, psSolid, clBlack);
  e.SetPenWidthScale(PrintPenWidthScale(600, 1.0));
  EXPECT_EQ(c.GetPen().Width, 2);
  // 600 / 25.4 * 1.0 * 0.25 = 5.9055...; 2 * 5.9055 = 11.81 -> 12.
  EXPECT_NEAR(e.GetPenWidthScale(), 5.905512, 1e-6);
  e.SetPen(0, -1, clNone);
  EXPECT_EQ(c.GetPen().Width, 12);
  e.SetPenWidthScale(1.0);
  e.SetPen(0, -1, clNone);
  EXPECT_EQ(c.GetPen().Width, 2);
}

TEST(TVRDrawEngine, LockedStyleWinsOverSetPenUntilUnlocked)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);
  e.LockPenStyle(psDash);
  EXPECT_TRUE(e.IsPenStyleLocked());
  e.SetPen(1, psSolid, clRed);
  EXPECT_EQ(c.GetPen(), (TCanvasPen{clRed, 1, psDash, false}));
  e.UnlockPenStyle();
  e.SetPen(1, psSolid, clRed);
  EXPECT_EQ(c.GetPen(), (TCanvasPen{clRed, 1, psSolid, false}));
}

TEST(TVRDrawEngine, SuspendAndResumeRestoreExactlyTheLockFound)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);

  // Locked with a dash: parts drawn in their own styles, then dashed again.
  e.LockPenStyle(psDash);
  e.SuspendPenStyleLock();
  EXPECT_FALSE(e.IsPenStyleLocked());
  e.SetPen(1, psDot, clNone);
  EXPECT_EQ(c.GetPen().Style, psDot);
  e.ResumePenStyleLock();
  EXPECT_TRUE(e.IsPenStyleLocked());
  EXPECT_EQ(c.GetPen().Style, psDash);
  e.SetPen(1, psSolid, clNone);
  EXPECT_EQ(c.GetPen().Style, psDash);

  // Unlocked before: unlocked after, the style left as drawn.
  e.UnlockPenStyle();
  e.SuspendPenStyleLock();
  e.SetPen(1, psDashDot, clNone);
  e.ResumePenStyleLock();
  EXPECT_FALSE(e.IsPenStyleLocked());
  e.SetPen(1, psSolid, clNone);
  EXPECT_EQ(c.GetPen().Style, psSolid);
}

// ---------------------------------------------------------------------------
// Brushes and raster operations
// ---------------------------------------------------------------------------

TEST(TVRDrawEngine, SetBrushChangesOnlyWhatItIsGiven)
{
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);
  e.SetBrush(clRed, bsCross);
  EXPECT_EQ(c.GetBrush().Color, clRed);
  EXPECT_EQ(c.GetBrush().Style, bsCross);
  c.ClearCalls();
  e.SetBrush(clNone, -1);
  EXPECT_EQ(c.Count("SetBrush"), 0);
  e.SetBrush(clBlue, -1);
  EXPECT_EQ(c.GetBrush().Color, clBlue);
  EXPECT_EQ(c.GetBrush().Style, bsCross);
  e.SetBrush(clNone, bsClear);
  EXPECT_EQ(c.GetBrush().Color, clBlue);
  EXPECT_EQ(c.GetBrush().Style, bsClear);
  e.SetBrush(clNone, 99);  // no brush style: kept
  EXPECT_EQ(c.GetBrush().Style, bsClear);
}

TEST(TVRDrawEngine, PenModesMapToTheirRasterOperations)
{
  const TRop2 expected[16] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,         R2_COPYPEN,    R2_NOTCOPYPEN,
                              R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                              R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,     R2_NOTXORPEN};
  TVRDrawEngine e;
  TRecordingCanvas c;
  e.SetCanvas(&c);
  e.SetPen(4, psSolid, clBlack);
  for (uint8_t mode = 0; mode < 16; ++mode) {
    SCOPED_TRACE(int(mode));
    e.SetPenMode(mode);
    EXPECT_EQ(e.GetPenMode(), mode);
    EXPECT_EQ(c.GetRop2(), expected[mode]);
    EXPECT_EQ(TVRDrawEngine::PenModeToRop2(mode), expected[mode]);
  }
  // The pen is not rebuilt by a mode change: the kind follows at the next SetPen.
  EXPECT_TRUE(c.GetPen().Geometric);
  e.SetPenMode(pmXor);
  EXPECT_TRUE(c.GetPen().Geometric);
  e.SetPen(0, -1, clNone);
  EXPECT_FALSE(c.GetPen().Geometric);
  // Past the table: nothing changes.
  e.SetPenMode(16);
  EXPECT_EQ(e.GetPenMode(), pmXor);
  EXPECT_EQ(c.GetRop2(), R2_XORPEN);
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------

TEST(TVRDrawEngine, TraceDrawnTwiceLeavesTheImageExactlyAsBefore)
{
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  TVRDrawEngine e;
  BindPlan(e, &canvas);
  // A figure in copy mode under the trace.
  e.SetPenMode(pmCopy);
  e.SetPen(3, psSolid, clBlack);
  e.MoveTo(TDoublePoint{-20, 40, 0});
  e.LineTo(TDoublePoint{0, 30, 0});
  const QImage before = image.copy();

  auto trace = [&] {
    e.SetPenMode(pmXor);
    e.SetPen(1, psDash, clLime);
    e.MoveTo(TDoublePoint{-24, 45, 0});
    e.LineTo(TDoublePoint{4, 45, 0});
    e.LineTo(TDoublePoint{4, 32, 0});
    e.LineTo(TDoublePoint{-24, 32, 0});
  };
  trace();
  // (-24, 45) is device (4, 20): green XOR white is magenta; over black, green.
  EXPECT_EQ(PixelAt(image, 4, 20), clFuchsia);
  EXPECT_EQ(e.GetPenHandle(), (TCanvasPen{clLime, 1, psDash, false}));
  int green = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      green += PixelAt(image, x, y) == clLime;
  EXPECT_GT(green, 0);
  trace();
  EXPECT_EQ(image, before);
}

TEST(TVRDrawEngine, WidePenReachesOnePixelBeyondItsEndsThinPenDoesNot)
{
  QImage image(60, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  TVRDrawEngine e;
  e.SetCanvas(&canvas);
  e.SetPen(2, psSolid, clBlack);
  e.MoveTo(TDoublePoint{10, 5, 0});
  e.LineTo(TDoublePoint{40, 5, 0});
  EXPECT_EQ(PixelAt(image, 9, 5), clBlack);
  EXPECT_EQ(PixelAt(image, 8, 5), clWhite);
  e.SetPen(1, psSolid, clBlack);
  e.MoveTo(TDoublePoint{10, 15, 0});
  e.LineTo(TDoublePoint{40, 15, 0});
  EXPECT_EQ(PixelAt(image, 9, 15), clWhite);
  EXPECT_EQ(PixelAt(image, 10, 15), clBlack);
}

TEST(TVRDrawEngine, GrayedFiguresDrawSilverAndLayerColourStandsInForMinus255)
{
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  TVRDrawEngine e;
  e.SetCanvas(&canvas);
  struct Case {
    TColor own;
    bool grayed;
    int y;
    TColor drawn;
  } cases[] = {
      {clLayerColor, false, 2, clBlue},  // the layer's colour
      {clRed, false, 6, clRed},          // its own colour
      {clLayerColor, true, 10, clSilver},
      {clRed, true, 14, clSilver},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.y);
    e.SetPen(1, psSolid, FigureDrawColor(k.own, true, clBlue, k.grayed));
    e.MoveTo(TDoublePoint{2, double(k.y), 0});
    e.LineTo(TDoublePoint{30, double(k.y), 0});
    EXPECT_EQ(PixelAt(image, 15, k.y), k.drawn);
  }
  // Without a layer -255 is passed on unchanged.
  EXPECT_EQ(FigureDrawColor(clLayerColor, false, clBlue, false), clLayerColor);
}

// ---------------------------------------------------------------------------
// Device-context operations
// ---------------------------------------------------------------------------

TEST(TVRDrawEngine, DeviceContextOperationsReachTheCanvas)
{
  TVRDrawEngine e;
  TRecordingCanvas c(60, 60);
  BindPlan(e, &c);
  e.SaveDC();
  e.SetWindingFill();
  e.BeginPath();
  e.MoveToDevice(10, 10);
  e.LineToDevice(30, 10);
  e.LineToDevice(30, 20);
  e.LineToDevice(10, 20);
  e.EndPath();
  const TRegion r = e.PathToRegion();
  EXPECT_EQ(r.Bounds(), (TRect{10, 10, 30, 20}));

  e.BeginPath();
  e.MoveToDevice(0, 0);
  e.LineToDevice(20, 0);
  e.LineToDevice(20, 20);
  e.LineToDevice(0, 20);
  e.EndPath();
  e.ClipToPath();
  EXPECT_EQ(c.GetClipBox(), (TRect{0, 0, 20, 20}));
  e.ResetClip();
  EXPECT_FALSE(c.HasClip());
  e.SetAlternateFill();
  e.RestoreDC();
  EXPECT_EQ(c.GetPolyFillMode(), rfAlternate);

  const std::vector<QString> expected = {
      "SaveDC",        "SetPolyFillMode winding", "BeginPath", "MoveTo 10 10",     "LineTo 30 10",
      "LineTo 30 20",  "LineTo 10 20",            "EndPath",   "PathToRegion",     "BeginPath",
      "MoveTo 0 0",    "LineTo 20 0",             "LineTo 20 20", "LineTo 0 20",   "EndPath",
      "SelectClipPath 1", "SelectClipRegion none", "SetPolyFillMode alternate", "RestoreDC"};
  EXPECT_EQ(c.Calls(), expected);
}

// ---------------------------------------------------------------------------
// A subclass engine put in place by the view's creation event
// ---------------------------------------------------------------------------

namespace {

/// A product engine: adds a symbol routine and no state.
class TSymbolEngine : public TVRDrawEngine {
public:
  static inline int Alive = 0;
  TSymbolEngine() { ++Alive; }
  ~TSymbolEngine() override { --Alive; }
  /// A red plus of 3 device pixels around the world point.
  void DrawPlusSymbol(const TDoublePoint& P)
  {
    SetPenMode(pmCopy);
    SetPen(1, psSolid, clRed);
    const TPoint d = WorldToDevicePoint(P);
    GetCanvas()->MoveTo(d.X - 3, d.Y);
    GetCanvas()->LineTo(d.X + 4, d.Y);
    GetCanvas()->MoveTo(d.X, d.Y - 3);
    GetCanvas()->LineTo(d.X, d.Y + 4);
  }
};

/// The part of a view that makes, offers and binds its engine.
class TStandInView {
public:
  TDEngineCreateEvent OnDrawEngineCreated;
  std::unique_ptr<TVRDrawEngine> Engine;
  QImage Image{240, 240, QImage::Format_RGB32};

  void Create() { Engine = CreateDrawEngine(this, OnDrawEngineCreated); }
  /// Binds the engine to the view's image with the plan conversions and lets
  /// the figures draw; the engine is unbound again when the paint ends.
  void Paint(const std::function<void(TVRDrawEngine&)>& DrawFigures)
  {
    Image.fill(Qt::white);
    TPainterCanvas canvas(&Image);
    BindPlan(*Engine, &canvas);
    DrawFigures(*Engine);
    Engine->SetCanvas(nullptr);
  }
};

}  // namespace

TEST(TVRDrawEngine, SubclassInstalledAtCreationIsTheOneThatDraws)
{
  TStandInView view;
  TVRDrawEngine* offered = nullptr;
  TObject* sender = nullptr;
  view.OnDrawEngineCreated = [&](TObject* Sender, std::unique_ptr<TVRDrawEngine>& Engine) {
    sender = Sender;
    offered = Engine.get();
    Engine = std::make_unique<TSymbolEngine>();  // the offered engine is freed here
  };
  view.Create();
  EXPECT_EQ(sender, &view);
  ASSERT_NE(offered, nullptr);
  ASSERT_NE(dynamic_cast<TSymbolEngine*>(view.Engine.get()), nullptr);
  EXPECT_EQ(TSymbolEngine::Alive, 1);

  view.Paint([](TVRDrawEngine& engine) {
    // Figures draw through the base operations; symbols through the product's.
    engine.SetPen(1, psSolid, clBlack);
    engine.MoveTo(TDoublePoint{0, 0, 0});
    engine.LineTo(TDoublePoint{20, 0, 0});
    static_cast<TSymbolEngine&>(engine).DrawPlusSymbol(TDoublePoint{10, 5, 0});
  });
  // World (10, 5) is device (140, 180); the line runs on device row 200.
  EXPECT_EQ(PixelAt(view.Image, 140, 180), clRed);
  EXPECT_EQ(PixelAt(view.Image, 137, 180), clRed);
  EXPECT_EQ(PixelAt(view.Image, 140, 184), clWhite);
  EXPECT_EQ(PixelAt(view.Image, 150, 200), clBlack);
  EXPECT_EQ(view.Engine->GetPenColor(), clRed);  // the pen stays as last set

  view.Engine.reset();
  EXPECT_EQ(TSymbolEngine::Alive, 0);
}

TEST(TVRDrawEngine, ViewWithoutHandlerOrWithAHandlerThatDropsTheEngineKeepsTheDefault)
{
  TStandInView plain;
  plain.Create();
  ASSERT_NE(plain.Engine, nullptr);
  EXPECT_EQ(dynamic_cast<TSymbolEngine*>(plain.Engine.get()), nullptr);

  TStandInView dropping;
  dropping.OnDrawEngineCreated = [](TObject*, std::unique_ptr<TVRDrawEngine>& Engine) { Engine.reset(); };
  dropping.Create();
  ASSERT_NE(dropping.Engine, nullptr);
  dropping.Paint([](TVRDrawEngine& engine) { engine.MoveTo(TDoublePoint{1, 1, 0}); });
}
