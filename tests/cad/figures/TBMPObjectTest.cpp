// The picture figure: its record byte for byte and refused damage, loading a
// picture file, drawing on a real image, flips and mirrors, the clip figure
// and its modes, grips and their drags, the tool and the context menu.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMenu>
#include <cmath>
#include <cstring>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TBMPObject.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TWMFObject.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "tests/TestEnv.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"
#include "tests/platform/EmfFixture.h"
#include "ToolDriver.h"

namespace {

/// The base part of a four-corner record without a drawing.
Bytes BaseRecord(const char* ClassName, const char* Name, const TDoublePoint (&C)[4], int32_t ObjectId)
{
  Bytes r;
  r.Z(ClassName).Z(Name);
  // RowStyle -1 is stored as its low byte.
  r.U8(90, 0).U8(91, 0xFF).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, 0).D(221, 0).D(222, 0).D(223, 2.0);
  r.I32(24, 4).I32(26, 1).I32(27, 0).I32(28, 0).I32(29, ObjectId);
  r.I32(30, 0).I32(31, 0).I32(33, 2);
  // Points: 4 x (x, y) doubles = 64 bytes.
  r.B.append(char(152));
  r.Raw32(64);
  for (const auto& p : C)
    r.RawD(p.X).RawD(p.Y);
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

/// A 24-bit BMP file image of 2 x 1 pixels: red, then blue.
QByteArray TwoPixelBmp()
{
  Bytes b;
  // File header: "BM", file size 14 + 40 + 8, reserved, pixel offset 54.
  b.B.append("BM");
  b.Raw32(62).Raw32(0).Raw32(54);
  // Info header: size 40, 2 x 1, one plane, 24 bits, no compression, 8 bytes of pixels.
  b.Raw32(40).Raw32(2).Raw32(1).Raw16(1).Raw16(24).Raw32(0).Raw32(8);
  b.Raw32(3780).Raw32(3780).Raw32(0).Raw32(0);
  // One row, blue-green-red per pixel, padded to 4 bytes.
  b.B.append(QByteArray::fromHex("0000ffff00000000"));
  return b.B;
}

QImage TwoPixels()
{
  QImage img(2, 1, QImage::Format_RGB888);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(0, 0, 255));
  return img;
}

/// Places the picture's corners on the axis-parallel box (X1, Y1 top-left; X2, Y2 bottom-right).
void PlaceBox(TFigure& F, double X1, double Y1, double X2, double Y2)
{
  const TDoublePoint c[4] = {DoublePoint(X1, Y1), DoublePoint(X2, Y1), DoublePoint(X2, Y2), DoublePoint(X1, Y2)};
  for (int i = 0; i < 4; ++i) {
    F.SetPoint(i + 1, c[i]);
    F.SetBasePoint(i + 1, c[i]);
  }
}

/// An engine on a white 200 x 200 image: one world unit is Scale pixels, world y up from the bottom edge.
struct Surface {
  QImage Image{200, 200, QImage::Format_RGB32};
  TPainterCanvas Canvas{&Image};
  TVRDrawEngine Engine;
  double Scale;
  explicit Surface(double AScale = 10) : Scale(AScale)
  {
    Image.fill(Qt::white);
    Engine.SetCanvas(&Canvas);
    SetScale(AScale);
  }
  void SetScale(double S)
  {
    Scale = S;
    Engine.OnWorldToDevice = [S](double& X, double& Y, double&) {
      X *= S;
      Y = 200 - Y * S;
    };
    Engine.OnWorldToDeviceLen = [S](double& L) { L *= S; };
  }
  TColor At(int X, int Y) const { return FromQRgb(Image.pixel(X, Y)); }
};

class BMPObjectTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterFigureClass(TBMPObject::StaticClass());
    RegisterFigureClass(TEditTestBox::StaticClass());
    Drawing.resize(800, 600);
    Drawing.SetAutoRepaint(false);
  }

  /// A picture of the drawing holding Image, laid on the box.
  TBMPObject* AddPicture(const QImage& Image, double X1, double Y1, double X2, double Y2)
  {
    auto p = TBMPObject::CreateFromBitmap(Image, X1, Y1, Drawing.GetLayer(0), 1, &Drawing);
    PlaceBox(*p, X1, Y1, X2, Y2);
    return static_cast<TBMPObject*>(Drawing.AddFigure(std::move(p)));
  }
  /// A closed box handed to the picture as its clip figure.
  TEditTestBox* Clip(TBMPObject* Picture, double X1, double Y1, double X2, double Y2)
  {
    auto box = std::make_unique<TEditTestBox>(&Drawing, Drawing.GetLayer(0), X1, Y1, X2, Y2);
    TEditTestBox* raw = box.get();
    Picture->SetClipFigure(std::move(box));
    return raw;
  }

  TVectrune Drawing;
};

QString WriteFile(const QString& Name, const QByteArray& Data)
{
  const QString path = TestEnv::Root() + QStringLiteral("/") + Name;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(Data);
  return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, RecordIsTheBaseRecordThenThePictureItems)
{
  auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
  PlaceBox(*p, 1, 5, 3, 4);
  p->Name = QStringLiteral("BMPObject9");
  p->ObjectId = 77;
  p->FileName = QStringLiteral("ab.bmp");
  p->FlippedHorizontal = 1;
  p->Transparent = 1;
  p->ExtraFlag = 1;

  const TDoublePoint c[4] = {DoublePoint(1, 5), DoublePoint(3, 5), DoublePoint(3, 4), DoublePoint(1, 4)};
  Bytes want = BaseRecord("TBMPObject", "BMPObject9", c, 77);
  want.S(180, "ab.bmp").U8(90, 0).U8(91, 1).U8(92, 1).U8(93, 0).U8(94, 1).Blob(150, TwoPixelBmp());
  EXPECT_EQ(RecordOf(*p).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TBMPObject*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FileName, QStringLiteral("ab.bmp"));
  EXPECT_EQ(read->FlippedVertical, 0);
  EXPECT_EQ(read->FlippedHorizontal, 1);
  EXPECT_EQ(read->Transparent, 1);
  EXPECT_EQ(read->Skewed, 0);
  EXPECT_EQ(read->ExtraFlag, 1);
  ASSERT_NE(read->Picture, nullptr);
  EXPECT_EQ(read->Picture->format(), QImage::Format_RGB888);
  EXPECT_EQ(read->Picture->pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(read->Picture->pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(read->ClipFigure, nullptr);
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

TEST_F(BMPObjectTest, ClipFigureTravelsInsideTheRecord)
{
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  TEditTestBox* box = Clip(p, 2, 8, 6, 3);
  box->Name = QStringLiteral("EditTestBox5");
  const QByteArray rec = RecordOf(*p);
  // 151 holds the clip figure's whole record and closes the record.
  const QByteArray clipRec = RecordBytes(box);
  Bytes tail;
  tail.Blob(151, clipRec);
  EXPECT_TRUE(rec.endsWith(tail.B));

  auto back = ReadRecord(rec, &Drawing);
  auto* read = dynamic_cast<TBMPObject*>(back.get());
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->ClipFigure, nullptr);
  EXPECT_EQ(read->ClipFigure->ClassName(), QStringLiteral("TEditTestBox"));
  EXPECT_EQ(RecordBytes(read->ClipFigure.get()).toHex(), clipRec.toHex());
  EXPECT_EQ(RecordOf(*read).toHex(), rec.toHex());
}

TEST_F(BMPObjectTest, DamagedRecordsAreRefusedOrReadSafely)
{
  auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
  const QByteArray good = RecordOf(*p);
  const int at = good.indexOf(QByteArray::fromHex("96") + QByteArray::fromHex("3e000000"));
  ASSERT_GT(at, 0);

  // A picture item claiming more bytes than the record holds: refused before reading.
  QByteArray lying = good;
  lying[at + 1] = char(0xFF);
  lying[at + 2] = char(0xFF);
  lying[at + 3] = char(0xFF);
  lying[at + 4] = char(0x7F);
  EXPECT_THROW(ReadRecord(lying), EStreamError);

  // Every cut of the record reads or is refused cleanly.
  for (int n = 0; n < good.size(); n += 7) {
    SCOPED_TRACE(n);
    try {
      (void)ReadRecord(good.left(n));
    } catch (const EStreamError&) {
    }
  }

  // Pixels that are no bitmap leave the picture empty.
  Bytes junk;
  const TDoublePoint c[4] = {};
  junk = BaseRecord("TBMPObject", "BMPObject1", c, 1);
  junk.Blob(150, QByteArray("BMnonsense-bytes"));
  auto back = ReadRecord(junk.B);
  auto* read = dynamic_cast<TBMPObject*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Picture->isNull());

  // A clip figure of a class the factory does not know: no clip figure.
  Bytes unknown = BaseRecord("TBMPObject", "BMPObject2", c, 1);
  Bytes inner;
  inner.Z("TNoSuchFigure").Z("X1");
  unknown.Blob(151, inner.B);
  back = ReadRecord(unknown.B);
  read = dynamic_cast<TBMPObject*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ClipFigure, nullptr);

  // A clip figure record cut short refuses the whole record.
  TEditTestBox box(nullptr, nullptr, 0, 1, 1, 0);
  Bytes cut = BaseRecord("TBMPObject", "BMPObject3", c, 1);
  cut.Blob(151, RecordBytes(&box).left(30));
  EXPECT_THROW(ReadRecord(cut.B), EStreamError);
}

TEST_F(BMPObjectTest, ClipFiguresNestedTooDeepAreRefused)
{
  // A picture clipping a picture clipping ... beyond the nesting limit.
  std::unique_ptr<TBMPObject> chain;
  for (int i = 0; i < MaxFigureNesting + 3; ++i) {
    auto p = TBMPObject::CreateFromBitmap(QImage(), 0, 0, nullptr, 1, nullptr);
    if (chain)
      p->SetClipFigure(std::move(chain));
    chain = std::move(p);
    if (i == 3) {
      auto ok = ReadRecord(RecordOf(*chain));
      ASSERT_NE(ok, nullptr);
    }
  }
  const QByteArray rec = RecordOf(*chain);
  EXPECT_THROW(ReadRecord(rec), EStreamError);
}

// ---------------------------------------------------------------------------
// Construction and picture files
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, PictureWithoutResolutionIsLaidOutAt180DotsPerInch)
{
  // 180 x 90 pixels at 180 dpi: 180 / 180 * 25.4 = 25.4 wide, 90 / 180 * 25.4 = 12.7 high.
  QImage img(180, 90, QImage::Format_RGB32);
  img.fill(Qt::red);
  auto p = TBMPObject::CreateFromBitmap(img, 10, 50, nullptr, 1, nullptr);
  ExpectPoint(p->GetPoint(1), 10, 50);
  ExpectPoint(p->GetPoint(2), 35.4, 50);
  ExpectPoint(p->GetPoint(3), 35.4, 37.3);
  ExpectPoint(p->GetPoint(4), 10, 37.3);
  EXPECT_EQ(p->Picture->format(), QImage::Format_RGB888);
  EXPECT_EQ(p->PenWidth, 1);
  EXPECT_EQ(p->PenColor, 0);
  EXPECT_TRUE(p->FileName.isEmpty());
}

TEST_F(BMPObjectTest, PictureFilesAreReadOrReported)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // A PNG of 36 x 18 pixels: no BMP header, so the header bytes read as a
  // resolution of 0 or nonsense; written with a BMP of 72 dpi instead.
  QImage img(36, 18, QImage::Format_RGB32);
  img.fill(Qt::blue);
  img.setDotsPerMeterX(2835);  // 72 dpi
  img.setDotsPerMeterY(2835);
  const QString bmp = TestEnv::Root() + QStringLiteral("/pic72.bmp");
  ASSERT_TRUE(img.save(bmp, "BMP"));
  TBMPObject read(bmp, 0, 0, nullptr, 1, nullptr);
  EXPECT_EQ(read.FileName, QStringLiteral("pic72.bmp"));
  EXPECT_EQ(read.Picture->size(), QSize(36, 18));
  // 36 / 72 * 25.4 = 12.7.
  ExpectPoint(read.GetPoint(3), 12.7, -6.35);
  EXPECT_TRUE(ui.Calls().empty());

  const QString junk = WriteFile(QStringLiteral("junk.bmp"), QByteArray("this is no picture at all"));
  TBMPObject bad(junk, 1, 2, nullptr, 1, nullptr);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Not a Valid Picture Format"));
  EXPECT_EQ(bad.Picture->size(), QSize(10, 10));

  ui.ClearCalls();
  TBMPObject missing(TestEnv::Root() + QStringLiteral("/none.png"), 3, 4, nullptr, 1, nullptr);
  EXPECT_TRUE(ui.Calls().empty());
  EXPECT_TRUE(missing.Picture->isNull());
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(missing.GetPoint(i), 3, 4);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, DrawsThePictureInsideItsOutline)
{
  Surface s(10);
  auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
  // World box (2, 16) - (12, 6): device x 20..120, y 40..140.
  PlaceBox(*p, 2, 16, 12, 6);
  p->Draw(s.Engine, false);
  EXPECT_EQ(s.At(40, 90), clRed);
  EXPECT_EQ(s.At(100, 90), clBlue);
  // The outline in the black pen, nothing outside.
  EXPECT_EQ(s.At(70, 40), clBlack);
  EXPECT_EQ(s.At(70, 150), clWhite);
  EXPECT_EQ(s.At(10, 90), clWhite);
  EXPECT_EQ(p->Modified, 0);
}

TEST_F(BMPObjectTest, GrayedPictureDrawsSilverDiagonalsInstead)
{
  Surface s(10);
  auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
  PlaceBox(*p, 2, 16, 12, 6);
  p->Draw(s.Engine, true);
  EXPECT_EQ(s.At(70, 90), clSilver);
  EXPECT_EQ(s.At(40, 70), clWhite);
}

TEST_F(BMPObjectTest, TransparentPictureShowsWhatLiesBelowItsKeyColour)
{
  Surface s(10);
  s.Image.fill(QColor(0, 255, 0));
  QImage img(2, 2, QImage::Format_RGB888);
  img.fill(Qt::white);  // bottom-left white: the key
  img.setPixel(1, 0, qRgb(255, 0, 0));
  auto p = TBMPObject::CreateFromBitmap(img, 0, 0, nullptr, 1, nullptr);
  PlaceBox(*p, 2, 16, 12, 6);
  p->SetTransparent(true);
  p->Draw(s.Engine, false);
  EXPECT_EQ(s.At(40, 120), clLime);
  EXPECT_EQ(s.At(100, 60), clRed);
}

TEST_F(BMPObjectTest, ZoomChangeRebuildsTheTurnedCopy)
{
  Surface s(5);
  QImage img(20, 10, QImage::Format_RGB888);
  img.fill(Qt::red);
  auto p = TBMPObject::CreateFromBitmap(img, 0, 0, nullptr, 1, nullptr);
  PlaceBox(*p, 10, 20, 20, 15);
  p->Rotate(DoublePoint(15, 17.5), std::numbers::pi / 6);
  p->Draw(s.Engine, false);
  EXPECT_EQ(p->Modified, 0);
  const QSize first = p->WorkBitmap->size();
  ASSERT_FALSE(first.isEmpty());
  // Same zoom: nothing to redo.
  p->Draw(s.Engine, false);
  EXPECT_EQ(p->WorkBitmap->size(), first);
  s.SetScale(8);
  p->Draw(s.Engine, false);
  EXPECT_EQ(p->PixelScale, 8);
  EXPECT_NE(p->WorkBitmap->size(), first);
}

// ---------------------------------------------------------------------------
// Flips and mirrors
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, FlippingTwiceRestoresThePixelsAndTheFlag)
{
  auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
  const QImage original = *p->Picture;
  p->FlipHorizontal();
  EXPECT_EQ(p->FlippedHorizontal, 1);
  EXPECT_EQ(p->Picture->pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  p->FlipHorizontal();
  EXPECT_EQ(p->FlippedHorizontal, 0);
  EXPECT_EQ(*p->Picture, original);
  QImage tall(1, 2, QImage::Format_RGB888);
  tall.setPixel(0, 0, qRgb(255, 0, 0));
  tall.setPixel(0, 1, qRgb(0, 0, 255));
  *p->Picture = tall;
  p->FlipVertical();
  EXPECT_EQ(p->FlippedVertical, 1);
  EXPECT_EQ(p->Picture->pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  p->FlipVertical();
  EXPECT_EQ(*p->Picture, tall);
}

TEST_F(BMPObjectTest, MirrorFlipsByTheAngleOfTheMirrorLine)
{
  struct Case {
    TDoublePoint A, B;
    bool Vertical;
  } cases[] = {
      {DoublePoint(0, 0), DoublePoint(10, 0), true},
      {DoublePoint(0, 0), DoublePoint(10, 10), true},  // exactly 45 degrees
      {DoublePoint(0, 0), DoublePoint(0, 10), false},
      {DoublePoint(0, 0), DoublePoint(-5, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.B.X);
    auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
    PlaceBox(*p, 1, 4, 3, 2);
    p->Mirror(c.A, c.B);
    EXPECT_EQ(p->FlippedVertical, c.Vertical ? 1 : 0);
    EXPECT_EQ(p->FlippedHorizontal, c.Vertical ? 0 : 1);
  }
  // A vertical mirror line: the corners are exchanged so that corner 1 stays top-left.
  auto p = TBMPObject::CreateFromBitmap(TwoPixels(), 0, 0, nullptr, 1, nullptr);
  PlaceBox(*p, 1, 4, 3, 2);
  p->Mirror(DoublePoint(0, 0), DoublePoint(0, 10));
  ExpectPoint(p->GetPoint(1), -3, 4);
  ExpectPoint(p->GetPoint(2), -1, 4);
  ExpectPoint(p->GetPoint(3), -1, 2);
  ExpectPoint(p->GetPoint(4), -3, 2);
  EXPECT_EQ(p->Picture->pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

// ---------------------------------------------------------------------------
// Clip figure
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, ClipModeDecidesWhatMovesTurnsAndScales)
{
  struct Case {
    uint8_t Mode;
    bool PictureMoves, ClipMoves;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
    TEditTestBox* box = Clip(p, 2, 8, 6, 3);
    p->ClipMode = c.Mode;
    p->Move(5, 1);
    ExpectPoint(p->GetPoint(1), c.PictureMoves ? 5 : 0, c.PictureMoves ? 11 : 10);
    ExpectPoint(box->GetPoint(1), c.ClipMoves ? 7 : 2, c.ClipMoves ? 9 : 8);
    p->Scale(DoublePoint(0, 0), 2, 1);
    ExpectPoint(box->GetPoint(3), c.ClipMoves ? 22 : 6, c.ClipMoves ? 4 : 3);
    p->Modified = 0;
    p->Rotate(DoublePoint(0, 0), std::numbers::pi);
    EXPECT_EQ(p->Modified, 1);
    ExpectPoint(box->GetPoint(3), c.ClipMoves ? -22 : 6, c.ClipMoves ? -4 : 3, 1e-6);
  }
}

TEST_F(BMPObjectTest, ClipModesTakeBoundsAndHitTestFromTheClipFigure)
{
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  Clip(p, 20, 30, 26, 23);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  p->GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 26);
  EXPECT_EQ(minY, 23);
  p->ClipMode = 0;
  p->GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(maxX, 10);
  EXPECT_EQ(minY, 0);
}

TEST_F(BMPObjectTest, SelectingThePictureSelectsItsClipFigure)
{
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  TEditTestBox* box = Clip(p, 2, 8, 6, 3);
  p->Select();
  EXPECT_EQ(box->Selected(), 1);
  // Clip mode 2: eight red grips on the clip figure's bounding box.
  ASSERT_EQ(p->Handles.size(), 8u);
  EXPECT_EQ(p->Handles[0]->Color, clRed);
  EXPECT_EQ(p->Handles[0]->Kind, gkBox);
  EXPECT_EQ(p->Handles[0]->X, 2);
  EXPECT_EQ(p->Handles[0]->Y, 8);
  EXPECT_EQ(p->Handles[7]->Index, 8);
  EXPECT_EQ(p->Handles[7]->X, 2);
  EXPECT_EQ(p->Handles[7]->Y, 5.5);
  p->Deselect();
  EXPECT_EQ(box->Selected(), 0);
}

TEST_F(BMPObjectTest, CloneCopiesPixelsAndTheClipFigure)
{
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  Clip(p, 2, 8, 6, 3);
  p->Transparent = 1;
  p->FlippedVertical = 1;
  auto copy = p->Clone();
  auto* c = dynamic_cast<TBMPObject*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->Name, p->Name);
  EXPECT_EQ(*c->Picture, *p->Picture);
  EXPECT_NE(c->Picture.get(), p->Picture.get());
  ASSERT_NE(c->ClipFigure, nullptr);
  EXPECT_NE(c->ClipFigure.get(), p->ClipFigure.get());
  ExpectPoint(c->ClipFigure->GetPoint(3), 6, 3);
  EXPECT_EQ(c->Transparent, 1);
  EXPECT_EQ(c->FlippedVertical, 1);
  ExpectPoint(c->GetPoint(3), 10, 0);
}

// ---------------------------------------------------------------------------
// Grips and their drags
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, GripsAroundTheBoxOrOnTheShearedCorners)
{
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  p->Select();
  ASSERT_EQ(p->Handles.size(), 8u);
  EXPECT_EQ(p->Handles[0]->Color, clBlue);
  EXPECT_EQ(p->Handles[4]->Index, 5);
  EXPECT_EQ(p->Handles[4]->X, 10);
  EXPECT_EQ(p->Handles[4]->Y, 0);
  p->Skew();
  p->RebuildHandles();
  ASSERT_EQ(p->Handles.size(), 4u);
  EXPECT_EQ(p->Handles[1]->Kind, gkVertex);
  EXPECT_EQ(p->Handles[1]->Index, 2);
  EXPECT_EQ(p->Handles[1]->Shape, 1);
}

TEST_F(BMPObjectTest, DraggingGripsReshapesTheBox)
{
  TToolDriver driver(Drawing);
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  p->Select();
  // Corner 3 (grip 5) to (14, -2): corners 2 and 4 follow on one axis each.
  driver.DragGrip(p->Handles[4], 14, -2);
  ExpectPoint(p->GetPoint(1), 0, 10);
  ExpectPoint(p->GetPoint(2), 14, 10);
  ExpectPoint(p->GetPoint(3), 14, -2);
  ExpectPoint(p->GetPoint(4), 0, -2);
  EXPECT_EQ(p->Modified, 1);
  // The middle of the top edge (grip 2) moves the top only.
  p->RebuildHandles();
  driver.DragGrip(p->Handles[1], 3, 12);
  ExpectPoint(p->GetPoint(1), 0, 12);
  ExpectPoint(p->GetPoint(2), 14, 12);
  ExpectPoint(p->GetPoint(3), 14, -2);
  // A sheared picture moves each corner alone.
  p->Skew();
  p->RebuildHandles();
  driver.DragGrip(p->Handles[1], 20, 15);
  ExpectPoint(p->GetPoint(1), 0, 12);
  ExpectPoint(p->GetPoint(2), 20, 15);
  ExpectPoint(p->GetPoint(3), 14, -2);
}

TEST_F(BMPObjectTest, DraggingAGripInClipModesScalesAboutTheOppositeSide)
{
  TToolDriver driver(Drawing);
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  TEditTestBox* box = Clip(p, 2, 8, 6, 4);
  p->Select();
  // Grip 4 (the right side of the clip box, x 6) to x 10: dx 4 over the
  // width 4 gives sx = 2 about the left side x 2; both figures scale.
  driver.DragGrip(p->Handles[3], 10, 6);
  ExpectPoint(box->GetPoint(1), 2, 8);
  ExpectPoint(box->GetPoint(3), 10, 4);
  ExpectPoint(p->GetPoint(1), -2, 10);
  ExpectPoint(p->GetPoint(3), 18, 0);
  // Clip mode 1: grip 6 (bottom, y 4) down to 2: dy 2 over the height 4,
  // sy = 1.5 about the top y 8; only the clip figure.
  p->ClipMode = 1;
  p->RebuildHandles();
  driver.DragGrip(p->Handles[5], 6, 2);
  ExpectPoint(box->GetPoint(1), 2, 8);
  ExpectPoint(box->GetPoint(3), 10, 2);
  ExpectPoint(p->GetPoint(3), 18, 0);
}

// ---------------------------------------------------------------------------
// Tool and context menu
// ---------------------------------------------------------------------------

TEST_F(BMPObjectTest, ToolAsksForAFileAndPlacesThePictureAtTheClick)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  QImage img(18, 36, QImage::Format_RGB32);
  img.fill(Qt::green);
  const QString path = TestEnv::Root() + QStringLiteral("/tool.png");
  ASSERT_TRUE(img.save(path, "PNG"));
  Drawing.DefaultPictureFolder = TestEnv::Root();
  ui.QueueFileName(path);

  TToolDriver driver(Drawing);
  ASSERT_TRUE(driver.SetTool(QStringLiteral("TBMPObject")));
  TFigure* f = driver.Click(5, 7);
  auto* p = dynamic_cast<TBMPObject*>(f);
  ASSERT_NE(p, nullptr);
  ExpectPoint(p->GetPoint(1), 5, 7);
  EXPECT_EQ(p->KeepRatio, 1);
  EXPECT_EQ(p->FileName, QStringLiteral("tool.png"));
  EXPECT_EQ(p->Picture->size(), QSize(18, 36));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckOpenFile);
  EXPECT_EQ(ui.Calls()[0].InitialValue, TestEnv::Root());

  // Cancelled: no figure.
  const int32_t before = Drawing.FigureCount();
  EXPECT_EQ(driver.Click(1, 1), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), before);
}

TEST_F(BMPObjectTest, ToolTurnsAMetafileIntoAMetafileFigureAndRefusesABrokenOne)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  auto write = [](const QString& Name, const QByteArray& Data) {
    const QString path = TestEnv::Root() + QStringLiteral("/") + Name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
    return path;
  };
  const QByteArray emf = SampleEmf();
  ui.QueueFileName(write(QStringLiteral("plan.EMF"), emf));
  ui.QueueFileName(write(QStringLiteral("cut.emf"), emf.left(emf.size() / 2)));

  TToolDriver driver(Drawing);
  ASSERT_TRUE(driver.SetTool(QStringLiteral("TBMPObject")));
  auto* m = dynamic_cast<TWMFObject*>(driver.Click(3, 4));
  ASSERT_NE(m, nullptr);
  ExpectPoint(m->GetPoint(1), 3, 4);
  EXPECT_EQ(m->KeepRatio, 1);

  // A cut metafile: a message and no figure.
  const int32_t before = Drawing.FigureCount();
  EXPECT_EQ(driver.Click(1, 1), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), before);
  EXPECT_EQ(ui.Calls().back().Kind, TScriptedUi::ckMessageBox);
}

TEST_F(BMPObjectTest, ContextMenuItemsByClipFigure)
{
  TBMPObject* p = AddPicture(TwoPixels(), 0, 10, 10, 0);
  QMenu menu;
  int32_t tag = 100;
  p->BuildContextMenu(&menu, tag);
  EXPECT_EQ(tag, 104);
  ASSERT_EQ(menu.actions().size(), 4);
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Transparent"));
  EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("Skew Bitmap"));
  p->RunContextMenuItem(100);
  EXPECT_EQ(p->Transparent, 1);
  p->RunContextMenuItem(103);
  EXPECT_EQ(p->Skewed, 1);

  Clip(p, 2, 8, 6, 3);
  QMenu withClip;
  tag = 10;
  p->BuildContextMenu(&withClip, tag);
  EXPECT_EQ(tag, 17);
  // Clip mode 2: only the three selection items, "Select Group" checked.
  ASSERT_EQ(withClip.actions().size(), 3);
  EXPECT_EQ(withClip.actions()[2]->text(), QStringLiteral("Select Group"));
  EXPECT_TRUE(withClip.actions()[2]->isChecked());
  p->RunContextMenuItem(14);
  EXPECT_EQ(p->ClipMode, 0);
  QMenu pictureMode;
  tag = 10;
  p->BuildContextMenu(&pictureMode, tag);
  // The four picture items, a separator, the three selection items.
  ASSERT_EQ(pictureMode.actions().size(), 8);
  EXPECT_TRUE(pictureMode.actions()[4]->isSeparator());
  EXPECT_TRUE(pictureMode.actions()[5]->isChecked());
}
