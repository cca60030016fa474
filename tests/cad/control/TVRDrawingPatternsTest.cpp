// The drawing's six built-in line patterns.
#include <gtest/gtest.h>

#include "cad/control/TVectrune.h"
#include "cad/figures/TPattern.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/TVRDrawEnginePatterns.h"
#include "platform/RecordingCanvas.h"
#include "platform/Stream.h"

namespace {

TDoublePoint XY(double X, double Y) { return TDoublePoint{X, Y, 0.0}; }

/// The record of a shape built by hand, to compare a built-in pattern's whole
/// shape (offset, every stroke and object) in one go.
QByteArray ShapeRecord(const TVector& V)
{
  TMemoryStream s;
  V.SaveToStream(s);
  return s.Bytes();
}

}  // namespace

TEST(TVRDrawingPatterns, SixBuiltInPatternsInOrder)
{
  TVector zig;
  zig.AddLineTo(XY(2, 2));
  zig.AddLineTo(XY(4, 0));
  TVector flower;
  flower.AddCurve(XY(3, 0), XY(0, 2), XY(3, 2));
  TVector sinus;
  sinus.AddCurve(XY(3, 0), XY(0, 2), XY(3, 2));
  sinus.AddCurve(XY(6, 0), XY(3, -2), XY(6, -2));
  TVector buttons;
  buttons.AddObject(TVectorObject::CreateCircle(XY(1.5, 0), 1.5));
  TVector square;
  square.AddObject(TVectorObject::CreatePolygon({XY(0, 0), XY(0, 3), XY(3, 3), XY(3, 0)}));
  TVector mini;
  mini.AddCurve(XY(1.5, 0), XY(0, 1), XY(1.5, 1));
  mini.AddCurve(XY(3, 0), XY(1.5, -1), XY(3, -1));
  const struct {
    const char* Name;
    double Length, Gap;
    const TVector* Shape;
  } expected[] = {
      {"Zig Zag", 4, 0, &zig},      {"Flower", 3, 0, &flower},   {"Sinus", 6, 0, &sinus},
      {"Buttons", 3, 0.5, &buttons}, {"Square", 3, 0.5, &square}, {"MiniSinus", 3, 0, &mini},
  };

  TVectrune d;
  ASSERT_EQ(d.GetLinePatternCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.Name);
    const TPattern* p = d.GetLinePattern(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, QString::fromLatin1(e.Name));
    EXPECT_EQ(p->Length, e.Length);
    EXPECT_EQ(p->Gap, e.Gap);
    ASSERT_TRUE(p->Vector);
    EXPECT_EQ(p->Vector->Offset, 0);
    EXPECT_EQ(ShapeRecord(*p->Vector), ShapeRecord(*e.Shape));
  }
  EXPECT_EQ(d.GetLinePattern(-1), nullptr);
  EXPECT_EQ(d.GetLinePattern(6), nullptr);

  // Each drawing has patterns of its own.
  TVectrune other;
  EXPECT_NE(other.GetLinePattern(0), d.GetLinePattern(0));
}

TEST(TVRDrawingPatterns, SinusDrawnAlongALine)
{
  TVectrune d;
  const TPattern* sinus = d.GetLinePattern(2);
  ASSERT_NE(sinus, nullptr);
  TRecordingCanvas canvas;
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  engine.OnWorldToDevice = [](double& X, double& Y, double&) {
    X *= 10;
    Y *= 10;
  };
  engine.OnWorldToDeviceLen = [](double& L) { L *= 10; };
  // 12 units: two repeats of 6, each one arch up and one down (two curve strokes).
  DrawPatternLine(engine, XY(2, 10), XY(14, 10), clBlack, 1, psSolid, sinus);
  EXPECT_EQ(canvas.Count("PolyBezierTo"), 4);
  EXPECT_EQ(canvas.Last("PolyBezierTo"), QStringLiteral("PolyBezierTo 110 80 140 80 140 100"));
  // The first arch rises to the left of the direction (+Y): at x = 35 it is
  // about 15 pixels off the line, the line itself stays clear there.
  const QImage& img = canvas.Image();
  auto set = [&](int x, int y) { return FromQRgb(img.pixel(x, y)) != clWhite; };
  bool arch = false;
  for (int y = 110; y <= 120; ++y)
    arch = arch || set(35, y);
  EXPECT_TRUE(arch);
  EXPECT_FALSE(set(35, 100));
}
