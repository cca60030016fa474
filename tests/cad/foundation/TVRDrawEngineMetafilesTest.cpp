// Metafiles laid into world areas by the engine, checked on real pixels.

#include <gtest/gtest.h>

#include "cad/foundation/VRGeometry.h"
#include "platform/Metafile.h"
#include "tests/cad/foundation/EngineBench.h"
#include "tests/platform/EmfFixture.h"

namespace {
TDoublePoint P(double X, double Y) { return DoublePoint(X, Y); }

TMetafile Sample(uint32_t TextOptions = 0)
{
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf(TextOptions));
  return mf;
}
} // namespace

TEST(TVRDrawEngineMetafiles, FrameFillsTheAreaWhicheverWayTheCornersAreGiven)
{
  // World (0,0)-(10,10) at scale 10 is the device square (0,0)-(100,100),
  // one device pixel per millimetre of the 100 mm frame.
  const TMetafile mf = Sample();
  struct Case {
    const char* name;
    TDoublePoint c1, c2, c3, c4;
  } cases[] = {
      {"in order", P(0, 0), P(10, 0), P(10, 10), P(0, 10)},
      {"right to left", P(10, 0), P(0, 0), P(0, 10), P(10, 10)},
      {"bottom to top", P(0, 10), P(10, 10), P(10, 0), P(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineBench b(10);
    TRegionHandle none = TRegionHandle::None();
    b.Engine.DrawMetafileInRect(c.c1, c.c2, c.c3, c.c4, clBlack, 1, psSolid, mf, none);
    EXPECT_EQ(b.At(25, 25), clLime);  // the green square's inside
    EXPECT_EQ(b.At(10, 25), clRed);   // its outline
    EXPECT_EQ(b.At(70, 80), clRed);   // the line
    EXPECT_EQ(b.At(70, 70), clWhite);
    EXPECT_EQ(b.At(150, 150), clWhite);
    EXPECT_EQ(b.Canvas.GetWorldTransform(), TCanvasTransform{});
  }
}

TEST(TVRDrawEngineMetafiles, OpaqueTextOptionAloneLosesItsBackgroundBox)
{
  // The box (10,50)-(45,62) is blue where the text is drawn opaque; (43,60)
  // lies right of the glyphs and below them.
  struct Case {
    uint32_t options;
    bool boxPainted;
  } cases[] = {{0, false}, {2, false}, {6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EngineBench b(10);
    TRegionHandle none = TRegionHandle::None();
    b.Engine.DrawMetafileInRect(P(0, 0), P(10, 0), P(10, 10), P(0, 10), clBlack, 1, psSolid, Sample(c.options),
                                none);
    EXPECT_EQ(b.At(43, 60) == clBlue, c.boxPainted);
  }
}

TEST(TVRDrawEngineMetafiles, TurnedAreaIsDrawnTurnedAndTheTransformReset)
{
  // A quarter turn: the top edge C1->C2 runs down the screen, so the square
  // (10..40 across, 10..40 down in the frame) ends up mirrored into the
  // right-hand part of the device square; the point is that something green
  // lands inside the area and nothing outside, and the transform is reset.
  EngineBench b(10);
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawMetafileInRect(P(10, 0), P(10, 10), P(0, 10), P(0, 0), clBlack, 1, psSolid, Sample(), none);
  int green = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      if (b.At(x, y) == clLime)
        ++green;
      if ((x > 102 || y > 102) && b.Set(x, y))
        ++outside;
    }
  EXPECT_GT(green, 500);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(b.Canvas.GetWorldTransform(), TCanvasTransform{});
}

TEST(TVRDrawEngineMetafiles, EmptyMetafileDrawsNothing)
{
  EngineBench b(10);
  TRegionHandle none = TRegionHandle::None();
  b.Engine.DrawMetafileInRect(P(0, 0), P(10, 0), P(10, 10), P(0, 10), clBlack, 1, psSolid, TMetafile(), none);
  EXPECT_EQ(b.CountSet(), 0);
}
