// Recording enhanced metafiles through the metafile canvas: the bytes of the
// header, the object records and the end record, and playback of what was
// recorded through the program's own player.

#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>
#include <vector>

#include "platform/Metafile.h"
#include "platform/MetafileCanvas.h"

namespace {

uint32_t U32(const QByteArray& B, qsizetype At) { return qFromLittleEndian<uint32_t>(B.constData() + At); }

struct TRec {
  uint32_t Type;
  QByteArray Bytes;
};

std::vector<TRec> Records(const TMetafile& M)
{
  std::vector<TRec> out;
  M.EnumerateRecords([&](const TMetafileRecord& R) {
    out.push_back({R.Type, QByteArray(reinterpret_cast<const char*>(R.Data), R.Size)});
    return true;
  });
  return out;
}

QByteArray Words(std::initializer_list<uint32_t> W)
{
  QByteArray b;
  for (uint32_t w : W) {
    char c[4];
    qToLittleEndian<uint32_t>(w, c);
    b.append(c, 4);
  }
  return b;
}

}  // namespace

TEST(MetafileCanvasTest, HeaderObjectRecordsAndEndRecordByteForByte)
{
  // 254 x 127 pixels at 254 dpi (10 pixels per millimetre).
  TMetafileCanvas c(254, 127, 254);
  TCanvasPen pen;
  pen.Color = 0x0000FF;  // red
  pen.Width = 3;
  c.SetPen(pen);
  c.MoveTo(10, 20);
  c.LineTo(110, 20);
  const TMetafile m = c.Close();
  const QByteArray& b = m.Bytes();
  ASSERT_FALSE(b.isEmpty());

  // Header: bounds inclusive, frame in hundredths of a millimetre (25.4 x 12.7 mm).
  EXPECT_EQ(U32(b, 0), 1u);
  EXPECT_EQ(b.mid(8, 32), Words({0, 0, 253, 126, 0, 0, 2540, 1270}));
  EXPECT_EQ(U32(b, 40), 0x464D4520u);  // " EMF"
  EXPECT_EQ(U32(b, 48), uint32_t(b.size()));
  EXPECT_EQ(qFromLittleEndian<uint16_t>(b.constData() + 56), 4);
  // Reference device: 320 x 240 mm at 254 dpi.
  EXPECT_EQ(b.mid(72, 16), Words({3200, 2400, 320, 240}));

  const std::vector<TRec> r = Records(m);
  EXPECT_EQ(U32(b, 52), uint32_t(r.size()));
  std::vector<uint32_t> types;
  for (const TRec& x : r)
    types.push_back(x.Type);
  // header, background mode, text alignment, stretch mode, create pen,
  // select it, the line, then the pen freed and the end record.
  const std::vector<uint32_t> want{1, 18, 22, 21, 38, 37, 4, 37, 40, 14};
  EXPECT_EQ(types, want);
  // CREATEPEN: slot 1, solid, width 3, red.
  EXPECT_EQ(r[4].Bytes, Words({38, 28, 1, 0, 3, 0, 0x000000FF}));
  // POLYLINE: bounds, two points.
  EXPECT_EQ(r[6].Bytes, Words({4, 44, 10, 20, 110, 20, 2, 10, 20, 110, 20}));
  EXPECT_EQ(r.back().Bytes, Words({14, 20, 0, 16, 20}));
}

TEST(MetafileCanvasTest, WhatIsRecordedPlaysBack)
{
  TMetafileCanvas c(100, 60);
  TCanvasBrush brush;
  brush.Color = 0xFF0000;  // blue
  c.SetBrush(brush);
  TCanvasPen none;
  none.Style = psClear;
  c.SetPen(none);
  c.FillRect(TRect{10, 10, 40, 30});
  TCanvasPen black;
  c.SetPen(black);
  c.BeginPath();  // a path only draws when it is stroked
  c.MoveTo(50, 5);
  c.LineTo(90, 5);
  c.LineTo(90, 50);
  c.EndPath();
  c.StrokePath();
  QImage picture(8, 4, QImage::Format_RGB32);
  picture.fill(QColor(0, 200, 0));
  c.StretchDraw(TRect{60, 20, 80, 40}, picture, false);
  const TMetafile m = c.Close();

  QImage out(100, 60, QImage::Format_RGB32);
  out.fill(Qt::white);
  {
    TPainterCanvas target(&out);
    m.Play(target, TRect{0, 0, 100, 60});
  }
  struct Probe {
    int x, y;
    QRgb want;
    const char* what;
  } probes[] = {{25, 20, qRgb(0, 0, 255), "filled rectangle"},
                {45, 20, qRgb(255, 255, 255), "beside it"},
                {70, 5, qRgb(0, 0, 0), "stroked path, top"},
                {90, 30, qRgb(0, 0, 0), "stroked path, side"},
                {70, 30, qRgb(0, 200, 0), "picture"}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(out.pixel(p.x, p.y) & 0xFFFFFF, p.want & 0xFFFFFF);
  }
}

TEST(MetafileCanvasTest, NothingIsRecordedWhilePathIsOpenOrAfterClose)
{
  TMetafileCanvas c(50, 50);
  c.BeginPath();
  c.Rectangle(1, 1, 20, 20);
  c.AbortPath();
  const TMetafile m = c.Close();
  for (const TRec& r : Records(m))
    EXPECT_NE(r.Type, 43u) << "a rectangle or polygon inside an abandoned path was recorded";
  EXPECT_EQ(m.RecordCount(), 5);  // header, three modes, end
  c.LineTo(10, 10);
  EXPECT_TRUE(c.Close().Empty());
}
