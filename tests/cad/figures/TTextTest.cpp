// The text figure: its record (Turkish text in cp1254, legacy items), the
// box measured at creation and rebuilt from the rendered size, drawing on a
// real image in both vertical directions, the outlined text's captured
// outline and its print replay, hit test, transforms, grips and their drags,
// the click-and-type tool, the edit dialog, properties and popup items.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <cmath>
#include <cstring>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TLayer.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TText.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/Cp1254.h"
#include "platform/RecordingCanvas.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "ToolDriver.h"

namespace {

constexpr double kPi = std::numbers::pi;

/// The base part of the record of a text without a drawing whose four
/// corners all stand on (X, Y) and whose ShapeAngle is Angle.
Bytes TextBaseRecord(const char* Name, double X, double Y, double Angle, TColor PenColor, int32_t ObjectId)
{
  Bytes r;
  r.Z("TText").Z(Name);
  // KeepRatio 0, row style -1 (low byte), no dimension lines, hatch, gradient, texture 0.
  r.U8(90, 0).U8(91, 0xFF).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, 0).D(221, Angle).D(222, 0).D(223, 2.0);
  // 4 points; pen width and style -1 (a text has none of its own).
  r.I32(24, 4).I32(26, -1).I32(27, PenColor).I32(28, -1).I32(29, ObjectId);
  r.I32(30, 0).I32(31, 0).I32(33, 2);
  // Points: 4 x (x, y) doubles = 64 bytes.
  r.B.append(char(152));
  r.Raw32(64);
  for (int i = 0; i < 4; ++i)
    r.RawD(X).RawD(Y);
  // Two more items follow in the same form as the points: a length of 4, then four zero bytes.
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  // The class items that tests append after this text reuse numbers such as 90, 180 and 221. A
  // number therefore has its meaning from the part of the record it stands in, and this item has
  // to stay last in the base part.
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

/// A white image whose canvas the drawing's engine is bound to: a world unit
/// is Scale pixels, the origin lies at (OX, OY) from the top left, or from
/// the bottom left when YUp.
struct TextBench {
  // Declared before Canvas so that it outlives it: the painter canvas draws on this image until it
  // is destroyed.
  QImage Image{400, 300, QImage::Format_RGB32};
  std::unique_ptr<TCanvas> Canvas;
  double Scale = 2;
  double OX = 20, OY = 20;
  bool YUp = false;

  // A canvas passed in replaces the painter on Image. The image then stays white and serves just
  // for its height in the y conversion.
  explicit TextBench(bool AYUp = false, std::unique_ptr<TCanvas> ACanvas = nullptr) : YUp(AYUp)
  {
    Image.fill(Qt::white);
    Canvas = ACanvas ? std::move(ACanvas) : std::make_unique<TPainterCanvas>(&Image);
  }
  // The converters capture this, so the bench must stay alive and in place for as long as the
  // engine may convert or draw. Bind has to be called again after the canvas is replaced, because
  // the engine is given the raw pointer.
  void Bind(TVRDrawEngine& Engine, bool Printing = false)
  {
    const double h = Image.height();
    // Device to world comes first and world to device second, for lengths and then for points.
    // With the default scale and origin the world point (10, 20) lands on pixel (40, 60), or on
    // (40, 240) when YUp: 300 - 20 - 40.
    Engine.Bind(
        Canvas.get(), Printing, nullptr, [this](double& L) { L /= Scale; }, [this](double& L) { L *= Scale; },
        [this, h](double& X, double& Y, double&) {
          X = (X - OX) / Scale;
          Y = YUp ? (h - OY - Y) / Scale : (Y - OY) / Scale;
        },
        [this, h](double& X, double& Y, double&) {
          X = OX + X * Scale;
          Y = YUp ? h - OY - Y * Scale : OY + Y * Scale;
        },
        false);
  }
  /// Device point of a world point.
  QPointF Device(const TDoublePoint& P) const
  {
    // This repeats the world to device conversion given to the engine in Bind. The two must change
    // together, or CountInk would look for the ink in the wrong place.
    const double h = Image.height();
    return QPointF(OX + P.X * Scale, YUp ? h - OY - P.Y * Scale : OY + P.Y * Scale);
  }
  /// Ends painting so the image can be read.
  void Flush() { Canvas.reset(); }
};

/// Non-white pixels of the image inside and outside the device box of the
/// text's corners widened by Margin pixels.
struct PixelCount {
  int Inside = 0;
  int Outside = 0;
};
PixelCount CountInk(const TextBench& Bench, TText& Text, double Margin)
{
  // The limits start far beyond any pixel, so the first corner replaces all four of them.
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  // The box is the upright rectangle around the four corners. It fits a text turned by quarter
  // turns exactly, while a text at another angle would get a looser box.
  for (int i = 1; i <= 4; ++i) {
    const QPointF d = Bench.Device(Text.GetPoint(i));
    minX = std::min(minX, d.x());
    maxX = std::max(maxX, d.x());
    minY = std::min(minY, d.y());
    maxY = std::max(maxY, d.y());
  }
  PixelCount n;
  for (int y = 0; y < Bench.Image.height(); ++y)
    for (int x = 0; x < Bench.Image.width(); ++x) {
      // Anything that is not pure white counts as ink, including the faint pixels at smoothed
      // glyph edges. The margin leaves room for those.
      if (Bench.Image.pixel(x, y) == qRgb(255, 255, 255))
        continue;
      const bool in = x >= minX - Margin && x <= maxX + Margin && y >= minY - Margin && y <= maxY + Margin;
      (in ? n.Inside : n.Outside)++;
    }
  return n;
}

class TextTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterFigureClass(TText::StaticClass()); }

  /// A text of the drawing, on its base layer.
  TText* AddText(const QString& S, double X, double Y, double Height)
  {
    // The 0 after the height is the character width and stands for the font's natural width. As
    // the text is given a drawing, its box is measured during construction, so tests that check
    // sizes bind a bench first.
    auto t = std::make_unique<TText>(S, X, Y, Height, 0, QStringLiteral("Arial"), 162, clBlack,
                                     Drawing.GetLayer(0), 1, &Drawing);
    return static_cast<TText*>(Drawing.AddFigure(std::move(t)));
  }
  /// Sets the four corners of an unturned box W x H (world) at (X, Y), the
  /// top-left corner on a screen whose y grows downward.
  static void SetBox(TText& T, double X, double Y, double W, double H)
  {
    T.SetPoint(1, DoublePoint(X, Y));
    T.SetPoint(2, DoublePoint(X + W, Y));
    T.SetPoint(3, DoublePoint(X + W, Y + H));
    T.SetPoint(4, DoublePoint(X, Y + H));
    // The base points are put on the corners as well, the state UpdateBox leaves behind, so a test
    // starts from a consistent box with sizes that do not depend on the fonts.
    for (int i = 1; i <= 4; ++i)
      T.SetBasePoint(i, T.GetPoint(i));
  }

  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

TEST_F(TextTest, RecordIsTheBaseRecordThenTheTextItemsWithTurkishTextInCp1254)
{
  // "Şişe ığdır" and the face "Tahoma"; bold, underline, outlined; brush
  // style 0 (solid) and colour 0xC0C0C0.
  TText text(QStringLiteral("Şişe ığdır"), 5, -3, 4.5, 2.25, QStringLiteral("Tahoma"), 162, 0x0000FF, nullptr, 1,
             nullptr);
  text.Name = QStringLiteral("Text7");
  text.ObjectId = 4242;
  // The angle is stored twice, as item 221 of the base part and as item 224 among the text's own
  // items. The height, spacing, width and angle all differ, so two items written in each other's
  // place would change the bytes.
  text.ShapeAngle = 0.5;
  text.CharSpacing = 0.75;
  text.Font.Style = fsBold | fsUnderline;
  text.Outlined = 1;
  text.BrushStyle = bsSolid;
  text.BrushColor = 0xC0C0C0;

  Bytes want = TextBaseRecord("Text7", 5, -3, 0.5, 0x0000FF, 4242);
  // Ş DE, i 69, ş FE, e 65, blank 20, ı FD, ğ F0, d 64, ı FD, r 72.
  want.S(180, QByteArray("\xDE\x69\xFE\x65\x20\xFD\xF0\x64\xFD\x72"));
  want.S(181, "Tahoma");
  // Item 21 holds the pen colour and 22 the brush colour. The doubles that follow are height,
  // spacing, character width and angle.
  want.I32(21, 0x0000FF).I32(22, 0xC0C0C0);
  want.D(221, 4.5).D(222, 0.75).D(223, 2.25).D(224, 0.5);
  // Bold is 90, underline 93 and outlined 94, written as they are set. Italic and strikeout, 91
  // and 92, are not set and leave no item. The brush style, 95, is there even when it is 0.
  want.U8(90, 1).U8(93, 1).U8(94, 1).U8(95, 0);
  // Comparing hex strings lets a failure show the differing bytes as readable text.
  EXPECT_EQ(RecordOf(text).toHex(), want.B.toHex());

  // The reader gets the hand-built bytes, not the writer's output, so a mistake shared by writer
  // and reader cannot cancel itself out.
  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TText*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Text, QStringLiteral("Şişe ığdır"));
  EXPECT_EQ(read->Font.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(read->Font.Style, fsBold | fsUnderline);
  // The charset is not stored: a loaded text has the font's default.
  EXPECT_EQ(read->Font.Charset, TFont{}.Charset);
  EXPECT_EQ(read->PenColor, 0x0000FF);
  EXPECT_EQ(read->BrushColor, 0xC0C0C0);
  EXPECT_EQ(read->BrushStyle, bsSolid);
  EXPECT_EQ(read->TextHeight, 4.5);
  EXPECT_EQ(read->CharSpacing, 0.75);
  EXPECT_EQ(read->CharWidth, 2.25);
  EXPECT_EQ(read->ShapeAngle, 0.5);
  EXPECT_EQ(read->Outlined, 1);
  EXPECT_EQ(read->PointCount, 4);
  // Written again it gives the same bytes.
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

TEST_F(TextTest, RecordReadingCases)
{
  // Items is what the record holds after its base part; the remaining fields are what the text
  // must have once it is read.
  struct Case {
    const char* Name;
    Bytes Items;  // class items after the base record
    double Height, CharWidth;
    TFontStyles Style;
    uint8_t Outlined;
    int32_t BrushStyle;
  };
  // A value without an item ends up as 0, as the height does in the flags case. There 90 with 2
  // and 94 with 7 count as not set, while 95 is taken as a number and gives style 3.
  const Case cases[] = {
      // No tags 90 to 94: a regular, not outlined text; the brush style item is always there.
      {"plain", Bytes().S(180, "a").D(221, 3).U8(95, 1), 3, 0, 0, 0, bsClear},
      // Legacy 20: the height times 10 as an integer.
      {"legacy height", Bytes().I32(20, 45).U8(95, 1), 4.5, 0, 0, 0, bsClear},
      // Legacy 220 >= 0: a ratio of the height read before it (4.5 x 0.5).
      {"legacy ratio", Bytes().I32(20, 45).D(220, 0.5).U8(95, 1), 4.5, 2.25, 0, 0, bsClear},
      // Legacy 220 < 0: its magnitude is the width.
      {"legacy negative width", Bytes().D(221, 4).D(220, -1.5).U8(95, 1), 4, 1.5, 0, 0, bsClear},
      // Flags are true only when exactly 1; italic and strikeout set.
      {"flags", Bytes().U8(90, 2).U8(91, 1).U8(92, 1).U8(94, 7).U8(95, 3), 0, 0, fsItalic | fsStrikeOut, 0, 3},
      // 255 is the low byte of "no brush style of its own".
      {"no brush style", Bytes().U8(95, 0xFF), 0, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes rec = TextBaseRecord("Text1", 0, 0, 0, 0, 1);
    rec.B.append(c.Items.B);
    auto back = ReadRecord(rec.B);
    auto* t = dynamic_cast<TText*>(back.get());
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->TextHeight, c.Height);
    EXPECT_DOUBLE_EQ(t->CharWidth, c.CharWidth);
    EXPECT_EQ(t->Font.Style, c.Style);
    EXPECT_EQ(t->Outlined, c.Outlined);
    EXPECT_EQ(t->BrushStyle, c.BrushStyle);
  }
}

TEST_F(TextTest, ARecordReadIntoAnExistingTextGivesItBackExactly)
{
  // Undo reads a stored record into the figure in place: style and outline,
  // written only when set, must not survive from before.
  TText plain(QStringLiteral("Baca"), 1, 2, 3, 0, QStringLiteral("Arial"), 162, 0, nullptr, 1, nullptr);
  // This record holds neither style nor outline items, so the reader has to clear both fields
  // without being told to by an item.
  const QByteArray bytes = RecordOf(plain);
  TText changed(QStringLiteral("x"), 0, 0, 5, 0, QStringLiteral("Tahoma"), 162, 0, nullptr, 1, nullptr);
  changed.Font.Style = fsBold | fsItalic;
  changed.Outlined = 1;
  // The class name stands first in the record and must be read off before LoadFromStream continues
  // from there.
  TMemoryStream s(bytes);
  QString className;
  ASSERT_TRUE(ReadStringZ(s, className));
  changed.LoadFromStream(s);
  EXPECT_EQ(changed.Font.Style, 0);
  EXPECT_EQ(changed.Outlined, 0);
  // Comparing the complete record also shows that the text, the face, the height and the corners
  // of the old figure were replaced.
  EXPECT_EQ(RecordOf(changed).toHex(), bytes.toHex());
}

TEST_F(TextTest, EveryCutOfARecordReadsOrFailsCleanly)
{
  TText text(QStringLiteral("Çığ"), 1, 2, 3, 0, QStringLiteral("Arial"), 162, 0, nullptr, 1, nullptr);
  text.Font.Style = fsItalic;
  const QByteArray full = RecordOf(text);
  // Runs through the proper beginnings of the record, from no bytes to one byte short of the
  // whole.
  for (qsizetype n = 0; n < full.size(); ++n) {
    TMemoryStream s(full.left(n));
    // A cut may either load or throw EStreamError; which of the two happens is not checked. An
    // exception of another type would escape the catch and fail the test.
    try {
      (void)TFigure::CreateFromStream(s, nullptr, nullptr, 1);
    } catch (const EStreamError&) {
    }
  }
}

TEST_F(TextTest, ATextIsStoredUpToANulSoTheRecordStaysReadable)
{
  // The text is "ab", a NUL and "cd". A NUL ends a stored string, so "cd" is left out and the
  // items after the text can still be found.
  TText text(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), 0, 0, 3, 0, QStringLiteral("Arial"), 0, 0,
             nullptr, 1, nullptr);
  auto back = ReadRecord(RecordOf(text));
  auto* t = dynamic_cast<TText*>(back.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Text, QStringLiteral("ab"));
  // No brush style was set, so the field is -1. It is stored as its low byte, 255, and has to come
  // back as -1, not as 255.
  EXPECT_EQ(t->BrushStyle, -1);
}

// ---------------------------------------------------------------------------
// Construction and the box
// ---------------------------------------------------------------------------

TEST_F(TextTest, WithoutADrawingAllFourCornersStandOnTheReferencePoint)
{
  // There is no drawing and so no engine to measure with: the box has no size, and the corners
  // stay together until it can be built.
  TText text(QStringLiteral("Kat planı"), 7, 9, 5, 0, QStringLiteral("Arial"), 162, clRed, nullptr, 1, nullptr);
  for (int i = 1; i <= 4; ++i) {
    ExpectPoint(text.GetPoint(i), 7, 9);
    ExpectPoint(text.GetBasePoint(i), 7, 9);
  }
  EXPECT_EQ(text.PointCount, 4);
  EXPECT_EQ(text.PenColor, clRed);
  EXPECT_EQ(text.Font.Color, clRed);
  EXPECT_EQ(text.Font.Charset, 162);
  // A new text is marked as modified, which tells the next drawing to build its box from the
  // rendered size.
  EXPECT_EQ(text.Modified, 1);
  QString type;
  text.GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("Text"));
  EXPECT_TRUE(text.IsClosed());
  EXPECT_EQ(text.GetShapeKind(), 2);
}

TEST_F(TextTest, WithADrawingTheBoxIsMeasuredAtOnce)
{
  TextBench bench;
  // The engine has to be bound before AddText, because the constructor measures the text through
  // it.
  bench.Bind(*Drawing.GetDrawEngine());
  TText* text = AddText(QStringLiteral("Ağaç"), 10, 20, 8);
  double w = 0, h = 0;
  // The expected size comes from the engine itself, because the glyph widths depend on the fonts
  // of the machine running the test.
  Drawing.GetDrawEngine()->MeasureText(w, h, QStringLiteral("Ağaç"), text->Font, 8, 0, 0);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  // Y grows downward (vzTop): the box hangs below corner 1.
  ExpectPoint(text->GetPoint(1), 10, 20);
  ExpectPoint(text->GetPoint(2), 10 + w, 20);
  ExpectPoint(text->GetPoint(3), 10 + w, 20 + h);
  ExpectPoint(text->GetPoint(4), 10, 20 + h);
  ExpectPoint(text->GetBasePoint(3), 10 + w, 20 + h);
}

TEST_F(TextTest, UpdateBoxLaysTheCornersOutByTheZeroCornersAndTheAngle)
{
  // The engine reported 40 x 16 pixels; at 2 pixels per unit that is 20 x 8.
  struct Case {
    const char* Name;
    TVertZero V;
    THorzZero H;
    double Angle;
    TDoublePoint C2, C3, C4;  // offsets from corner 1
  };
  // The sizes are 40 / 2 = 20 and 16 / 2 = 8. With the zero at the top the box goes toward larger
  // Y, with it at the bottom toward smaller Y, and with it at the right toward smaller X. In the
  // turned case (20, -8) becomes (8, 20) and (0, -8) becomes (8, 0).
  const Case cases[] = {
      {"top left", vzTop, vzLeft, 0, {20, 0, 0}, {20, 8, 0}, {0, 8, 0}},
      {"bottom left", vzBottom, vzLeft, 0, {20, 0, 0}, {20, -8, 0}, {0, -8, 0}},
      {"top right", vzTop, vzRight, 0, {-20, 0, 0}, {-20, 8, 0}, {0, 8, 0}},
      // Turned by 90 degrees: (x, y) becomes (-y, x).
      {"bottom left turned", vzBottom, vzLeft, kPi / 2, {0, 20, 0}, {8, 20, 0}, {8, 0, 0}},
  };
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TText* t = AddText(QStringLiteral("abc"), 3, 4, 8);
    t->VertZero = c.V;
    t->HorzZero = c.H;
    t->ShapeAngle = c.Angle;
    // The rendered size is put in by hand, in pixels, so the result rests on the bench's scale and
    // not on a font.
    t->TextWidth = 40;
    t->TextBoxHeight = 16;
    // A rotation centre is set here to show that rebuilding the box discards it: afterwards it is
    // (-1000, -1000).
    t->SetRotationCenter(DoublePoint(1, 1));
    t->UpdateBox();
    ExpectPoint(t->GetPoint(1), 3, 4);
    ExpectPoint(t->GetPoint(2), 3 + c.C2.X, 4 + c.C2.Y, 1e-9);
    ExpectPoint(t->GetPoint(3), 3 + c.C3.X, 4 + c.C3.Y, 1e-9);
    ExpectPoint(t->GetPoint(4), 3 + c.C4.X, 4 + c.C4.Y, 1e-9);
    for (int i = 1; i <= 4; ++i)
      ExpectPoint(t->GetBasePoint(i), t->GetPoint(i).X, t->GetPoint(i).Y);
    ExpectPoint(t->RotationCenter(), -1000, -1000);
  }
}

TEST_F(TextTest, ATextTooSmallToDrawKeepsModifiedAndAnEstimatedBox)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  // Height 1.5 is 3 pixels: below the 4 pixels the engine draws.
  TText* t = AddText(QStringLiteral("abcd"), 0, 0, 1.5);
  t->Draw(*Drawing.GetDrawEngine(), false);
  // Nothing was rendered, so there is no real size yet. The mark stays, and a later drawing at a
  // larger size can still build the proper box, after which it is cleared as in the next test.
  EXPECT_EQ(t->Modified, 1);
  // 4 characters x 1.5 x 0.8 = 4.8 wide, one height (1.5) high.
  ExpectPoint(t->GetPoint(2), 4.8, 0);
  ExpectPoint(t->GetPoint(3), 4.8, 1.5);
  ExpectPoint(t->GetPoint(4), 0, 1.5);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

TEST_F(TextTest, DrawingAfterAChangeRebuildsTheBoxFromTheRenderedSize)
{
  TextBench bench;
  TVRDrawEngine& engine = *Drawing.GetDrawEngine();
  bench.Bind(engine);
  // The text starts as a single letter, so its first box is far too narrow for the words set next.
  // The box can pass the checks below only if Draw rebuilds it.
  TText* t = AddText(QStringLiteral("a"), 10, 20, 8);
  // Property 6 is the text. Setting it marks the figure as modified, and the drawing that follows
  // acts on that mark.
  ASSERT_TRUE(t->SetPropertyValue(6, QStringLiteral("Boru çapı"), false, 0, 0));
  EXPECT_EQ(t->Modified, 1);
  t->Draw(engine, false);
  EXPECT_EQ(t->Modified, 0);
  double w = 0, h = 0;
  engine.MeasureText(w, h, QStringLiteral("Boru çapı"), t->Font, 8, 0, 0);
  // The last rendering (the one that made the glyph region) left its pixels.
  EXPECT_NEAR(t->TextWidth, w * bench.Scale, 1e-9);
  EXPECT_NEAR(t->TextBoxHeight, h * bench.Scale, 1e-9);
  ExpectPoint(t->GetPoint(2), 10 + w, 20);
  ExpectPoint(t->GetPoint(3), 10 + w, 20 + h);
  EXPECT_TRUE(t->Region.has_value());
  // The canvas is destroyed first so that painting has ended before the pixels are counted.
  bench.Flush();
  const PixelCount ink = CountInk(bench, *t, 2);
  EXPECT_GT(ink.Inside, 30);
  EXPECT_EQ(ink.Outside, 0);
}

TEST_F(TextTest, TurnedTextLiesInItsBoxWhicheverWayTheDeviceYRuns)
{
  struct Case {
    const char* Name;
    bool YUp;
    double Angle;
  };
  const Case cases[] = {
      {"y down, unturned", false, 0},
      {"y down, quarter turn", false, kPi / 2},
      {"y up, unturned", true, 0},
      {"y up, quarter turn", true, kPi / 2},
      {"y up, half turn", true, kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a drawing and a bench of its own, so no converter or canvas is carried over
    // from the case before.
    TVectrune drawing;
    TextBench bench(c.YUp);
    TVRDrawEngine& engine = *drawing.GetDrawEngine();
    bench.Bind(engine);
    // The reference point (80, 60) lies at pixel (180, 140), or (180, 160) when y runs up. That
    // leaves room on the 400 x 300 image for the text to run in any of the tested directions.
    auto t = std::make_unique<TText>(QStringLiteral("HHHHH"), 80, 60, 10, 0, QStringLiteral("Arial"), 162, clBlack,
                                     drawing.GetLayer(0), 1, &drawing);
    // The figure's vertical zero has to agree with the direction the bench converts y in.
    // Otherwise the box would be laid out on the other side of the base line from the glyphs.
    t->VertZero = c.YUp ? vzBottom : vzTop;
    t->ShapeAngle = c.Angle;
    // The first drawing measures, the box then follows the angle.
    t->Draw(engine, false);
    // The ink of the measuring pass is wiped so that just the second drawing is counted. Flush
    // destroyed the canvas, so a new one is made and the engine bound again before it draws.
    bench.Flush();
    bench.Image.fill(Qt::white);
    bench.Canvas = std::make_unique<TPainterCanvas>(&bench.Image);
    bench.Bind(engine);
    t->Draw(engine, false);
    bench.Flush();
    const PixelCount ink = CountInk(bench, *t, 3);
    EXPECT_GT(ink.Inside, 50);
    EXPECT_EQ(ink.Outside, 0);
  }
}

TEST_F(TextTest, ColourComesFromThePenTheLayerOrSilverWhenGrayed)
{
  struct Case {
    const char* Name;
    TColor Pen;
    bool Grayed;
    QRgb Want;  // the darkest colour the glyphs may reach
  };
  // A TColor keeps red in its low byte, so 0x0000FF is expected as qRgb(255, 0, 0). The grayed
  // case has the same pen colour, which shows that silver takes precedence over it.
  const Case cases[] = {
      {"own pen colour", 0x0000FF, false, qRgb(255, 0, 0)},
      {"grayed", 0x0000FF, true, qRgb(0xC0, 0xC0, 0xC0)},
      {"layer colour", clLayerColor, false, qRgb(0, 0x80, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TVectrune drawing;
    // The layer is green in all three cases, but the colour may show only where the pen asks for
    // the layer's colour.
    drawing.GetLayer(0)->PenColor = clGreen;
    TextBench bench;
    bench.Bind(*drawing.GetDrawEngine());
    // At 2 pixels a unit the letters are about 40 pixels high. Their strokes are wide enough to
    // hold fully covered pixels, which the exact colour comparison needs, as smoothed edges are
    // blended with white.
    auto t = std::make_unique<TText>(QStringLiteral("WWW"), 10, 10, 20, 0, QStringLiteral("Arial"), 162, c.Pen,
                                     drawing.GetLayer(0), 1, &drawing);
    t->Draw(*drawing.GetDrawEngine(), c.Grayed);
    bench.Flush();
    bool found = false;
    for (int y = 0; y < bench.Image.height(); ++y)
      for (int x = 0; x < bench.Image.width(); ++x)
        found |= bench.Image.pixel(x, y) == c.Want;
    EXPECT_TRUE(found);
  }
}

TEST_F(TextTest, TheToolTraceIsTheDashedBoxInXorAndErasesItself)
{
  TextBench bench;
  TVRDrawEngine engine;
  bench.Bind(engine);
  // A text with mode 0 and neither drawing nor layer is what the tool drags about. It is drawn as
  // its box and not as glyphs.
  TText trace(QString(), 0, 0, 1, 1, QString(), 0, 0, nullptr, 0, nullptr);
  SetBox(trace, 10, 10, 40, 20);
  // A deep copy, so later painting on the bench's image cannot change it.
  const QImage before = bench.Image.copy();
  trace.Draw(engine, false);
  bench.Flush();
  EXPECT_NE(bench.Image, before);
  // Flush ended the first painting so the image could be compared. The new canvas goes on the same
  // image without clearing it, because the second drawing must meet the first: combining a pixel
  // twice with the same value by xor gives the old pixel back.
  bench.Canvas = std::make_unique<TPainterCanvas>(&bench.Image);
  bench.Bind(engine);
  trace.Draw(engine, false);
  bench.Flush();
  EXPECT_EQ(bench.Image, before);
  EXPECT_FALSE(trace.Region.has_value());
}

// ---------------------------------------------------------------------------
// Outlined text
// ---------------------------------------------------------------------------

TEST_F(TextTest, OutlinedTextCapturesItsOutlineInWorldPointsOnTheScreen)
{
  TextBench bench;
  TVRDrawEngine& engine = *Drawing.GetDrawEngine();
  bench.Bind(engine);
  TText* t = AddText(QStringLiteral("Oğ"), 10, 20, 20);
  t->Draw(engine, false); // measure the box
  t->Outlined = 1;
  t->BrushStyle = bsSolid;
  t->BrushColor = clYellow;
  // With the region of the plain drawing freed, the check for a region further down can pass only
  // if the outlined drawing makes a new one.
  t->FreeRegion();
  t->Draw(engine, false);
  // The points and their kinds run in parallel, so both arrays must have as many entries as
  // OutlineCount says.
  ASSERT_GT(t->OutlineCount, 8);
  ASSERT_EQ(t->OutlinePoints.size(), size_t(t->OutlineCount));
  ASSERT_EQ(t->OutlineKinds.size(), size_t(t->OutlineCount));
  EXPECT_EQ(t->OutlineKinds[0], 6);
  int beziers = 0, closes = 0;
  // The low bit tells that a figure closes at this point and the other bits tell the kind. A 5 is
  // therefore counted twice, as a curve point, since 5 & ~1 is 4, and as a closing one.
  for (uint8_t k : t->OutlineKinds) {
    EXPECT_TRUE(k == 6 || k == 2 || k == 3 || k == 4 || k == 5) << int(k);
    beziers += (k & ~1) == 4;
    closes += (k & 1) != 0;
  }
  EXPECT_GT(beziers, 0); // "O" is made of curves
  EXPECT_GT(closes, 0);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  t->GetBounds(maxX, maxY, minX, minY);
  // The points must be in world units. Left in pixels they would begin around (40, 60), while the
  // box begins at (10, 20). The allowance of 1 unit is 2 pixels at this scale.
  for (const TDoublePoint& p : t->OutlinePoints) {
    EXPECT_GE(p.X, minX - 1);
    EXPECT_LE(p.X, maxX + 1);
    EXPECT_GE(p.Y, minY - 1);
    EXPECT_LE(p.Y, maxY + 1);
  }
  EXPECT_TRUE(t->Region.has_value());
  bench.Flush();
  // Filled in yellow inside the glyphs.
  bool yellow = false;
  for (int y = 0; y < bench.Image.height(); ++y)
    for (int x = 0; x < bench.Image.width(); ++x)
      yellow |= bench.Image.pixel(x, y) == qRgb(255, 255, 0);
  EXPECT_TRUE(yellow);
}

TEST_F(TextTest, PrintingReplaysTheCapturedOutlineOrRendersTheFontWhenNeverShown)
{
  TText* shown = AddText(QStringLiteral("O"), 10, 20, 20);
  shown->Outlined = 1;
  // This text is outlined too but is not drawn on the screen bench, so it has no captured outline
  // when it is printed.
  TText* neverShown = AddText(QStringLiteral("O"), 60, 20, 20);
  neverShown->Outlined = 1;
  TVRDrawEngine& engine = *Drawing.GetDrawEngine();
  {
    // The screen bench ends with this block while the engine is still bound to it. Nothing may be
    // drawn until the printer bench is bound below.
    TextBench screen;
    screen.Bind(engine);
    shown->Draw(engine, false);
  }
  ASSERT_GT(shown->OutlineCount, 0);
  const int32_t captured = shown->OutlineCount;

  auto recording = std::make_unique<TRecordingCanvas>(400, 300);
  // The bench takes over the canvas. This pointer stays valid as long as the printer bench keeps
  // it, and gives access to the recorded calls.
  TRecordingCanvas* rec = recording.get();
  TextBench printer(false, std::move(recording));
  // The second argument tells the engine that it is printing, which makes an outlined text replay
  // its stored points instead of capturing new ones.
  printer.Bind(engine, true);
  shown->FreeRegion();
  shown->Draw(engine, false);
  // A replay draws the stored curves and asks for no text output.
  EXPECT_EQ(rec->Count(QStringLiteral("TextOut")), 0);
  EXPECT_GT(rec->Count(QStringLiteral("PolyBezierTo")), 0);
  EXPECT_EQ(shown->OutlineCount, captured); // a print captures nothing

  // The calls of the first text are dropped so that the counts below belong to the second one.
  rec->ClearCalls();
  neverShown->Draw(engine, false);
  // With no captured points to replay, the text falls back to the font, and its outline count
  // stays 0 because printing does not capture.
  EXPECT_GT(rec->Count(QStringLiteral("TextOut")), 0);
  EXPECT_EQ(neverShown->OutlineCount, 0);
}

TEST_F(TextTest, AMovedTextForgetsItsCapturedOutline)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  TText* t = AddText(QStringLiteral("O"), 10, 20, 20);
  t->Outlined = 1;
  t->Draw(*Drawing.GetDrawEngine(), false);
  ASSERT_GT(t->OutlineCount, 0);
  // The captured points are world positions, so after a move they would still describe the old
  // place. Dropping them keeps a later print from replaying the outline there.
  t->Move(5, 0);
  EXPECT_EQ(t->OutlineCount, 0);
}

// ---------------------------------------------------------------------------
// Hit test, bounds and transforms
// ---------------------------------------------------------------------------

TEST_F(TextTest, HitTestOnTheBoxEdgesAndInsideTheGlyphBox)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  TText* t = AddText(QStringLiteral("MMMM"), 10, 20, 10);
  // The region is made by drawing, so the text has to be drawn before its inside can be hit.
  t->Draw(*Drawing.GetDrawEngine(), false);
  ASSERT_TRUE(t->Region.has_value());
  const TDoublePoint c1 = t->GetPoint(1), c3 = t->GetPoint(3);
  const TDoublePoint mid = MidPoint(c1, c3);
  EXPECT_TRUE(t->HitTest(mid.X, mid.Y));
  // Halfway along the side from corner 1 to corner 2, at the very top of the box, where the side
  // itself is hit.
  EXPECT_TRUE(t->HitTest(MidPoint(c1, t->GetPoint(2)).X, c1.Y)); // on the top edge
  EXPECT_FALSE(t->HitTest(c3.X + 20, c3.Y + 20));
  // Without a region only the edges are hit.
  t->FreeRegion();
  EXPECT_FALSE(t->HitTest(mid.X, mid.Y));
}

TEST_F(TextTest, BoundsMirrorRotateAndScale)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  TText* t = AddText(QStringLiteral("abcd"), 0, 0, 8);
  // A box of 20 x 8 is set by hand so the expected numbers do not depend on the font.
  SetBox(*t, 0, 0, 20, 8);
  t->Modified = 0;
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  t->GetBounds(maxX, maxY, minX, minY);
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(maxX, 20);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxY, 8);

  // Mirroring leaves a text as it is. Comparing records covers the corners, the angle and the
  // stored properties at once.
  const QByteArray before = RecordOf(*t);
  t->Mirror(DoublePoint(0, 0), DoublePoint(0, 10));
  EXPECT_EQ(RecordOf(*t), before);

  // The angle follows the turn and so do the corners: corner 2 goes from (20, 0) to (0, 20).
  t->Rotate(DoublePoint(0, 0), kPi / 2);
  EXPECT_NEAR(t->ShapeAngle, kPi / 2, 1e-5);
  ExpectPoint(t->GetPoint(2), 0, 20, 1e-9);

  // Equal factors scale the height (and width and spacing), never to a negative.
  TText* s = AddText(QStringLiteral("abcd"), 0, 0, 8);
  // Width and spacing get values other than 0, since a 0 would stay 0 under any factor. With -2
  // the magnitude counts: 8 becomes 16, 1 becomes 2 and 0.5 becomes 1.
  s->CharWidth = 1;
  s->CharSpacing = 0.5;
  s->Scale(DoublePoint(0, 0), -2, -2);
  EXPECT_EQ(s->TextHeight, 16);
  EXPECT_EQ(s->CharWidth, 2);
  EXPECT_EQ(s->CharSpacing, 1);
  EXPECT_EQ(s->Modified, 1);

  // Unequal factors refit to the scaled box: 20 x 8 scaled (2, 3) is 40 x 24,
  // so the height becomes the side from corner 1 to corner 4, 24.
  TText* u = AddText(QStringLiteral("abcd"), 0, 0, 8);
  SetBox(*u, 0, 0, 20, 8);
  u->Scale(DoublePoint(0, 0), 2, 3);
  EXPECT_DOUBLE_EQ(u->TextHeight, 24);
  // The width was 0, the font's natural one, before scaling. A positive value shows that the refit
  // stored a width of its own to fill the wider box.
  EXPECT_GT(u->CharWidth, 0);
  EXPECT_EQ(u->Modified, 1);
}

TEST_F(TextTest, RotatingATextWithoutWidthStillTurnsIt)
{
  // Without a drawing all corners stand on (3, 3). Corners 1 and 2 give no direction to read an
  // angle from, yet the turn must still reach ShapeAngle.
  TText t(QStringLiteral("a"), 3, 3, 8, 0, QStringLiteral("Arial"), 0, 0, nullptr, 1, nullptr);
  t.Rotate(DoublePoint(0, 0), 0.25);
  EXPECT_DOUBLE_EQ(t.ShapeAngle, 0.25);
  // A box still to be rebuilt stays marked so.
  EXPECT_EQ(t.Modified, 1);
}

TEST_F(TextTest, CloneKeepsTextFontBoxAndFill)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  TText* t = AddText(QStringLiteral("Sayaç"), 5, 5, 6);
  t->Font.Style = fsItalic;
  t->CharSpacing = 0.5;
  t->PenColor = clRed;
  t->Outlined = 1;
  t->BrushStyle = bsSolid;
  t->BrushColor = clYellow;
  // The turn gives the corners, the angle and the rotation centre values that a freshly built text
  // would not have, so the comparisons below test real copying.
  t->Rotate(DoublePoint(0, 0), 0.3);
  auto copy = t->Clone();
  auto* c = dynamic_cast<TText*>(copy.get());
  ASSERT_NE(c, nullptr);
  // The copy gets a name of its own; what it shows is the same.
  EXPECT_NE(c->Name, t->Name);
  EXPECT_EQ(c->Text, t->Text);
  EXPECT_EQ(c->Font.Name, t->Font.Name);
  EXPECT_EQ(c->Font.Style, fsItalic);
  // The clone keeps the charset, whereas a text read back from a record has the font's default
  // because the record does not hold it.
  EXPECT_EQ(c->Font.Charset, 162);
  EXPECT_EQ(c->TextHeight, 6);
  EXPECT_EQ(c->CharSpacing, 0.5);
  EXPECT_EQ(c->ShapeAngle, t->ShapeAngle);
  EXPECT_EQ(c->Angle, t->Angle);
  EXPECT_EQ(c->PenColor, clRed);
  EXPECT_EQ(c->Outlined, 1);
  EXPECT_EQ(c->BrushStyle, bsSolid);
  EXPECT_EQ(c->BrushColor, clYellow);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(c->GetPoint(i), t->GetPoint(i).X, t->GetPoint(i).Y);
  ExpectPoint(c->RotationCenter(), t->RotationCenter().X, t->RotationCenter().Y);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

TEST_F(TextTest, GripFourIsTheRedSpacingGrip)
{
  TText* t = AddText(QStringLiteral("abcd"), 0, 0, 8);
  // The spacing grip is expected in the middle of the right side of this box: X 20, Y 8 / 2 = 4.
  SetBox(*t, 0, 0, 20, 8);
  // Selecting the figure creates the grips. Of the eight, the one with index 4 takes the red
  // colour and its own shape, and the others stay blue.
  t->Select();
  ASSERT_EQ(t->Handles.size(), 8u);
  int spacing = 0;
  for (const TModPoint* g : t->Handles) {
    if (g->Index == 4) {
      ++spacing;
      EXPECT_EQ(g->Color, 255);
      EXPECT_EQ(g->Shape, 4);
      EXPECT_EQ(g->X, 20);
      EXPECT_EQ(g->Y, 4);
    } else {
      EXPECT_EQ(g->Color, clBlue);
    }
  }
  EXPECT_EQ(spacing, 1);

  // With KeepRatio only the corner grips come from the base; the spacing grip is added.
  TText* k = AddText(QStringLiteral("abcd"), 0, 0, 8);
  SetBox(*k, 0, 0, 20, 8);
  k->KeepRatio = 1;
  k->Select();
  // Four corner grips and the spacing grip, which is appended last and so found at the back of the
  // list.
  ASSERT_EQ(k->Handles.size(), 5u);
  const TModPoint* g = k->Handles.back();
  EXPECT_EQ(g->Index, 4);
  EXPECT_EQ(g->Kind, gkBox);
  EXPECT_EQ(g->Size, 3);
  EXPECT_EQ(g->Color, 255);
  EXPECT_EQ(g->Shape, 4);
  EXPECT_EQ(g->X, 20);
  EXPECT_EQ(g->Y, 4);
}

TEST_F(TextTest, DraggingTheSpacingGripSpreadsTheWidthChangeOverTheGaps)
{
  struct Case {
    const char* Name;
    const char* Text;
    double Spacing;
    double Want;
  };
  // The change in width is shared among the gaps and added to the old spacing, so 1 becomes 1 + 6
  // / 3 = 3. A text of one character or none has no gap to divide by, and its spacing goes to 0
  // whatever it was.
  const Case cases[] = {
      // 20 -> 26 wide, 4 characters, 3 gaps: 6 / 3 = 2 more.
      {"four characters", "abcd", 0, 2},
      {"adds to the spacing it had", "abcd", 1, 3},
      {"one character", "a", 1, 0},
      {"empty", "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TText* t = AddText(QString::fromUtf8(c.Text), 0, 0, 8);
    SetBox(*t, 0, 0, 20, 8);
    t->CharSpacing = c.Spacing;
    // A new text is already marked as modified, so the mark is cleared to show that the drag sets
    // it.
    t->Modified = 0;
    t->Select();
    TModPoint* grip = nullptr;
    for (TModPoint* g : t->Handles)
      if (g->Index == 4)
        grip = g;
    ASSERT_NE(grip, nullptr);
    // The trace stands for the shape under the mouse at the end of the drag. The figure takes its
    // new corners from it, here 26 wide instead of 20.
    TText trace(QString(), 0, 0, 1, 1, QString(), 0, 0, nullptr, 0, nullptr);
    SetBox(trace, 0, 0, 26, 8);
    t->CommitHandleDrag(&Drawing, grip, ssLeft, 26, 4, &trace);
    EXPECT_DOUBLE_EQ(t->CharSpacing, c.Want);
    ExpectPoint(t->GetPoint(2), 26, 0);
    EXPECT_EQ(t->Modified, 1);
  }
}

TEST_F(TextTest, DraggingAnotherGripRefitsHeightAndWidthToTheNewBox)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  TText* t = AddText(QStringLiteral("abcd"), 0, 0, 8);
  SetBox(*t, 0, 0, 20, 8);
  t->Select();
  TModPoint* corner4 = nullptr;
  // Index 7 is the grip at corner 4. It is dropped at (0, 12), where the trace has that corner.
  for (TModPoint* g : t->Handles)
    if (g->Index == 7)
      corner4 = g;
  ASSERT_NE(corner4, nullptr);
  TText trace(QString(), 0, 0, 1, 1, QString(), 0, 0, nullptr, 0, nullptr);
  SetBox(trace, 0, 0, 20, 12);
  t->CommitHandleDrag(&Drawing, corner4, ssLeft, 0, 12, &trace);
  // The height is the side from corner 1 to corner 4.
  EXPECT_DOUBLE_EQ(t->TextHeight, 12);
  EXPECT_GT(t->CharWidth, 0);
  ExpectPoint(t->GetPoint(4), 0, 12);
}

// ---------------------------------------------------------------------------
// Tool and edit dialog
// ---------------------------------------------------------------------------

TEST_F(TextTest, ToolTraceIsAnEmptyFreeTextAtTheClick)
{
  auto trace = TText::StaticClass().CreateToolFigure(&Drawing, 4, 5);
  auto* t = dynamic_cast<TText*>(trace.get());
  ASSERT_NE(t, nullptr);
  // Mode 0 with neither drawing nor layer marks the trace as a free figure. The font, the height
  // and the text of the final figure come from the drawing and the prompt instead.
  EXPECT_EQ(t->Mode, 0);
  EXPECT_EQ(t->Drawing, nullptr);
  EXPECT_EQ(t->Layer, nullptr);
  EXPECT_TRUE(t->Text.isEmpty());
  EXPECT_TRUE(t->Font.Name.isEmpty());
  EXPECT_EQ(t->Font.Charset, 0);
  EXPECT_EQ(t->PenColor, 0);
  EXPECT_EQ(t->TextHeight, 1.0);
  EXPECT_EQ(t->CharWidth, 1.0);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(t->GetPoint(i), 4, 5);
  // The first mouse-up already answers true and leaves the corners at the click. The next test
  // accordingly makes a text with a single click.
  EXPECT_TRUE(t->ToolMouseUp(1, 4, 5));
  ExpectPoint(t->GetPoint(1), 4, 5);
}

TEST_F(TextTest, ToolAsksForTheTextAndMakesItInTheDrawingsFont)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  // The new text copies the drawing's height and font when it is made, so they are set before the
  // click.
  Drawing.DefaultTextHeight = 6;
  Drawing.Font.Name = QStringLiteral("Verdana");
  Drawing.Font.Charset = 162;
  Drawing.Font.Color = clRed;
  Drawing.Font.Style = fsBold | fsItalic;
  int inserted = 0;
  Drawing.OnObjectInserted = [&](TObject*, TInsertReason) { ++inserted; };
  TToolDriver tool(Drawing);
  // The tool is found by its class name whatever the case: here in lower case, in the next test as
  // written in the code.
  ASSERT_TRUE(tool.SetTool(QStringLiteral("ttext")));

  // The prompt appears during Click, so its answer has to be waiting beforehand.
  ui.QueueInput(true, QStringLiteral("Kombi cihazı"));
  TFigure* made = tool.Click(12, 30);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckInputQuery);
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Açıklama"));
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Açıklamayı buraya girin"));
  EXPECT_TRUE(ui.Calls()[0].InitialValue.isEmpty());
  auto* t = dynamic_cast<TText*>(made);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Text, QStringLiteral("Kombi cihazı"));
  ExpectPoint(t->GetPoint(1), 12, 30);
  EXPECT_EQ(t->TextHeight, 6);
  // The width is 0, the font's natural one, and not the 1.0 the trace carried.
  EXPECT_EQ(t->CharWidth, 0);
  EXPECT_EQ(t->Font.Name, QStringLiteral("Verdana"));
  EXPECT_EQ(t->Font.Charset, 162);
  EXPECT_EQ(t->Font.Color, clRed);
  EXPECT_EQ(t->PenColor, clRed);
  EXPECT_EQ(t->Font.Style, fsBold | fsItalic);
  EXPECT_EQ(t->Mode, 1);
  EXPECT_EQ(t->Layer, Drawing.GetLayer(Drawing.ActiveLayer()));
  EXPECT_EQ(Drawing.FigureCount(), 1);
  // One click inserts one figure and reports it once.
  EXPECT_EQ(inserted, 1);
  EXPECT_TRUE(t->Selected());
}

TEST_F(TextTest, ToolGivesNothingWhenCancelledOrTheTextCannotBeStored)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TText")));
  ui.QueueInput(false);
  EXPECT_EQ(tool.Click(1, 1), nullptr);
  // A character cp1254 cannot hold is refused with a message.
  ui.QueueInput(true, QStringLiteral("Пример"));
  EXPECT_EQ(tool.Click(1, 1), nullptr);
  EXPECT_EQ(Drawing.FigureCount(), 0);
  // The cancelled prompt, the second prompt and the message box that refuses its answer.
  ASSERT_EQ(ui.Calls().size(), 3u);
  EXPECT_EQ(ui.Calls()[2].Kind, TScriptedUi::ckMessageBox);
  EXPECT_EQ(ui.Calls()[2].Text, Cp1254RefusalMessage(QStringLiteral("Пример")));
}

TEST_F(TextTest, EditDialogOffersTheTextAndTakesTheAnswer)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  TText* t = AddText(QStringLiteral("eski"), 0, 0, 8);
  // The mark a new text carries is cleared, so that a cancelled dialog can be seen to leave it at
  // 0.
  t->Modified = 0;
  ui.QueueInput(false);
  EXPECT_FALSE(t->EditDialog());
  EXPECT_EQ(t->Text, QStringLiteral("eski"));
  EXPECT_EQ(t->Modified, 0);
  ui.QueueInput(true, QStringLiteral("yeni ığ"));
  EXPECT_TRUE(t->EditDialog());
  EXPECT_EQ(t->Text, QStringLiteral("yeni ığ"));
  EXPECT_EQ(t->Modified, 1);
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[1].Caption, QStringLiteral("Açıklama"));
  EXPECT_EQ(ui.Calls()[1].Text, QStringLiteral("Yeni Açıklama Girin"));
  // The second prompt still offers the old text, as the cancelled one before it changed nothing.
  EXPECT_EQ(ui.Calls()[1].InitialValue, QStringLiteral("eski"));
}

// ---------------------------------------------------------------------------
// Properties, text replacement and popup items
// ---------------------------------------------------------------------------

TEST_F(TextTest, PropertyIds)
{
  struct Case {
    const char* Name;
    int32_t Id;
    QString Text;
    bool Flag;
    int32_t Int;
    double Value;
    bool SetsModified;
  };
  // Ids 6 and 7 take the string, 8 to 10 the double, 11 the integer and 12 to 15 the flag. The
  // arguments an id does not use are left empty or 0.
  const Case cases[] = {
      {"text", 6, QStringLiteral("Baca"), false, 0, 0, true},
      {"face", 7, QStringLiteral("Tahoma"), false, 0, 0, true},
      {"height", 8, QString(), false, 0, 12.5, true},
      {"charset", 9, QString(), false, 0, 161.6, true},
      {"colour", 10, QString(), false, 0, 255.4, false},
      {"style set", 11, QString(), false, fsItalic | fsStrikeOut, 0, true},
      {"bold on", 12, QString(), true, 0, 0, true},
      {"italic on", 13, QString(), true, 0, 0, true},
      {"underline on", 14, QString(), true, 0, 0, true},
      {"strikeout on", 15, QString(), true, 0, 0, true},
      {"bold off", 12, QString(), false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TText t(QStringLiteral("a"), 0, 0, 3, 0, QStringLiteral("Arial"), 0, 0, nullptr, 1, nullptr);
    // The text starts bold, so a single style flag can be seen to leave the other styles alone,
    // while id 11 replaces the whole set and drops bold.
    t.Font.Style = fsBold;
    t.Modified = 0;
    EXPECT_TRUE(t.SetPropertyValue(c.Id, c.Text, c.Flag, c.Int, c.Value));
    // The colour alone leaves the mark at 0: it does not change the size of the text, so the box
    // need not be rebuilt.
    EXPECT_EQ(t.Modified, c.SetsModified ? 1 : 0);
    switch (c.Id) {
    case 6: EXPECT_EQ(t.Text, c.Text); break;
    case 7: EXPECT_EQ(t.Font.Name, c.Text); break;
    case 8: EXPECT_EQ(t.TextHeight, 12.5); break;
    // The double is rounded, not cut off: 161.6 gives 162, where cutting would give 161. In the
    // same way 255.4 gives the colour 255.
    case 9: EXPECT_EQ(t.Font.Charset, 162); break;
    case 10:
      EXPECT_EQ(t.Font.Color, 255);
      EXPECT_EQ(t.PenColor, 255);
      break;
    case 11: EXPECT_EQ(t.Font.Style, fsItalic | fsStrikeOut); break;
    // The id is tried with the flag on and off. On keeps the bold the text already had, and off
    // leaves no style at all.
    case 12: EXPECT_EQ(t.Font.Style, c.Flag ? fsBold : 0); break;
    case 13: EXPECT_EQ(t.Font.Style, fsBold | fsItalic); break;
    case 14: EXPECT_EQ(t.Font.Style, fsBold | fsUnderline); break;
    case 15: EXPECT_EQ(t.Font.Style, fsBold | fsStrikeOut); break;
    default: break;
    }
  }
}

TEST_F(TextTest, ReplaceTextReplacesTheFirstOccurrenceIgnoringCase)
{
  struct Case {
    const char* Name;
    QString Text, Search, Replacement, Want;
    bool Modified;
  };
  // The first match is replaced even though its case differs, and the second placeholder stays. A
  // search that finds nothing, or is empty, must leave the text unmarked too.
  const Case cases[] = {
      {"placeholder", QStringLiteral("Proje: <PRJ> / <prj>"), QStringLiteral("<prj>"), QStringLiteral("12"),
       QStringLiteral("Proje: 12 / <prj>"), true},
      {"absent", QStringLiteral("Kat"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Kat"), false},
      {"empty search", QStringLiteral("Kat"), QString(), QStringLiteral("y"), QStringLiteral("Kat"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TText t(c.Text, 0, 0, 3, 0, QStringLiteral("Arial"), 0, 0, nullptr, 1, nullptr);
    t.Modified = 0;
    t.ReplaceText(c.Search, c.Replacement);
    EXPECT_EQ(t.Text, c.Want);
    EXPECT_EQ(t.Modified, c.Modified ? 1 : 0);
  }
}

TEST_F(TextTest, PopupItemsResetAspectAndSpacingAndToggleOutlined)
{
  TextBench bench;
  bench.Bind(*Drawing.GetDrawEngine());
  TText* t = AddText(QStringLiteral("Ölçü"), 0, 0, 8);
  t->Draw(*Drawing.GetDrawEngine(), false);
  // Corner 1 stands at (0, 0), so the X of corner 2 is the width of the box.
  const double naturalWidth = t->GetPoint(2).X;
  t->CharWidth = 10; // stretched
  // Writing the field directly does not mark the text, so the mark is set by hand to make the
  // drawing rebuild the box.
  t->Modified = 1;
  t->Draw(*Drawing.GetDrawEngine(), false);
  ASSERT_GT(t->GetPoint(2).X, naturalWidth + 5);
  t->CharSpacing = 2;

  QMenu menu;
  // Three items take the tags 40, 41 and 42, and the next free tag, 43, is handed back. The figure
  // keeps the first one in MenuTagBase to recognise its items when one is run.
  int32_t tag = 40;
  t->BuildContextMenu(&menu, tag);
  EXPECT_EQ(tag, 43);
  EXPECT_EQ(t->MenuTagBase, 40);
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Aspect Ratio"));
  EXPECT_EQ(actions[0]->data().toInt(), 40);
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Default Spacing"));
  EXPECT_EQ(actions[1]->data().toInt(), 41);
  EXPECT_EQ(actions[2]->text(), QStringLiteral("Outlined"));
  EXPECT_EQ(actions[2]->data().toInt(), 42);
  EXPECT_FALSE(actions[2]->isChecked());

  t->Modified = 0;
  // The spacing is cleared before the width is compared further down; the 2 units set above would
  // otherwise still widen the text.
  t->RunContextMenuItem(41);
  EXPECT_EQ(t->CharSpacing, 0);
  EXPECT_EQ(t->Modified, 1);
  // The item sets the width to 0 and raises AspectReset. The box itself keeps its stretched
  // corners until the next drawing.
  t->RunContextMenuItem(40);
  EXPECT_EQ(t->CharWidth, 0);
  EXPECT_EQ(t->AspectReset, 1);
  // The next drawing brings the box back to the font's natural width.
  t->Draw(*Drawing.GetDrawEngine(), false);
  EXPECT_EQ(t->AspectReset, 0);
  EXPECT_NEAR(t->GetPoint(2).X, naturalWidth, 1e-9);

  t->RunContextMenuItem(42);
  EXPECT_EQ(t->Outlined, 1);
  QMenu again;
  tag = 0;
  // Building a second menu moves the tag base to 0. Outlined is now tag 2, no longer 42, and tag 3
  // is just past the last item.
  t->BuildContextMenu(&again, tag);
  EXPECT_TRUE(again.actions()[2]->isChecked());
  t->RunContextMenuItem(2);
  EXPECT_EQ(t->Outlined, 0);
  t->RunContextMenuItem(3); // not one of its items
  EXPECT_EQ(t->Outlined, 0);
}

} // namespace
