// The note panel: defaults from the drawing, the record byte for byte, the
// nine alignments on a real image (plain and turned), the invisible box, the
// hit test by region, menu, prompt, text replacement and copies.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TTextPanel.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Canvas.h"
#include "platform/Ui.h"

namespace {

/// A white 200 x 200 image the drawing's engine draws on, a world unit a pixel.
class TextPanelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterFigureClass(TTextPanel::StaticClass());
    Image.fill(Qt::white);
    // The converters leave their arguments unchanged, so corner coordinates passed to AddPanel can
    // be compared with pixel positions directly.
    TVRDrawEngine* e = Drawing.GetDrawEngine();
    e->OnWorldToDevice = [](double&, double&, double&) {};
    e->OnDeviceToWorld = [](double&, double&, double&) {};
    e->OnWorldToDeviceLen = [](double&) {};
    e->OnDeviceToWorldLen = [](double&) {};
  }
  // Draw unbinds the canvas on its normal path. This also covers a drawing that ended early with
  // an exception, so the engine holds no canvas pointer when the fixture's members are destroyed.
  void TearDown() override { Drawing.GetDrawEngine()->SetCanvas(nullptr); }

  // Adds a panel from two opposite corners, 1 and 3. The drawing takes over the figure, so the
  // returned pointer does not own it.
  TTextPanel* AddPanel(double X1, double Y1, double X3, double Y3)
  {
    auto p = std::make_unique<TTextPanel>(DoublePoint(X1, Y1), &Drawing, 0, Drawing.GetLayer(0), DoublePoint(X3, Y3));
    return static_cast<TTextPanel*>(Drawing.AddFigure(std::move(p)));
  }
  void Draw(TFigure& F)
  {
    // Each drawing starts on a white image, so ink from an earlier call in the same test cannot
    // shift the centre InkCentre finds.
    Image.fill(Qt::white);
    Canvas = std::make_unique<TPainterCanvas>(&Image);
    Drawing.GetDrawEngine()->SetCanvas(Canvas.get());
    F.Draw(*Drawing.GetDrawEngine(), false);
    // The engine lets go of the canvas before it is destroyed, and destroying it ends the
    // painting, so the tests can read the pixels as soon as Draw returns.
    Drawing.GetDrawEngine()->SetCanvas(nullptr);
    Canvas.reset();
  }
  /// Centre of the ink on the image; false when nothing was drawn.
  bool InkCentre(QPointF& Centre) const
  {
    // Averages the positions of the non-white pixels. A faint edge pixel counts as much as a black
    // one: ink at x 10 and x 20 gives 15.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (Image.pixel(x, y) != qRgb(255, 255, 255)) {
          sx += x;
          sy += y;
          ++n;
        }
    // Without ink there is nothing to divide by. Centre keeps the value the caller gave it.
    if (n == 0)
      return false;
    Centre = QPointF(sx / n, sy / n);
    return true;
  }

  TVectrune Drawing;
  QImage Image{200, 200, QImage::Format_RGB32};
  // Declared after Image so that it is destroyed first: the canvas paints on that image.
  std::unique_ptr<TCanvas> Canvas;
};

} // namespace

TEST_F(TextPanelTest, DefaultsComeFromTheDrawing)
{
  // The drawing's font and height are set before AddPanel because the panel takes its defaults
  // while it is being built.
  Drawing.Font.Name = QStringLiteral("Tahoma");
  Drawing.Font.Style = fsItalic;
  Drawing.Font.Color = clBlue;
  Drawing.Font.Charset = 162;
  Drawing.DefaultTextHeight = 6;
  TTextPanel* p = AddPanel(0, 0, 100, 50);
  EXPECT_EQ(p->Text, QStringLiteral("Açıklama..."));
  // Alignments count the cells of a 3 x 3 grid row by row, so 4 is the middle one: column 4 % 3 =
  // 1, row 4 / 3 = 1.
  EXPECT_EQ(p->Alignment, 4);
  EXPECT_EQ(p->TextHeight, 6);
  EXPECT_EQ(p->CharSpacing, 0);
  EXPECT_EQ(p->Font.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(p->Font.Style, fsItalic);
  EXPECT_EQ(p->Font.Color, clBlue);
  EXPECT_EQ(p->Font.Charset, 162);
  EXPECT_EQ(p->Mode, 1);
  EXPECT_EQ(p->PenStyle, psClear);
  EXPECT_EQ(p->BrushStyle, bsClear);
  EXPECT_EQ(p->PointCount, 4);
  // Corners 2 and 4 are derived from the two given ones: 2 takes X from corner 3 and Y from corner
  // 1, and 4 the other way round.
  ExpectPoint(p->GetPoint(2), 100, 0);
  ExpectPoint(p->GetPoint(4), 0, 50);
  QString type;
  p->GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("TTextPanel"));
  EXPECT_EQ(TTextPanel::StaticClass().GetShapeKind(), 2);

  // Without a drawing the sizes and the alignment stay 0.
  TTextPanel loose(DoublePoint(0, 0), nullptr, 1, nullptr, DoublePoint(10, 10));
  EXPECT_EQ(loose.Alignment, 0);
  EXPECT_EQ(loose.TextHeight, 0);
  EXPECT_EQ(loose.Font.Style, 0);
  EXPECT_EQ(loose.Text, QStringLiteral("Açıklama..."));
}

TEST_F(TextPanelTest, RecordByteForByteWithTheStyleItemsOnlyWhenSet)
{
  struct Case {
    const char* Name;
    TFontStyles Style;
    QByteArray StyleItems;
  };
  // A style that is not set writes no item. Bold with underline gives 100 and 103, so 101 and 102
  // belong to italic and strikeout; the items do not follow the order of the flags in the last
  // case.
  const Case cases[] = {
      {"plain", 0, QByteArray()},
      {"bold and underlined", fsBold | fsUnderline, Bytes().U8(100, 1).U8(103, 1).B},
      {"all four", fsBold | fsItalic | fsUnderline | fsStrikeOut,
       Bytes().U8(100, 1).U8(101, 1).U8(102, 1).U8(103, 1).B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextPanel p(DoublePoint(0, 0), nullptr, 1, nullptr, DoublePoint(100, 50));
    // The capital Ş is the single byte DE in cp1254. The expected literal below is split after it,
    // because the "a" that follows would otherwise be read as one more hex digit of the escape.
    p.Text = QStringLiteral("Proje: <prj>\nŞantiye");
    p.Font.Name = QStringLiteral("Verdana");
    p.Font.Style = c.Style;
    p.PenColor = 0x123456;
    p.TextHeight = 3.5;
    p.CharSpacing = 0.25;
    p.Alignment = 7;
    const QByteArray saved = RecordOf(p);
    // The rectangle's items, then the note's.
    const QByteArray tail = Bytes()
                                .U8(90, bsClear)
                                .I32(20, clWhite)
                                .U8(91, 0)
                                .U8(92, 1)
                                .U8(93, 1)
                                .U8(94, 0)
                                .S(180, "Proje: <prj>\n\xDE" "antiye")
                                .S(181, "Verdana")
                                .I32(21, 0x123456)
                                .D(221, 3.5)
                                .D(222, 0.25)
                                .Raw(c.StyleItems)
                                .U8(104, 7)
                                .B;
    // Just the end of the record is compared with hand-built bytes. The part before it is covered
    // by the round trip below, which compares the whole record.
    EXPECT_TRUE(saved.endsWith(tail));
    auto back = ReadRecord(saved);
    auto* panel = dynamic_cast<TTextPanel*>(back.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(RecordOf(*panel), saved);
    EXPECT_EQ(panel->Font.Style, c.Style);
    EXPECT_EQ(panel->Font.Color, 0x123456);  // item 21 is the text colour too
    // Read into a bold note, a record without style items clears the style.
    TTextPanel bold(DoublePoint(0, 0), nullptr, 1, nullptr, DoublePoint(1, 1));
    bold.Font.Style = fsBold | fsItalic;
    // The record begins with the class name, which has to be read off before LoadFromStream gets
    // the stream.
    TMemoryStream s(saved);
    QString cls;
    ReadStringZ(s, cls);
    bold.LoadFromStream(s);
    EXPECT_EQ(bold.Font.Style, c.Style);
  }
}

TEST_F(TextPanelTest, EachAlignmentPutsTheTextInItsCell)
{
  TTextPanel* p = AddPanel(20, 20, 180, 180);
  p->Text = QStringLiteral("HH");
  p->TextHeight = 20;
  p->Font.Color = clBlack;
  // The remainder by 3 is the column and the quotient the row. Alignment 5 must put its ink in
  // column 2, x from about 127 to 180, and row 1, y from about 73 to 127.
  for (uint8_t a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    p->Alignment = a;
    Draw(*p);
    QPointF c;
    ASSERT_TRUE(InkCentre(c));
    // The box is 160 wide and high: cells are 53 pixels from 20.
    EXPECT_EQ(int((c.x() - 20) / (160.0 / 3)), a % 3);
    EXPECT_EQ(int((c.y() - 20) / (160.0 / 3)), a / 3);
  }
  // A new note shows its text centred.
  TTextPanel* fresh = AddPanel(20, 20, 180, 180);
  // The first panel is still in the drawing but leaves no ink here, since Draw clears the image
  // and paints just the figure it is given.
  fresh->TextHeight = 10;
  Draw(*fresh);
  QPointF c;
  ASSERT_TRUE(InkCentre(c));
  EXPECT_NEAR(c.x(), 100, 6);
  EXPECT_NEAR(c.y(), 100, 6);
}

TEST_F(TextPanelTest, TurnedBoxTurnsTheTextWithIt)
{
  TTextPanel* p = AddPanel(40, 40, 160, 160);
  p->Text = QStringLiteral("HH");
  p->TextHeight = 20;
  p->Alignment = 0;  // top left: beside corner 1 in the box's own frame
  // The square turns about its own centre and covers the same area afterwards, but corner 1 moves
  // from (40, 40) to (160, 40) and corner 3 to (40, 160). Text left unturned near (40, 40) would
  // be about 120 from both corners and fail the two distance checks.
  p->Rotate(DoublePoint(100, 100), std::numbers::pi / 2);
  Draw(*p);
  QPointF c;
  ASSERT_TRUE(InkCentre(c));
  const TDoublePoint c1 = p->GetPoint(1), c3 = p->GetPoint(3);
  const double toC1 = std::hypot(c.x() - c1.X, c.y() - c1.Y);
  const double toC3 = std::hypot(c.x() - c3.X, c.y() - c3.Y);
  EXPECT_LT(toC1, 45);
  EXPECT_GT(toC3, 100);
}

TEST_F(TextPanelTest, NeverShowsFrameOrFillAndHitsOnlyInsideItsBox)
{
  TTextPanel* p = AddPanel(20, 20, 120, 60);
  // With no text to draw, ink on the image could come from nothing but the frame or the fill.
  p->Text.clear();
  p->TextHeight = 12;
  p->Alignment = 0;
  // A record asking for a red frame and a solid fill.
  p->PenStyle = psSolid;
  p->PenWidth = 3;
  p->BrushStyle = bsSolid;
  p->BrushColor = clRed;
  p->FreeRegion();
  Draw(*p);
  // The styles set above are gone after one drawing: Draw itself puts both back to clear.
  EXPECT_EQ(p->PenStyle, psClear);
  EXPECT_EQ(p->BrushStyle, bsClear);
  QPointF none;
  EXPECT_FALSE(InkCentre(none));  // neither frame nor fill
  p->Text = QStringLiteral("WWW WWW WWW WWW WWW WWW WWW WWW WWW WWW WWW WWW");
  Draw(*p);
  ASSERT_TRUE(p->Region.has_value());
  // The box spans 20 to 120 by 20 to 60, so (70, 40) is its centre. Of the misses below, (40, 70)
  // lies 10 under the bottom edge and (20, 10) lies 10 above the top left corner.
  EXPECT_TRUE(p->HitTest(70, 40));
  // The long text wraps past the box's bottom: there is no hit.
  EXPECT_FALSE(p->HitTest(40, 70));
  EXPECT_FALSE(p->HitTest(20, 10));
}

TEST_F(TextPanelTest, PopupItemsSetAlignmentAndSizes)
{
  TTextPanel* p = AddPanel(0, 0, 100, 50);
  QMenu menu;
  // The submenu takes tag 40, the nine alignments 41 to 49 and the three sizes 50 to 52. The
  // separator takes none, so the next free tag handed back is 53.
  int32_t tag = 40;
  p->BuildContextMenu(&menu, tag);
  EXPECT_EQ(tag, 53);
  ASSERT_EQ(menu.actions().size(), 5);
  QMenu* sub = menu.actions()[0]->menu();
  ASSERT_TRUE(sub);
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Yaslama"));
  ASSERT_EQ(sub->actions().size(), 9);
  EXPECT_EQ(sub->actions()[0]->text(), QStringLiteral("Üst Sol"));
  EXPECT_EQ(sub->actions()[8]->text(), QStringLiteral("Alt Sağ"));
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(sub->actions()[i]->data().toInt(), 41 + i);
    EXPECT_EQ(sub->actions()[i]->isChecked(), i == 4);
  }
  EXPECT_TRUE(menu.actions()[1]->isSeparator());
  EXPECT_EQ(menu.actions()[4]->text(), QStringLiteral("Küçük Yazı"));
  EXPECT_EQ(menu.actions()[4]->data().toInt(), 52);

  // Tags are mapped back by their distance from the first alignment: 49 - 41 = 8, the bottom right
  // cell.
  p->RunContextMenuItem(49);
  EXPECT_EQ(p->Alignment, 8);
  struct Size {
    int32_t Tag;
    double Height;
  };
  // The heights are world units whatever the map scale.
  Drawing.SetMapScale(100);
  for (const Size& s : {Size{50, 8.0}, Size{51, 4.0}, Size{52, 2.0}}) {
    p->RunContextMenuItem(s.Tag);
    EXPECT_EQ(p->TextHeight, s.Height);
  }
  p->RunContextMenuItem(40);  // the submenu itself does nothing
  EXPECT_EQ(p->Alignment, 8);
}

TEST_F(TextPanelTest, EditDialogUsesTheMultiLinePrompt)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  TTextPanel* p = AddPanel(0, 0, 100, 50);
  // Answers are queued before the dialog runs, since the prompt takes them while EditDialog is
  // executing. The first one is a cancel and must leave the text alone.
  ui.QueueInput(false);
  EXPECT_FALSE(p->EditDialog());
  EXPECT_EQ(p->Text, QStringLiteral("Açıklama..."));
  ui.QueueInput(true, QStringLiteral("Birinci satır\nİkinci satır"));
  EXPECT_TRUE(p->EditDialog());
  EXPECT_EQ(p->Text, QStringLiteral("Birinci satır\nİkinci satır"));
  // The calls are indexed below, so their number is asserted first. Call 0 is the cancelled
  // prompt, which was offered the default text.
  ASSERT_GE(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckInputMemo);
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Açıklama Ekle"));
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Açıklamayı yazınız"));
  EXPECT_EQ(ui.Calls()[0].InitialValue, QStringLiteral("Açıklama..."));
}

TEST_F(TextPanelTest, ReplaceTextChangesTheFirstOccurrenceAlsoInGroups)
{
  TTextPanel p(DoublePoint(0, 0), nullptr, 1, nullptr, DoublePoint(10, 10));
  p.Text = QStringLiteral("<PRJ> / <prj>");
  // The search ignores case, so the first match is "<PRJ>"; the second placeholder stays for
  // another call.
  p.ReplaceText(QStringLiteral("<prj>"), QStringLiteral("Ev"));
  EXPECT_EQ(p.Text, QStringLiteral("Ev / <prj>"));
  // An empty search text matches nothing and changes nothing.
  p.ReplaceText(QString(), QStringLiteral("x"));
  EXPECT_EQ(p.Text, QStringLiteral("Ev / <prj>"));

  auto inner = std::make_unique<TFigureGrp>(nullptr, nullptr);
  auto note = std::make_unique<TTextPanel>(DoublePoint(0, 0), nullptr, 1, nullptr, DoublePoint(10, 10));
  note->Text = QStringLiteral("Tarih: <tarih>");
  // Ownership of the note moves into the inner group and then with it into the outer one. The raw
  // pointer stays valid while the outer group lives, so the replacement can be checked two levels
  // down.
  TTextPanel* raw = note.get();
  inner->AddFigure(std::move(note));
  TFigureGrp outer(nullptr, nullptr);
  outer.AddFigure(std::move(inner));
  outer.ReplaceText(QStringLiteral("<TARIH>"), QStringLiteral("01.02.2026"));
  EXPECT_EQ(raw->Text, QStringLiteral("Tarih: 01.02.2026"));
}

TEST_F(TextPanelTest, ToolCloneAndProperties)
{
  TRectangle trace(1, 10, 20, 60, 80, psDash, clLime, bsClear, clWhite, nullptr, 0, nullptr);
  // The trace supplies the corners, while the drawing and the layer come from the arguments.
  auto made = TTextPanel::StaticClass().CreateFromTrace(&Drawing, Drawing.GetLayer(0), &trace);
  auto* p = dynamic_cast<TTextPanel*>(made.get());
  ASSERT_TRUE(p);
  ExpectPoint(p->GetPoint(1), 10, 20);
  ExpectPoint(p->GetPoint(3), 60, 80);
  EXPECT_EQ(p->Layer, Drawing.GetLayer(0));

  // Properties: ids of the text figure; the colour sets font and pen.
  p->Modified = 0;
  // The colour arrives as a double in the last argument. It does not mark the panel as modified,
  // unlike the bold flag set below.
  EXPECT_TRUE(p->SetPropertyValue(10, QString(), false, 0, 255.0));
  EXPECT_EQ(p->Font.Color, clRed);
  EXPECT_EQ(p->PenColor, clRed);
  EXPECT_EQ(p->Modified, 0);
  EXPECT_TRUE(p->SetPropertyValue(12, QString(), true, 0, 0));
  EXPECT_EQ(p->Font.Style, fsBold);
  EXPECT_EQ(p->Modified, 1);
  EXPECT_TRUE(p->SetPropertyValue(6, QStringLiteral("Yeni"), false, 0, 0));
  EXPECT_EQ(p->Text, QStringLiteral("Yeni"));

  // A turned note's copy keeps its corners and everything it shows.
  p->Rotate(DoublePoint(0, 0), 0.5);
  p->Alignment = 2;
  p->CharSpacing = 1.5;
  auto copy = p->Clone();
  auto* c = dynamic_cast<TTextPanel*>(copy.get());
  ASSERT_TRUE(c);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(c->GetPoint(i), p->GetPoint(i).X, p->GetPoint(i).Y);
  EXPECT_EQ(c->Text, QStringLiteral("Yeni"));
  EXPECT_EQ(c->Alignment, 2);
  EXPECT_EQ(c->CharSpacing, 1.5);
  EXPECT_EQ(c->Font.Style, fsBold);
  EXPECT_EQ(c->Font.Color, clRed);
  EXPECT_EQ(c->Drawing, &Drawing);
}
