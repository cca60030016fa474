#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstring>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Stream.h"
#include "tests/TestEnv.h"
#include "tests/platform/WmfFixture.h"

namespace {

QImage Played(const TMetafile& M, int W, int H)
{
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(Qt::white);
  TPainterCanvas canvas(&img);
  M.Play(canvas, TRect{0, 0, W, H});
  return img;
}

QRgb At(const QImage& Img, int X, int Y) { return Img.pixel(X, Y) & 0xFFFFFF; }

int DifferentPixels(const QImage& A, const QImage& B)
{
  int n = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      n += At(A, x, y) != At(B, x, y);
  return n;
}

} // namespace

TEST(WmfTest, PlaceableMetafileDrawsLikeItsEnhancedTwin)
{
  TMetafile wmf, emf;
  wmf.LoadFromBytes(SampleWmf());
  emf.LoadFromBytes(SampleWmfTwin());
  EXPECT_TRUE(wmf.FromWindowsMetafile());
  EXPECT_EQ(wmf.MMWidth(), 5000);
  EXPECT_EQ(wmf.MMHeight(), 3000);

  for (const TRect& size : {TRect{0, 0, 200, 120}, TRect{0, 0, 90, 170}}) {
    SCOPED_TRACE(size.Right);
    const QImage a = Played(wmf, size.Right, size.Bottom);
    const QImage b = Played(emf, size.Right, size.Bottom);
    EXPECT_EQ(DifferentPixels(a, b), 0);
  }
  const QImage a = Played(wmf, 200, 120);
  EXPECT_EQ(At(a, 50, 60), 0x00FF00u);    // inside the rectangle: the green brush
  EXPECT_EQ(At(a, 110, 60), 0xFFFFFFu);   // inside the ellipse: the clear brush
  EXPECT_EQ(At(a, 140, 55), 0x0000FFu);   // inside the triangle: the blue brush
  EXPECT_EQ(At(a, 195, 5), 0xFFFFFFu);
}

TEST(WmfTest, PlainMetafileTakesItsSizeFromTheWindowInScreenPixels)
{
  const QByteArray bytes = TWmfBuilder::Plain()
                               .MapMode(8)
                               .WindowOrg(100, 50)
                               .WindowExt(192, 96)
                               .Brush(0, 0x000000)
                               .Select(0)
                               .Rectangle(196, 98, 292, 146)  // the lower right quarter
                               .Finish();
  TMetafile m;
  m.LoadFromBytes(bytes);
  // 192 x 96 units at 96 per inch: 2 x 1 inches.
  EXPECT_EQ(m.MMWidth(), 5080);
  EXPECT_EQ(m.MMHeight(), 2540);
  const QImage img = Played(m, 192, 96);
  EXPECT_EQ(At(img, 150, 80), 0u);
  EXPECT_EQ(At(img, 40, 20), 0xFFFFFFu);
  EXPECT_EQ(At(img, 150, 20), 0xFFFFFFu);
}

TEST(WmfTest, OriginalBytesAreKeptForSavingAndCopies)
{
  const QByteArray bytes = SampleWmf();
  const QString path = TestEnv::Root() + QStringLiteral("/sample.wmf");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  TMetafile fromFile;
  fromFile.LoadFromFile(path);
  EXPECT_EQ(fromFile.SavedBytes(), bytes);
  EXPECT_NE(fromFile.Bytes(), bytes);  // the enhanced metafile it plays as

  TMemoryStream s;
  fromFile.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), bytes);
  s.SetPosition(0);
  TMetafile reread;
  reread.LoadFromStream(s, s.Size());
  EXPECT_TRUE(reread == fromFile);
  const TMetafile copy = reread;
  EXPECT_EQ(copy.SavedBytes(), bytes);

  // An enhanced metafile loaded over it drops the Windows bytes.
  reread.LoadFromBytes(SampleWmfTwin());
  EXPECT_FALSE(reread.FromWindowsMetafile());
  EXPECT_EQ(reread.SavedBytes(), SampleWmfTwin());
}

TEST(WmfTest, DamagedMetafilesAreRefusedAndChangeNothing)
{
  const QByteArray good = SampleWmf();
  auto withWord = [&](int At, uint16_t V) {
    QByteArray b = good;
    std::memcpy(b.data() + At, &V, 2);
    return b;
  };
  // The first record starts after the placeable header (22) and the metafile header (18).
  const int first = 40;
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  const std::vector<Case> cases = {
      {"placeable key only", QByteArray::fromHex("d7cdc69a0000000000000a000a00a005000000000000")},
      {"header without records", QByteArray::fromHex("0100090000034c000000000000000000000000000000")},
      {"cut in a record", good.left(good.size() - 10)},
      {"no end record", good.left(good.size() - 6)},
      {"record of zero size", withWord(first, 0)},
      {"record past the end", withWord(first, 0x7FFF)},
      {"zero units per inch", withWord(14, 0)},
      {"empty box", withWord(10, 0)},
      {"plain without a window", TWmfBuilder::Plain().Rectangle(0, 0, 10, 10).Finish()},
      {"plain with an empty window", TWmfBuilder::Plain().WindowExt(0, 50).Finish()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMetafile m;
    m.LoadFromBytes(good);
    try {
      m.LoadFromBytes(c.Bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EMetafileError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("Windows meta dosyası"))) << e.Message().toStdString();
    }
    EXPECT_EQ(m.SavedBytes(), good);
  }
}

TEST(WmfTest, ShortRecordsAndUnknownSlotsAreSkipped)
{
  // Records too short for their kind, selects and deletes of slots never
  // made or beyond the table, and more objects than the table holds.
  TWmfBuilder w = TWmfBuilder::Placeable(0, 0, 100, 100, 100, 2);
  w.Rec(0x041B, {10, 10})                          // rectangle of two words
      .Rec(0x0324, {int16_t(30000), 1, 2})         // polygon counting more points than it has
      .Rec(0x0A32, {1, 1, 500, 0})                 // text longer than its record
      .Select(7)
      .Delete(1)
      .Pen(0, 1, 0)
      .Pen(0, 1, 0)
      .Pen(0, 1, 0)                                // no slot left: ignored
      .Select(1)
      .Brush(0, 0x000000)
      .Select(0)
      .Rectangle(0, 0, 50, 50);
  TMetafile m;
  m.LoadFromBytes(w.Finish());
  const QImage img = Played(m, 100, 100);
  EXPECT_EQ(At(img, 25, 25), 0xFFFFFFu);  // the brush was never made: white default
  EXPECT_EQ(At(img, 75, 75), 0xFFFFFFu);
}
