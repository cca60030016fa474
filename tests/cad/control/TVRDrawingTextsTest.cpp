// Text insertion, the common text height and font of the selection, and the
// font properties on a selection with and without texts, on a real offscreen
// drawing; commands that record an undo step are undone and redone exactly.

#include <cmath>
#include <cstring>

#include "TVRDrawingTestSupport.h"
#include "cad/figures/TText.h"
#include "cad/foundation/TEventEngine.h"
#include "cad/foundation/VRRecords.h"

namespace {

/// A stand-in with the note panel's class name and record items (its own
/// items after the base record: 180 text, 181 face, 21 colour, 221 height,
/// 222 spacing, 100-103 style bits, 104 alignment). Never registered: the
/// queries recognise the class by its name.
class TFakeTextPanel : public TFigure {
public:
  class TClass : public TFigureClassOf<TFakeTextPanel, TFigureClass> {
  public:
    // The name handed to the base is what the queries match on, so changing this literal would
    // turn the panel into a figure that carries no text for them.
    TClass() : TFigureClassOf(QStringLiteral("TTextPanel"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
  };
  static const TFigureClass& StaticClass()
  {
    // Built on first use and shared by all panels, so the class has one address for the whole run;
    // the test for TText relies on the same kind of lookup.
    static const TClass cls;
    return cls;
  }
  TFakeTextPanel(const TFigureClass& C, TLayer* L, uint8_t M, TVRDrawing* D) : TFigure(C, L, M, D) {}
  // Convenience form for the tests: it fixes the mode at 1 and keeps the four values that
  // SaveToStream later writes out.
  TFakeTextPanel(TVRDrawing* D, TLayer* L, double Height, const QString& Face, TFontStyles Style, TColor Color)
      : TFigure(StaticClass(), L, 1, D), Height(Height), Face(Face), Style(Style), Color(Color)
  {
    SetDefaults();
    // Point numbers start at 1. The corners lie on a diagonal from (1,1) to (4,4), which is enough
    // because the tests read the panel's record and not its shape.
    for (int i = 1; i <= 4; ++i)
      SetPoint(i, DoublePoint(i, i));
    PointCount = 4;
  }
  // This type is local to the test, so the drawing cannot reach Height, Face, Style or Color as
  // members; the record written here is how their values become readable. The base record must
  // come first because the panel's own items follow it.
  void SaveToStream(TStream& Stream) override
  {
    TFigure::SaveToStream(Stream);
    WriteTaggedString(180, Stream, QStringLiteral("Not"));
    WriteTaggedString(181, Stream, Face);
    WriteTaggedInteger(21, Stream, Color);
    WriteTaggedDouble(221, Stream, Height);
    WriteTaggedDouble(222, Stream, 0);
    // A style bit is written when it is set and left out otherwise, so a missing item stands for
    // "off". Bold and italic are the two styles that reach the record.
    if (Style & fsBold)
      WriteTaggedByte(100, Stream, 1);
    if (Style & fsItalic)
      WriteTaggedByte(101, Stream, 1);
    WriteTaggedByte(104, Stream, 4);
  }
  double Height = 0;
  QString Face;
  TFontStyles Style = 0;
  TColor Color = 0;
};

class TVRDrawingTextsTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    // Registered after the base has set up the drawing, so that a text's record can be turned back
    // into a TText, as the last test does.
    RegisterFigureClass(TText::StaticClass());
  }
  // The text stands unturned at (10,10) on layer 0 with charset 162, and is left unselected so
  // that each test picks its own selection.
  TText* AddTestText(const QString& S, double Height, const QString& Face = QStringLiteral("Arial"))
  {
    const int32_t id = D->AddText(0, S, 10, 10, 0, Height, 0, Face, 162, clBlack, false);
    return static_cast<TText*>(FigureById(id));
  }
  TFakeTextPanel* AddPanel(double Height, const QString& Face, TFontStyles Style, TColor Color)
  {
    auto p = std::make_unique<TFakeTextPanel>(D.get(), D->GetLayer(0), Height, Face, Style, Color);
    // The drawing takes ownership; the pointer handed back is borrowed and must not be deleted.
    return static_cast<TFakeTextPanel*>(D->AddFigure(std::move(p)));
  }
  // Walks the drawing order and gives null when no figure has the identity, so a caller that is
  // not sure of the insertion has to check the result.
  TFigure* FigureById(int32_t Id)
  {
    for (int32_t i = 0; i < D->FigureCount(); ++i)
      if (D->GetFigure(i)->Identity == Id)
        return D->GetFigure(i);
    return nullptr;
  }
  /// Runs Command and checks that one Undo gives the drawing back exactly
  /// and one Redo gives the changed drawing back exactly.
  void ExpectUndoable(const std::function<void()>& Command)
  {
    const TDrawingSnapshot before = Snapshot(*D);
    const int32_t steps = D->UndoListCount();
    Command();
    const TDrawingSnapshot after = Snapshot(*D);
    // Without exactly one new step the Undo below would take back something else. A failed ASSERT
    // leaves this helper but not the calling test, which carries on with its next line.
    ASSERT_EQ(D->UndoListCount(), steps + 1);
    D->Undo();
    EXPECT_EQ(Snapshot(*D), before);
    D->Redo();
    EXPECT_EQ(Snapshot(*D), after);
  }
};

// ---------------------------------------------------------------------------
// AddText
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTextsTest, AddTextPutsATurnedTextOnTopWithoutAnUndoStep)
{
  D->AddLayer(QStringLiteral("Mimari"));
  AddTestLine(0, 0, 10, 0);
  int inserted = 0;
  D->OnObjectInserted = [&](TObject*, TInsertReason Reason) {
    EXPECT_EQ(Reason, irCreate);
    ++inserted;
  };
  // Clears the update flag, so that the 1 expected further down can come from AddText alone.
  D->NotifyUpdate(0);
  const int32_t steps = D->UndoListCount();
  const int32_t id = D->AddText(5, QStringLiteral("Sayaç"), 20, 30, 0.5, 6, 1.5, QStringLiteral("Tahoma"), 162,
                                clRed, true);
  auto* t = dynamic_cast<TText*>(FigureById(id));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(D->GetFigure(D->FigureCount() - 1), t);
  EXPECT_EQ(t->Layer, D->GetLayer(0)); // layer 5 does not exist
  EXPECT_EQ(t->Drawing, D.get());
  EXPECT_EQ(t->Mode, 1);
  EXPECT_EQ(t->Text, QStringLiteral("Sayaç"));
  EXPECT_EQ(t->ShapeAngle, 0.5);
  EXPECT_EQ(t->TextHeight, 6);
  EXPECT_EQ(t->CharWidth, 1.5);
  EXPECT_EQ(t->Font.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(t->Font.Charset, 162);
  EXPECT_EQ(t->PenColor, clRed);
  EXPECT_TRUE(t->Selected());
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(D->UndoListCount(), steps);
  EXPECT_EQ(D->UpdateFlag(), 1);
  // The measured box is turned at once: corner 2 lies along the angle.
  const TDoublePoint c1 = t->GetPoint(1), c2 = t->GetPoint(2);
  // A box of no width would have no direction, which would make the angle check below meaningless.
  ASSERT_GT(PointDistance(c1, c2, true), 0);
  EXPECT_NEAR(DirectionAngle(c1, c2), 0.5, 1e-5);
  // Corner 1 is the insertion point and the pivot of the turn, so it is compared exactly while the
  // angle gets a tolerance.
  EXPECT_EQ(c1.X, 20);
  EXPECT_EQ(c1.Y, 30);

  const int32_t plain = D->AddText(1, QStringLiteral("x"), 0, 0, 0, 4, 0, QStringLiteral("Arial"), 0, 0, false);
  TFigure* second = FigureById(plain);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Layer, D->GetLayer(1));
  EXPECT_FALSE(second->Selected());
}

// ---------------------------------------------------------------------------
// Common height and font
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTextsTest, CommonTextHeightOverTextsAndNotePanels)
{
  // No text or panel below is 8 high, so a result of 8 shows that the query fell back to the
  // drawing's default.
  D->DefaultTextHeight = 8;
  TText* a = AddTestText(QStringLiteral("a"), 5);
  TText* b = AddTestText(QStringLiteral("b"), 5);
  TText* c = AddTestText(QStringLiteral("c"), 6);
  TLine* line = AddTestLine(0, 0, 1, 1);
  TFakeTextPanel* panel5 = AddPanel(5, QStringLiteral("Arial"), 0, 0);
  TFakeTextPanel* panel7 = AddPanel(7, QStringLiteral("Arial"), 0, 0);
  struct Case {
    const char* Name;
    std::vector<TFigure*> Selection;
    double Want;
  };
  // Lines carry no height and are passed over; the rest must agree or the default wins. For a, b,
  // line, c the heights are 5, 5, 6, so the answer is 8, while a, line, b, panel5 agree on 5.
  const Case cases[] = {
      {"nothing selected", {}, 8},
      {"only a line", {line}, 8},
      {"one text", {c}, 6},
      {"two texts of one height", {a, b}, 5},
      {"two heights", {a, c}, 8},
      {"a text and a line", {line, c}, 6},
      {"a panel alone", {panel7}, 7},
      {"a text and a panel of its height", {a, panel5}, 5},
      {"a text and a panel of another height", {a, panel7}, 8},
      {"another height after a line", {a, b, line, c}, 8},
      {"a panel after texts of its height", {a, line, b, panel5}, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    D->DeselectAll(0);
    for (TFigure* f : k.Selection)
      D->SelectFigure(f);
    EXPECT_EQ(D->GetCommonTextHeight(), k.Want);
    // The selection's GUI event shows the same height.
    EXPECT_EQ(D->FindGUIEvent(126)->DblVal(), k.Want);
  }
}

TEST_F(TVRDrawingTextsTest, CommonFontIsTheOneSelectedTextsElseTheDrawings)
{
  // Neither the texts nor the panel use this face or underlining, so the drawing's font cannot be
  // mistaken for one of theirs.
  D->Font.Name = QStringLiteral("Courier New");
  D->Font.Style = fsUnderline;
  TText* a = AddTestText(QStringLiteral("a"), 5, QStringLiteral("Tahoma"));
  // Set directly on the figure and not through a command, so no undo step arises; it also makes a
  // differ from b although both use Tahoma.
  a->Font.Style = fsBold;
  a->PenColor = clRed;
  TText* b = AddTestText(QStringLiteral("b"), 5, QStringLiteral("Tahoma"));
  TLine* line = AddTestLine(0, 0, 1, 1);
  TFakeTextPanel* panel = AddPanel(5, QStringLiteral("Verdana"), fsBold | fsItalic, clBlue);

  SelectOnly({line, a});
  TFont f = D->GetCommonFont();
  EXPECT_EQ(f.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(f.Style, fsBold);
  EXPECT_EQ(f.Charset, 162);
  EXPECT_EQ(f.Color, clRed); // the text's colour, even before it is drawn

  // Two texts give the drawing's font even with one face.
  SelectOnly({a, b});
  EXPECT_EQ(D->GetCommonFont(), D->Font);

  SelectOnly({panel});
  f = D->GetCommonFont();
  EXPECT_EQ(f.Name, QStringLiteral("Verdana"));
  EXPECT_EQ(f.Style, fsBold | fsItalic);
  EXPECT_EQ(f.Color, clBlue);

  // A panel counts like a text here: together with b it makes two candidates, and the drawing's
  // font is given.
  SelectOnly({panel, b});
  EXPECT_EQ(D->GetCommonFont(), D->Font);
  SelectOnly({line});
  EXPECT_EQ(D->GetCommonFont(), D->Font);
  D->DeselectAll(0);
  EXPECT_EQ(D->GetCommonFont(), D->Font);
}

// ---------------------------------------------------------------------------
// Font properties on the selection
// ---------------------------------------------------------------------------

TEST_F(TVRDrawingTextsTest, FontPropertyGoesToTheSelectedTextOrElseToTheDrawingsFont)
{
  TText* t = AddTestText(QStringLiteral("Vana"), 5);
  TLine* line = AddTestLine(0, 0, 10, 0);
  // A copy, not a reference, so later changes to the drawing's font would show up in the
  // comparisons.
  const TFont drawingFont = D->Font;

  // With a text selected the text takes it; the drawing's font stays.
  SelectOnly({line, t});
  ExpectUndoable([&] { D->SetSelectionProperty(12, QString(), 0, 0, true); });
  // The pointer is read after an undo and a redo, so those steps have to leave the same text
  // object in the drawing. Property 12 takes its value from the last argument, 7 from the string
  // and 8 from the first number.
  EXPECT_EQ(t->Font.Style, fsBold);
  EXPECT_EQ(D->Font, drawingFont);
  ExpectUndoable([&] { D->SetSelectionProperty(7, QStringLiteral("Verdana"), 0, 0, false); });
  EXPECT_EQ(t->Font.Name, QStringLiteral("Verdana"));
  ExpectUndoable([&] { D->SetSelectionProperty(8, QString(), 12, 0, false); });
  EXPECT_EQ(t->TextHeight, 12);
  EXPECT_EQ(D->Font, drawingFont);

  // With only lines selected the drawing's font becomes bold and the drawing modified.
  SelectOnly({line});
  // The flag is still set from the earlier commands; clearing it ties the 1 below to the change of
  // the drawing's own font.
  D->NotifyUpdate(0);
  D->SetSelectionProperty(12, QString(), 0, 0, true);
  EXPECT_TRUE(D->Font.Style & fsBold);
  EXPECT_EQ(D->UpdateFlag(), 1);
  // The unselected text keeps the style and face it was given earlier, so the change did not
  // spread beyond the drawing's font.
  EXPECT_EQ(t->Font.Style, fsBold);
  EXPECT_EQ(t->Font.Name, QStringLiteral("Verdana"));
}

TEST_F(TVRDrawingTextsTest, DefaultTextHeightOnASelectedTextChangesTheTextToo)
{
  TText* t = AddTestText(QStringLiteral("Kombi"), 5);
  SelectOnly({t});
  ExpectUndoable([&] { D->SetDefaultTextHeight(3); });
  EXPECT_EQ(t->TextHeight, 3);
  // The default and the text move together, so the common height below would be 3 whether it came
  // from the text or from the fallback.
  EXPECT_EQ(D->DefaultTextHeight, 3);
  EXPECT_EQ(D->GetCommonTextHeight(), 3);
}

TEST_F(TVRDrawingTextsTest, ATextReadBackFromItsRecordInTheDrawingIsTheSame)
{
  // The letters outside ASCII make the round trip depend on the string encoding as well as on the
  // numbers.
  TText* t = AddTestText(QStringLiteral("Şebeke ığ"), 5);
  t->Font.Style = fsItalic;
  t->Outlined = 1;
  const QByteArray bytes = RecordBytes(t);
  TMemoryStream s(bytes);
  // The figure read back belongs to this pointer and is never added to the drawing.
  auto back = TFigure::CreateFromStream(s, D->GetLayer(0), D.get(), 1);
  ASSERT_NE(back, nullptr);
  // Comparing whole records covers every item that is saved, where a list of field checks could
  // miss one added later.
  EXPECT_EQ(RecordBytes(back.get()), bytes);
}

} // namespace
