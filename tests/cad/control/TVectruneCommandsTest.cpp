// The GUI commands of the component: every number runs its operation or
// nothing, tools and zoom levels by number, the parameter commands and the
// prompt commands through the scripted Ui.

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QStringList>
#include <functional>

#include "cad/control/TVRDrawingTestSupport.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TArc.h"
#include "platform/TfrmInput.h"
#include "platform/Ui.h"

namespace {

using TParams = TVectrune::TCommandParams;

/// Every observable setting and figure of the component, one "name=value" per line.
QStringList StateOf(TVectrune& D, const TScriptedUi& Ui)
{
  QStringList s;
  // Writes one line for each value, so a failed comparison prints the setting that differs by its
  // name.
  auto add = [&s](const char* Name, const QString& Value) { s << QString::fromLatin1(Name) + QLatin1Char('=') + Value; };
  // Twelve significant digits hide rounding in the last bits of a double and still tell real
  // changes apart.
  auto num = [](double V) { return QString::number(V, 'g', 12); };
  // The record bytes go in as hex in figure order, so both an edited figure and a changed drawing
  // order alter the list.
  for (int32_t i = 0; i < D.FigureCount(); ++i)
    add("figure", QString::fromLatin1(RecordBytes(D.GetFigure(i)).toHex()));
  // Selected figures are written as drawing indexes, not pointers, so the text stays comparable
  // between two moments.
  for (int32_t i = 0; i < D.SelectedCount(); ++i)
    add("selected", QString::number(D.IndexOfFigure(D.GetSelected(i))));
  add("layers", QString::number(D.LayerCount()));
  // Length and position together: a step back that leaves the list as long as it was still changes
  // the second number.
  add("undo", QString::number(D.UndoListCount()) + QLatin1Char('/') + QString::number(D.UndoPosition()));
  // The class name is needed beside the mode, since many tools share one: TLine and TPolyline both
  // have mode 4.
  add("tool", QString::number(D.ToolMode()) + QLatin1Char(' ') + D.ToolClassName());
  add("zoom", QString::number(D.ZoomScale()));
  add("flags", QStringLiteral("%1%2%3%4%5%6%7")
                   .arg(D.Grids())
                   .arg(D.RulerVisible())
                   .arg(D.GuidesVisible())
                   .arg(D.SnapToGrids())
                   .arg(D.SnapToGuides())
                   .arg(D.SnapToNearPoint())
                   .arg(D.CenterGuide()));
  add("colours", QStringLiteral("%1 %2 %3 %4").arg(D.GridColor()).arg(D.GuideColor()).arg(D.BackGround()).arg(D.PageColor()));
  add("page", QStringLiteral("%1 %2 %3 %4").arg(D.PageLayout()).arg(D.PageOrient()).arg(num(D.WorkWidth())).arg(num(D.WorkHeight())));
  add("view", QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(D.GuideTrace())
                  .arg(D.RulerSystem())
                  .arg(num(D.GridStep()))
                  .arg(D.RulerMode)
                  .arg(D.GridType()));
  add("mapscale", num(static_cast<double>(D.MapScale())));
  add("defaults", QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                      .arg(D.DefaultPenColor)
                      .arg(D.DefaultBrushColor)
                      .arg(D.DefaultPatternColor)
                      .arg(D.DefaultPenWidth)
                      .arg(D.DefaultPenStyle)
                      .arg(D.DefaultBrushStyle)
                      .arg(D.DefaultRowStyle)
                      .arg(num(D.DefaultTextHeight))
                      .arg(D.DefaultArcStyle));
  add("closed", QString::number(D.DefaultPLineClosed));
  // Counts joined ends over all lines; figures of other classes fail the cast and add nothing. It
  // is a total: one line joined at both ends gives 2, and so do two lines joined at one end each.
  int32_t joins = 0;
  for (int32_t i = 0; i < D.FigureCount(); ++i)
    if (const auto* line = dynamic_cast<const TLine*>(D.GetFigure(i)))
      joins += (line->StartJoin ? 1 : 0) + (line->EndJoin ? 1 : 0);
  add("joins", QString::number(joins));
  add("joined", QString::number(D.GetCommonLineJoined()));
  add("font", QStringLiteral("%1 %2 %3 %4").arg(D.Font.Name).arg(D.Font.Style).arg(D.Font.Color).arg(D.Font.Charset));
  // Must stay the last entry, because PromptCommands drops it with removeLast before comparing. It
  // also lets a command whose sole effect is a dialog count as a change.
  add("uicalls", QString::number(Ui.Calls().size()));
  return s;
}

/// One row of the command table: what the command needs to have something to act on.
struct TCommandRow {
  int32_t Id;
  // Runs after the rich drawing is built and before the state is recorded, so its own changes are
  // not mistaken for the command's. It may alter the drawing, the parameters or both.
  std::function<void(TParams&)> Prepare;
};

}  // namespace

// Puts a scripted Ui in place of real dialogs while a test runs. The component D and the helpers
// that add figures come from the base fixture.
class TVectruneCommandsTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    Scoped = std::make_unique<TScopedUi>(Ui);
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp, so the scripted Ui is withdrawn before the base
    // fixture takes its own things down.
    Scoped.reset();
    TDrawingTest::TearDown();
  }

  /// Lines L1 and L2 meeting at (10, 0), an unselected box, a pie arc, a
  /// polyline crossing L1, a two-pixel picture and a text; all but the box
  /// selected, the view at zoom 60 with the delete tool.
  void BuildRichDrawing()
  {
    // Clears what the previous row left behind. The history is emptied before the figures are
    // added and not after, so that cmUndo, and the Undo that prepares cmRedo, find steps to take
    // back.
    D->DeselectAll(0);
    D->ClearLayerNoUndo(0);
    D->ClearUndo();
    D->AddLine(0, 1, 0, 0, 10, 0, psSolid, clBlack, rsNone, false);
    D->AddLine(0, 1, 10, 0, 10, 10, psSolid, clBlack, rsNone, false);
    // Indexes 0 and 1 hold while these lines are the first figures of the drawing; a figure added
    // ahead of them would change what the weld row selects.
    L1 = D->GetFigure(0);
    L2 = D->GetFigure(1);
    Box = AddTestBox(40, 40, 50, 50);
    D->AddArc(0, 1, 30, 30, 5, 0, 1.5, psSolid, clBlack, bsClear, clNone, asPie, false);
    // The first segment runs from (5, -5) to (5, 5) and so cuts L1 at (5, 0), inside both, which
    // gives commands working on crossings a real one.
    TDoublePointArr pts{DoublePoint(5, -5), DoublePoint(5, 5), DoublePoint(8, 8)};
    D->AddPolyline(0, pts, 1, psSolid, clBlack, rsNone, bsClear, clNone, false, false);
    // One red and one blue pixel: in a picture of a single colour, a flip or a swap of colours
    // could leave the bytes as they were.
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, 0xFF0000);
    img.setPixel(1, 0, 0x0000FF);
    D->AddBitmap(0, img, 60, 60, false, false);
    D->AddText(0, QStringLiteral("abc"), 20, 20, 0, 5, 0, QStringLiteral("Arial"), 1, clBlack, false);
    D->DeselectAll(0);
    D->SelectLayerFigures(0);
    // The box was selected with the rest of the layer, and this click takes it out again. One
    // figure stays unselected, so a command that selects everything still has something to add.
    D->ClickSelectFigure(0, Box, true);
    // 60 is none of the levels in ZoomCommands, so each of those commands has a change to make.
    if (D->ZoomScale() != 60)
      D->SetZoomScale(60);
    // Mode 9 with an empty class name matches no tool expected in these tests, whose modes run
    // from 0 to 5, so choosing one of them shows up in the state.
    D->SetTool(9, QString(), nullptr);
  }

  TScriptedUi Ui;
  // Declared after Ui so that it is destroyed first, even if TearDown did not get to reset it.
  std::unique_ptr<TScopedUi> Scoped;
  // These three pointers are borrowed from the drawing. BuildRichDrawing clears the layer and sets
  // them again, so a copy kept from before that call must not be used.
  TFigure* L1 = nullptr;
  TFigure* L2 = nullptr;
  TFigure* Box = nullptr;
};

namespace {

/// Parameters that differ from every default they may set.
TParams BusyParams()
{
  TParams p;
  // Three different bytes, so the value is unlike plain black, white or a pure primary when a
  // command takes it as a colour.
  p.IntValue = 0x123456;
  // Commands read this in their own way: cmPenWidth turns 2 into width 3, others take it as a
  // choice from a list. Rows for which 2 will not do set another value in Prepare.
  p.SmallValue = 2;
  p.Text = QStringLiteral("Tahoma");
  p.Flag = true;
  p.DblValue = 12.5;
  return p;
}

/// Numbers that run nothing; the rest of 1-210 are commands.
const QSet<int32_t>& IdleIds()
{
  // Built once, on the first call. Two tests lean on this set: one demands that its numbers do
  // nothing, the other skips them. A number that is given a command therefore has to be taken out
  // here.
  static const QSet<int32_t> ids = [] {
    QSet<int32_t> s{0, 11, 84, 115, 116, 171, 182, 196, 197, 199};
    // Both ends are included: range(68, 72) adds 68, 69, 70, 71 and 72.
    auto range = [&s](int32_t From, int32_t To) {
      for (int32_t i = From; i <= To; ++i)
        s.insert(i);
    };
    range(68, 72);
    range(88, 90);
    range(99, 103);
    range(105, 111);
    range(119, 121);
    range(127, 133);
    range(144, 146);
    range(150, 168);
    range(174, 180);
    range(202, 209);
    return s;
  }();
  return ids;
}

/// Commands tested on their own: the modal preview window, and copy and
/// paste, which change the clipboard or need something on it.
const QSet<int32_t>& OwnTestIds()
{
  // The preview would hold up the loop over all commands until its window closed;
  // PreviewRunsTheSetupAndPrintCommands closes it from a timer instead.
  static const QSet<int32_t> ids{cmPrintPreview, cmCopy, cmPaste};
  return ids;
}

}  // namespace

TEST_F(TVectruneCommandsTest, NumbersOutsideTheTableChangeNothing)
{
  QList<int32_t> ids = IdleIds().values();
  // -1 and 211 lie just outside 0 to 210, where an off-by-one in a range check would show; 1000
  // lies far outside.
  ids << -1 << 211 << 1000;
  BuildRichDrawing();
  // Taken once for the whole loop, so a change made by one number also fails the numbers after it;
  // the first failing trace names the culprit.
  const QStringList before = StateOf(*D, Ui);
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    // Busy parameters make the check sharper: with default ones, a number wrongly tied to a
    // setting might write the value already there.
    D->ExecuteCommand(id, BusyParams());
    EXPECT_EQ(StateOf(*D, Ui), before);
  }
}

TEST_F(TVectruneCommandsTest, EveryCommandActsOnADrawingThatGivesItSomethingToDo)
{
  // Rows that need more than the rich drawing and the busy parameters.
  const std::vector<TCommandRow> rows = {
      {cmRedo, [this](TParams&) { D->Undo(); }},
      {cmUngroup, [this](TParams&) { D->GroupSelection(); }},
      {cmArcPie, [this](TParams&) { D->SetArcStyle(asOpen); }},
      {cmWeld,
       [this](TParams&) {
         // The rich selection holds more than lines, so it is replaced by L1 and L2 alone, which
         // share the end (10, 0).
         D->DeselectAll(0);
         D->SelectFigure(L1);
         D->SelectFigure(L2);
       }},
      {cmStraighten, [this](TParams&) { D->CurveSelectedPolylines(); }},
      {cmRulerSystem, [](TParams& P) { P.SmallValue = 1; }},
      {cmPageOrient, [this](TParams& P) { P.SmallValue = D->PageOrient() == poPortrait ? poLandscape : poPortrait; }},
      {cmRulerMode, [](TParams& P) { P.SmallValue = 1; }},
      {cmCommandLine, [](TParams& P) { P.Text = QStringLiteral("CIRCLE 1 1 1"); }},
  };
  for (int32_t id = 1; id <= LastCommandId; ++id) {
    if (IdleIds().contains(id) || OwnTestIds().contains(id))
      continue;
    SCOPED_TRACE(id);
    // One component for all rows: the figures are made anew, the settings
    // the earlier rows changed stay; each row only has to change something.
    BuildRichDrawing();
    TParams params = BusyParams();
    // A command without a row runs with the busy parameters unchanged.
    for (const TCommandRow& r : rows)
      if (r.Id == id)
        r.Prepare(params);
    // Recorded after Prepare; taken earlier, the Undo or GroupSelection done there would already
    // make the states differ and the check would prove nothing.
    const QStringList before = StateOf(*D, Ui);
    D->ExecuteCommand(id, params);
    EXPECT_NE(StateOf(*D, Ui), before);
  }
}

TEST_F(TVectruneCommandsTest, ToolCommandsSetModeAndClass)
{
  struct TRow {
    int32_t Id;
    uint8_t Mode;
    const char* ClassName;
  };
  const TRow rows[] = {
      {cmToolSelect, 0, ""},          {cmToolLine, 4, "TLine"},          {cmToolPolyline, 4, "TPolyline"},
      {cmToolText, 4, "TText"},       {cmToolMove, 5, "TMove"},          {cmToolArrayPolar, 5, "TArrayPol"},
      {cmToolBlockDialog, 2, "TBmpObject"}, {cmToolZoomRect, 1, ""},    {cmToolArcDimLine, 4, "TArcDimLine"},
      {cmToolDuplicateAsBezier, 5, "TDuplicateAsBezier"}, {cmToolBmpObject, 4, "TBmpObject"},
      {cmToolCalibrate, 5, "TCalibrate"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Id);
    // A foreign mode and class name come first, so an expected empty name shows that the command
    // cleared it and did not merely find it empty.
    D->SetTool(9, QStringLiteral("other"), nullptr);
    D->ExecuteCommand(r.Id);
    EXPECT_EQ(D->ToolMode(), r.Mode);
    EXPECT_EQ(D->ToolClassName(), QString::fromLatin1(r.ClassName));
  }
}

TEST_F(TVectruneCommandsTest, BlockFileToolTakesItsNameFromThePointer)
{
  const QString name = QStringLiteral("/blocks/valve.vrb");
  TParams p;
  // Data is a plain pointer to a QString that stays with the caller, so name has to live until the
  // command returns. The cast is needed because the pointer is not const.
  p.Data = const_cast<QString*>(&name);
  D->ExecuteCommand(cmToolBlockFile, p);
  EXPECT_EQ(D->ToolMode(), 3);
  EXPECT_EQ(D->ToolClassName(), name);
  // Without a pointer the tool has no block to insert.
  D->ExecuteCommand(cmToolBlockFile, TParams{});
  EXPECT_EQ(D->ToolMode(), 3);
  // Empty, not the path from the call above: the earlier block name is not carried over.
  EXPECT_EQ(D->ToolClassName(), QString());
}

TEST_F(TVectruneCommandsTest, ZoomCommands)
{
  const std::pair<int32_t, int32_t> rows[] = {{cmZoom50, 50},   {cmZoom75, 75},   {cmZoom25, 25},
                                              {cmZoom150, 150}, {cmZoom200, 200}, {cmZoom125, 125},
                                              {cmZoom175, 175}, {cmActualSize, 100}};
  for (auto [id, scale] : rows) {
    SCOPED_TRACE(id);
    // 333 is no level of the table, so a command that did nothing would fail its row.
    D->SetZoomScale(333);
    D->ExecuteCommand(id);
    EXPECT_EQ(D->ZoomScale(), scale);
  }
  D->SetZoomScale(100);
  D->ExecuteCommand(cmZoomIn);
  EXPECT_EQ(D->ZoomScale(), 110);
  D->ExecuteCommand(cmZoomOut);
  // The second step out. From 110 the first returns to 100 and this one goes on to 90, so steps in
  // and out are both ten here.
  D->ExecuteCommand(cmZoomOut);
  EXPECT_EQ(D->ZoomScale(), 90);
}

TEST_F(TVectruneCommandsTest, ParameterCommandsSetTheirDefaults)
{
  TParams p;
  p.SmallValue = 0;
  D->ExecuteCommand(cmPenWidth, p);
  // The parameter counts from zero and the width from one: 0 gives 1, and 4 below gives 5.
  EXPECT_EQ(D->DefaultPenWidth, 1);
  p.SmallValue = 4;
  D->ExecuteCommand(cmPenWidth, p);
  EXPECT_EQ(D->DefaultPenWidth, 5);
  p.IntValue = 0x00FF00;
  D->ExecuteCommand(cmPenColor, p);
  EXPECT_EQ(D->DefaultPenColor, 0x00FF00);
  p.DblValue = 6.5;
  D->ExecuteCommand(cmTextHeight, p);
  EXPECT_DOUBLE_EQ(D->DefaultTextHeight, 6.5);
  // With nothing selected the font commands change the drawing's own font.
  p.Flag = true;
  D->ExecuteCommand(cmFontItalic, p);
  EXPECT_TRUE(D->Font.Style & fsItalic);
  p.SmallValue = 12;
  D->ExecuteCommand(cmCharset, p);
  // The value is a position in a list, not the charset itself: position 12 stands for 162.
  EXPECT_EQ(D->Font.Charset, 162);
}

TEST_F(TVectruneCommandsTest, OutOfRangeSmallValuesChangeNothing)
{
  const int32_t ids[] = {cmPenStyle, cmRowStyle, cmArcStyle, cmGuideTrace, cmRulerSystem, cmPageLayout,
                         cmPageOrient, cmRulerMode, cmGridType, cmCharset};
  TParams p;
  // 200 lies past the choices of every command listed, including cmCharset, which does accept 12.
  p.SmallValue = 200;
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    const QStringList before = StateOf(*D, Ui);
    D->ExecuteCommand(id, p);
    EXPECT_EQ(StateOf(*D, Ui), before);
  }
}

TEST_F(TVectruneCommandsTest, PromptCommands)
{
  struct TRow {
    int32_t Id;
    TRulerSystem System;
    const char* Caption;
    const char* Prompt;
    // Expected initial value as a number, or empty where the row does not check it.
    const char* Shown;
    const char* Typed;
    std::function<double(TVectrune&)> Result;
    double Expected;
  };
  // The first row types a decimal comma, and "7,5" must be read as 7.5. In the inch rows the typed
  // number is multiplied by 25.4: 10 gives 254 and 2 gives 50.8.
  const TRow rows[] = {
      {cmGridStep, rsMetric, "Grid Step...", "Enter the value as mm", "", "7,5",
       [](TVectrune& D) { return D.GridStep(); }, 7.5},
      // Under inches the typed step is kept unconverted.
      {cmGridStep, rsWhitworth, "Grid Step...", "Enter the value as 1/16 Inch", "", "3",
       [](TVectrune& D) { return D.GridStep(); }, 3},
      {cmMapScale, rsMetric, "Map Scale...", "Enter the value as 1/X", "50", "200",
       [](TVectrune& D) { return static_cast<double>(D.MapScale()); }, 200},
      {cmPageWidth, rsMetric, "Page Width...", "Enter the value as mm", "", "300",
       [](TVectrune& D) { return D.WorkWidth(); }, 300},
      // Inches are shown and typed, millimetres stored.
      {cmPageWidth, rsWhitworth, "Page Width...", "Enter the value as Inch", "", "10",
       [](TVectrune& D) { return D.WorkWidth(); }, 254},
      {cmPageHeight, rsWhitworth, "Page Height...", "Enter the value as Inch", "", "2",
       [](TVectrune& D) { return D.WorkHeight(); }, 50.8},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(r.Id).arg(r.System).toStdString());
    // A new component for each row, so a step or scale accepted in one row is not the starting
    // value of the next. It does not pass through the fixture's SetUp, hence the repaint setting
    // by hand.
    D = std::make_unique<TVectrune>();
    D->SetAutoRepaint(false);
    D->SetRulerSystem(r.System);
    D->SetWorkWidth(254);
    D->SetWorkHeight(254);
    Ui.ClearCalls();
    // A cancelled prompt changes nothing.
    const QStringList before = StateOf(*D, Ui);
    Ui.QueueInput(false);
    D->ExecuteCommand(r.Id);
    QStringList after = StateOf(*D, Ui);
    // Drops the count of Ui calls, which the cancelled prompt itself raised by one; all other
    // lines must match.
    after.removeLast();
    QStringList expected = before;
    expected.removeLast();
    EXPECT_EQ(after, expected);

    Ui.QueueInput(true, QString::fromLatin1(r.Typed));
    D->ExecuteCommand(r.Id);
    // The cancelled prompt and the accepted one. The assertion stops the test before back() could
    // be used on an unexpected list.
    ASSERT_EQ(Ui.Calls().size(), 2u);
    const TScriptedUi::TCall& call = Ui.Calls().back();
    EXPECT_EQ(call.Kind, TScriptedUi::ckInputFloat);
    EXPECT_EQ(call.Caption, QString::fromLatin1(r.Caption));
    EXPECT_EQ(call.Text, QString::fromLatin1(r.Prompt));
    if (*r.Shown) {
      // The number goes through the input form's own formatting, so the check does not depend on
      // how that form writes 50.
      EXPECT_EQ(call.InitialValue, TfrmInput::FloatText(QString::fromLatin1(r.Shown).toDouble()));
    }
    EXPECT_NEAR(r.Result(*D), r.Expected, 1e-9);
  }
}

TEST_F(TVectruneCommandsTest, PageSizePromptShowsInchesUnderWhitworth)
{
  D->SetRulerSystem(rsWhitworth);
  // 254 mm divided by 25.4 is the 10 inches expected in the prompt.
  D->SetWorkWidth(254);
  Ui.QueueInput(false);
  D->ExecuteCommand(cmPageWidth);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].InitialValue, TfrmInput::FloatText(10));
}

TEST_F(TVectruneCommandsTest, OffsetSelectionAsksWithThreeMillimetres)
{
  AddTestLine(0, 0, 10, 0);
  D->SelectLayerFigures(0);
  Ui.QueueInput(false);
  D->ExecuteCommand(cmOffsetSelection);
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Caption, QStringLiteral("Offset Selection..."));
  EXPECT_EQ(Ui.Calls()[0].Text, QStringLiteral("Enter the value as mm"));
  EXPECT_EQ(Ui.Calls()[0].InitialValue, TfrmInput::FloatText(3));
  // The prompt was cancelled, so no offset copy has joined the one line.
  EXPECT_EQ(D->FigureCount(), 1);
}

TEST_F(TVectruneCommandsTest, ClearAllIsOneUndoStep)
{
  AddTestLine(0, 0, 10, 0);
  AddTestBox(0, 0, 5, 5);
  const int32_t layer = D->AddLayer(QStringLiteral("second"));
  AddTestLine(1, 1, 2, 2, layer);
  const TDrawingSnapshot before = Snapshot(*D);
  D->ExecuteCommand(cmClearAll);
  EXPECT_EQ(D->FigureCount(), 0);
  D->ExecuteCommand(cmUndo);
  // A single undo has to bring back the figures of both layers; with one step per layer it would
  // restore just part of them.
  EXPECT_EQ(Snapshot(*D), before);
}
