#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <functional>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Stream.h"
#include "tests/TestEnv.h"
#include "tests/platform/EmfFixture.h"

namespace {

QImage WhiteImage(int W = 100, int H = 100)
{
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QRgb At(const QImage& Img, int X, int Y) { return Img.pixel(X, Y) & 0xFFFFFF; }

bool AnyNonWhite(const QImage& Img, int L, int T, int R, int B)
{
  for (int y = T; y < B; ++y)
    for (int x = L; x < R; ++x)
      if (At(Img, x, y) != 0xFFFFFF)
        return true;
  return false;
}

} // namespace

TEST(MetafileTest, LoadsHeaderAndEnumeratesEveryRecord)
{
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf());
  EXPECT_EQ(mf.Frame(), (TRect{0, 0, 10000, 10000}));
  EXPECT_EQ(mf.MMWidth(), 10000);
  EXPECT_EQ(mf.MMHeight(), 10000);
  // header, pen, select, brush, select, rectangle, polyline, bk colour, text, 2 deletes, EOF
  std::vector<uint32_t> types;
  mf.EnumerateRecords([&](const TMetafileRecord& R) {
    types.push_back(R.Type);
    return true;
  });
  EXPECT_EQ(types, (std::vector<uint32_t>{1, 38, 37, 39, 37, 43, 87, 25, 18, 84, 40, 40, 14}));
  EXPECT_EQ(mf.RecordCount(), 13);
}

TEST(MetafileTest, PlaysShapesAndTextIntoTheDestination)
{
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf());
  QImage img = WhiteImage();
  {
    TPainterCanvas canvas(&img);
    mf.Play(canvas, TRect{0, 0, 100, 100});
  }
  EXPECT_EQ(At(img, 25, 25), 0x00FF00u);  // filled with the green brush
  EXPECT_EQ(At(img, 10, 25), 0xFF0000u);  // red outline (QRgb is RRGGBB)
  EXPECT_EQ(At(img, 70, 80), 0xFF0000u);  // red line
  EXPECT_EQ(At(img, 70, 70), 0xFFFFFFu);
  EXPECT_TRUE(AnyNonWhite(img, 10, 50, 45, 62));  // the text
  EXPECT_EQ(At(img, 5, 5), 0xFFFFFFu);
}

TEST(MetafileTest, FrameIsStretchedOntoTheDestination)
{
  // The 100 mm frame onto a 200 x 50 rectangle at (0, 100): x doubles, y halves.
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf());
  QImage img = WhiteImage(220, 160);
  {
    TPainterCanvas canvas(&img);
    mf.Play(canvas, TRect{0, 100, 200, 150});
  }
  EXPECT_EQ(At(img, 50, 112), 0x00FF00u);   // square centre (25, 25) -> (50, 112.5)
  EXPECT_EQ(At(img, 140, 140), 0xFF0000u);  // line y 80 -> 140, x 70 -> 140
  EXPECT_EQ(At(img, 50, 50), 0xFFFFFFu);    // nothing above the destination
}

TEST(MetafileTest, OpaqueTextOptionPaintsTheBackgroundBox)
{
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf(2));
  QImage img = WhiteImage();
  {
    TPainterCanvas canvas(&img);
    mf.Play(canvas, TRect{0, 0, 100, 100});
  }
  EXPECT_EQ(At(img, 43, 60), 0x0000FFu);  // inside the box, right of the glyphs: blue
  mf.LoadFromBytes(SampleEmf(0));
  QImage plain = WhiteImage();
  {
    TPainterCanvas canvas(&plain);
    mf.Play(canvas, TRect{0, 0, 100, 100});
  }
  EXPECT_NE(At(plain, 43, 60), 0x0000FFu);
}

TEST(MetafileTest, BrokenDataIsRefusedAndChangesNothing)
{
  const QByteArray good = SampleEmf();
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", QByteArray()});
  cases.push_back({"truncated", good.left(good.size() - 12)});
  cases.push_back({"header only", good.left(88)});
  {
    QByteArray b = good;  // the rectangle (record 6 at 8+...): its size points past the end
    const uint32_t huge = 0x7FFFFFF0u;
    const int rectAt = good.indexOf(QByteArray::fromHex("2b000000180000000a000000"));
    ASSERT_GT(rectAt, 0);
    std::memcpy(b.data() + rectAt + 4, &huge, 4);
    cases.push_back({"record size past the end", b});
  }
  {
    QByteArray b = good;  // a record size that is not a multiple of four
    const int rectAt = good.indexOf(QByteArray::fromHex("2b000000180000000a000000"));
    b[rectAt + 4] = 0x17;
    cases.push_back({"odd record size", b});
  }
  {
    // A polyline that claims 1000 points but holds two.
    TEmfBuilder e;
    e.Raw(87, {0, 0, 0, 0, 1000, 0x00100010, 0x00200020});
    cases.push_back({"point count past the record", e.Finish()});
  }
  {
    QByteArray b = good;
    b[40] = 'X';
    cases.push_back({"no signature", b});
  }
  {
    QByteArray b = good;  // no end-of-file record
    b.chop(20);
    const uint32_t size = uint32_t(b.size());
    std::memcpy(b.data() + 48, &size, 4);
    cases.push_back({"no EOF", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMetafile mf;
    mf.LoadFromBytes(SampleEmf(2));
    const QByteArray before = mf.Bytes();
    EXPECT_THROW(mf.LoadFromBytes(c.bytes), EMetafileError);
    EXPECT_EQ(mf.Bytes(), before);
  }
}

TEST(MetafileTest, FileAndStreamRoundTripByteForByte)
{
  const QByteArray bytes = SampleEmf();
  const QString path = TestEnv::Root() + QStringLiteral("/sample.emf");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  TMetafile mf;
  mf.LoadFromFile(path);
  TMemoryStream s;
  mf.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), bytes);
  s.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(s, s.Size());
  EXPECT_EQ(back, mf);
  TMetafile copy = mf;  // a value: the copy is independent
  mf.Clear();
  EXPECT_EQ(copy.Bytes(), bytes);
  EXPECT_THROW(mf.LoadFromFile(path + QStringLiteral(".missing")), EMetafileError);
  s.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(s, s.Size() + 1), EMetafileError);
}

TEST(MetafileTest, MapModesAndWorldTransformsPlaceTheShapes)
{
  // Each case draws a green square that must land on device (10,10)-(40,40)
  // (or, with the shift, (60,10)-(90,40)) of the 1:1 destination.
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> setup;
    int32_t l, t, r, b;
    int probeX;
  } cases[] = {
      // Window 1000 wide onto a viewport 100 wide: a tenth.
      {"anisotropic", {{17, {8}}, {9, {1000, 1000}}, {11, {100, 100}}}, 100, 100, 400, 400, 25},
      // HIMETRIC: 0.01 mm units, y up; the reference device has 1 pixel per mm.
      {"himetric", {{17, {3}}}, 1000, -1000, 4000, -4000, 25},
      // A world transform moving 50 to the right.
      {"world shift",
       {{35, {TEmfBuilder::FloatBits(1), 0, 0, TEmfBuilder::FloatBits(1), TEmfBuilder::FloatBits(50), 0}}},
       10, 10, 40, 40, 75},
      // Saved before the shift, restored after it: no shift.
      {"restored",
       {{33, {}},
        {35, {TEmfBuilder::FloatBits(1), 0, 0, TEmfBuilder::FloatBits(1), TEmfBuilder::FloatBits(50), 0}},
        {34, {uint32_t(-1)}}},
       10, 10, 40, 40, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEmfBuilder e;
    e.Pen(1, 5, 0, 0).Select(1).Brush(2, 0, 0x00FF00).Select(2);
    for (const auto& [type, values] : c.setup)
      e.Raw(type, values);
    e.Rectangle(c.l, c.t, c.r, c.b);
    TMetafile mf;
    mf.LoadFromBytes(e.Finish());
    QImage img = WhiteImage();
    {
      TPainterCanvas canvas(&img);
      mf.Play(canvas, TRect{0, 0, 100, 100});
    }
    EXPECT_EQ(At(img, c.probeX, 25), 0x00FF00u);
    EXPECT_EQ(At(img, c.probeX, 45), 0xFFFFFFu);
    EXPECT_EQ(At(img, c.probeX == 25 ? 75 : 25, 25), 0xFFFFFFu);
  }
}

TEST(MetafileTest, EveryCutIsRefusedAndFlippedBytesNeverReadPastTheData)
{
  const QByteArray good = SampleEmf(2);
  for (int n = 0; n < good.size(); ++n) {
    TMetafile mf;
    EXPECT_THROW(mf.LoadFromBytes(good.left(n)), EMetafileError) << n;
  }
  // Each byte in turn set to 0xFF: the result is refused, or it loads and
  // plays without reading outside the data (checked by the sanitizers).
  for (int i = 0; i < good.size(); ++i) {
    QByteArray b = good;
    b[i] = char(0xFF);
    TMetafile mf;
    try {
      mf.LoadFromBytes(b);
    } catch (const EMetafileError&) {
      continue;
    }
    QImage img = WhiteImage();
    TPainterCanvas canvas(&img);
    mf.Play(canvas, TRect{0, 0, 100, 100});
  }
}

TEST(MetafileTest, ClipRecordsLimitTheDrawingAndFollowTheSavedStates)
{
  // Each case fills the whole 100 x 100 picture black after its clip records;
  // the pixels checked are inside (20..60) and outside that square.
  auto black = [](TEmfBuilder& B) {
    B.Brush(1, 0, 0).Select(1).Pen(2, 5, 0, 0).Select(2).Rectangle(0, 0, 100, 100);
  };
  struct Case {
    const char* Name;
    std::function<void(TEmfBuilder&)> Clip;
    bool Inside, Outside;
  };
  const std::vector<Case> cases = {
      {"intersect", [](TEmfBuilder& B) { B.Record(30, {20, 20, 60, 60}); }, true, false},
      {"exclude", [](TEmfBuilder& B) { B.Record(29, {20, 20, 60, 60}); }, false, true},
      {"intersect then offset",
       [](TEmfBuilder& B) { B.Record(30, {20, 20, 60, 60}).Record(26, {30, 30}); }, false, true},
      {"restored state drops the clip",
       [](TEmfBuilder& B) { B.Record(33, {}).Record(30, {20, 20, 60, 60}).Record(34, {uint32_t(-1)}); }, true, true},
      {"region replaced then the default clip",
       [](TEmfBuilder& B) {
         B.Record(75, {48, 5, 32, 1, 1, 16, 20, 20, 60, 60, 20, 20, 60, 60}).Record(75, {0, 5});
       },
       true, true},
      {"region copied", [](TEmfBuilder& B) { B.Record(75, {48, 5, 32, 1, 1, 16, 20, 20, 60, 60, 20, 20, 60, 60}); }, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEmfBuilder b;
    b.ExactBounds();
    c.Clip(b);
    black(b);
    TMetafile mf;
    mf.LoadFromBytes(b.Finish());
    QImage img = WhiteImage();
    TPainterCanvas canvas(&img);
    mf.Play(canvas, TRect{0, 0, 100, 100});
    EXPECT_EQ(At(img, 40, 40) == 0, c.Inside);
    EXPECT_EQ(At(img, 80, 80) == 0, c.Outside);
    EXPECT_FALSE(canvas.HasClip());  // the caller's clip (none) is back
  }
}

TEST(MetafileTest, MetafileClipStaysInsideTheCallersClip)
{
  TEmfBuilder b;
  b.ExactBounds();
  // The metafile replaces its clip by the whole picture, then fills it.
  b.Record(75, {48, 5, 32, 1, 1, 16, 0, 0, 100, 100, 0, 0, 100, 100});
  b.Brush(1, 0, 0).Select(1).Rectangle(0, 0, 100, 100);
  TMetafile mf;
  mf.LoadFromBytes(b.Finish());
  QImage img = WhiteImage();
  TPainterCanvas canvas(&img);
  const TRegion mine = TRegion::Rect(0, 0, 50, 100);
  canvas.SelectClipRegion(&mine);
  mf.Play(canvas, TRect{0, 0, 100, 100});
  EXPECT_EQ(At(img, 25, 50), 0u);
  EXPECT_EQ(At(img, 75, 50), 0xFFFFFFu);
  ASSERT_TRUE(canvas.HasClip());
  EXPECT_TRUE(canvas.GetClipRegion() == mine);
}

TEST(MetafileTest, RoundedRectangleLeavesItsCornersOut)
{
  TEmfBuilder b;
  b.ExactBounds();
  b.Brush(1, 0, 0).Select(1);
  b.Record(44, {10, 10, 90, 90, 40, 40});  // corner ellipse 40 x 40
  TMetafile mf;
  mf.LoadFromBytes(b.Finish());
  QImage img = WhiteImage();
  {
    TPainterCanvas canvas(&img);
    mf.Play(canvas, TRect{0, 0, 100, 100});
  }
  EXPECT_EQ(At(img, 50, 50), 0u);
  EXPECT_EQ(At(img, 50, 12), 0u);   // the middle of an edge
  EXPECT_EQ(At(img, 13, 13), 0xFFFFFFu);  // corners: outside the quarter ellipses
  EXPECT_EQ(At(img, 87, 13), 0xFFFFFFu);
  EXPECT_EQ(At(img, 13, 87), 0xFFFFFFu);
  EXPECT_EQ(At(img, 87, 87), 0xFFFFFFu);
  EXPECT_EQ(At(img, 20, 20), 0u);  // inside the corner's arc
}
