// The typed command line: keywords and their counts, length and angle
// units, relative marks, the last point, and the three messages.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawingTestSupport.h"
#include "cad/control/VRCommandIds.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TEllipse.h"
#include "cad/figures/TPolyline.h"
#include "platform/Ui.h"

namespace {

constexpr double Pi = std::numbers::pi;

}  // namespace

// Each test types lines into the drawing D of the base fixture and then reads the figures, the
// switches and the recorded messages. Settings persist from line to line within one test, so the
// order of typed lines and table rows matters. Ui is declared before Scoped, so it outlives the
// guard that refers to it.
class TVectruneCommandLineTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    Scoped = std::make_unique<TScopedUi>(Ui);
  }
  // Undoes SetUp in reverse: the guard on Ui goes first, then the base fixture.
  void TearDown() override
  {
    Scoped.reset();
    TDrawingTest::TearDown();
  }
  /// The messages shown since the last call.
  QStringList Messages()
  {
    QStringList m;
    for (const auto& c : Ui.Calls())
      m << c.Text;
    // Clearing here ties each check to the lines typed since the previous one; without it a table
    // loop would see the messages of earlier rows again.
    Ui.ClearCalls();
    return m;
  }
  // The most recently added figure, as new ones go to the end of the list. At least one figure
  // must exist, otherwise the index is -1.
  TFigure* Last() { return D->GetFigure(D->FigureCount() - 1); }
  // Index counts from 1, so a line has points 1 and 2. Coordinates are drawing millimetres,
  // whatever unit was typed, and the tolerance absorbs rounding in the conversion.
  void ExpectPoint(TFigure* F, int32_t Index, double X, double Y)
  {
    SCOPED_TRACE(Index);
    EXPECT_NEAR(F->GetPoint(Index).X, X, 1e-9);
    EXPECT_NEAR(F->GetPoint(Index).Y, Y, 1e-9);
  }

  TScriptedUi Ui;
  std::unique_ptr<TScopedUi> Scoped;
};

TEST_F(TVectruneCommandLineTest, LengthsFollowTheUnitAndScaleSwitches)
{
  struct TRow {
    bool RealScale;
    bool Centimetres;
    double MapScale;
    double Typed;
    double Millimetres;
  };
  const TRow rows[] = {
      {false, true, 50, 2.5, 25},   // centimetres on the page
      {false, false, 50, 7, 7},     // millimetres on the page
      {true, true, 50, 100, 20},    // 100 cm real at 1:50 is 2 cm on the page
      {true, false, 200, 100, 0.5}, // 100 mm real at 1:200
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Typed);
    // Centimetres multiply by 10 and real scale divides by the map scale: 100 cm at 1:50 gives 100
    // * 10 / 50 = 20. The page rows have a map scale of 50 too, yet 7 stays 7, so the scale must
    // not count while the switch is off.
    D->CmdRealScale = r.RealScale;
    D->CmdCentimetres = r.Centimetres;
    D->SetMapScale(r.MapScale);
    EXPECT_DOUBLE_EQ(D->LengthToDrawing(r.Typed), r.Millimetres);
  }
  D->CmdDegrees = true;
  EXPECT_DOUBLE_EQ(D->AngleToRadians(180), Pi);
  // In radians the number passes through unchanged; 180 is not reduced to a single turn.
  D->CmdDegrees = false;
  EXPECT_DOUBLE_EQ(D->AngleToRadians(180), 180);
}

TEST_F(TVectruneCommandLineTest, LineInCentimetresThenMillimetres)
{
  // A new drawing starts in centimetres, so the typed 10 ends at 100 mm. Commas separate
  // parameters just as spaces do.
  D->ExecuteCommandLine(QStringLiteral("LINE 0,0,10,0"));
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(Last()->ClassName(), QStringLiteral("TLine"));
  ExpectPoint(Last(), 2, 100, 0);
  EXPECT_TRUE(Last()->Selected());
  // Keywords ignore case, and the unit stays switched for later lines: the same numbers now give a
  // line of 10 mm.
  D->ExecuteCommandLine(QStringLiteral("mm"));
  D->ExecuteCommandLine(QStringLiteral("line 0,0,10,0"));
  ASSERT_EQ(D->FigureCount(), 2);
  ExpectPoint(Last(), 2, 10, 0);
  // The figures take the drawing's default pen.
  EXPECT_EQ(Last()->PenWidth, D->DefaultPenWidth);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(TVectruneCommandLineTest, TwoParameterLinesChainFromTheLastPoint)
{
  struct TStep {
    const char* Line;
    double X1, Y1, X2, Y2;  // millimetres
  };
  // Rows depend on each other, since a two-parameter line starts where the previous one ended. In
  // the third, 15 cm - 5 = 10 and 20 - 3 = 17, giving 100, 170 mm. In the fourth, the second pair
  // is relative to the first: 1 + 2 = 3 and 1 + 3 = 4.
  const TStep steps[] = {
      {"LINE 10 20", 0, 0, 100, 200},
      {"LINE >5 >0", 100, 200, 150, 200},
      {"LINE <5 3", 150, 200, 100, 170},  // the mark holds for the second parameter too
      {"LINE 1 1 >2 3", 10, 10, 30, 40},  // a four-parameter line moves the last point as well
      {"LINE 0 0", 30, 40, 0, 0},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Line);
    D->ExecuteCommandLine(QString::fromLatin1(s.Line));
    ExpectPoint(Last(), 1, s.X1, s.Y1);
    ExpectPoint(Last(), 2, s.X2, s.Y2);
  }
  EXPECT_EQ(D->FigureCount(), 5);
}

TEST_F(TVectruneCommandLineTest, EveryNumericParameterMovesTheLastPoint)
{
  // The last point is kept in typed units, not millimetres. Parameters fill X and Y in turn, so
  // CIRCLE 1 2 3 sets X to 1, Y to 2 and then X to 3. This happens even for an unknown word or a
  // wrong count. The last row works from 2, 6: 2 + 1 = 3 and 6 - 1 = 5.
  const std::pair<const char*, TDoublePoint> rows[] = {
      {"MOVE 3 4", {3, 4}},         {"FOO 7 8", {7, 8}},          {"CIRCLE 1 2 3", {3, 2}},
      {"POLYLINE 0 0 10", {10, 0}}, {"MM 5", {5, 0}},             {"LINE 2,, 6", {2, 6}},
      {"MOVE >1 <1", {3, 5}},
  };
  for (const auto& [line, point] : rows) {
    SCOPED_TRACE(line);
    D->ExecuteCommandLine(QString::fromLatin1(line));
    EXPECT_DOUBLE_EQ(D->CmdLastPoint.X, point.X);
    EXPECT_DOUBLE_EQ(D->CmdLastPoint.Y, point.Y);
  }
}

TEST_F(TVectruneCommandLineTest, FiguresByKeyword)
{
  // With millimetres set, the numbers typed below can be compared with the figures directly.
  D->ExecuteCommandLine(QStringLiteral("MM"));
  D->ExecuteCommandLine(QStringLiteral("POLYGON 0 0 10 0 10 10"));
  // POLYGON and POLYLINE both make a TPolyline; only being closed tells them apart.
  auto* polygon = dynamic_cast<TPolyline*>(Last());
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->PointCount, 3);
  EXPECT_TRUE(polygon->IsClosed());
  D->ExecuteCommandLine(QStringLiteral("POLYLINE 0 0 10 0"));
  EXPECT_FALSE(Last()->IsClosed());
  EXPECT_EQ(Last()->PointCount, 2);

  D->ExecuteCommandLine(QStringLiteral("RECT 1 2 3 4"));
  EXPECT_EQ(Last()->ClassName(), QStringLiteral("TRectangle"));
  D->ExecuteCommandLine(QStringLiteral("CIRC 5 6 7"));
  EXPECT_EQ(Last()->ClassName(), QStringLiteral("TCircle"));
  ExpectPoint(Last(), 1, 5, 6);
  EXPECT_DOUBLE_EQ(Last()->Radius, 7);
  D->ExecuteCommandLine(QStringLiteral("ELP 5 6 7 8"));
  auto* ellipse = dynamic_cast<TEllipse*>(Last());
  ASSERT_NE(ellipse, nullptr);
  EXPECT_DOUBLE_EQ(ellipse->RadiusX, 7);
  EXPECT_DOUBLE_EQ(ellipse->RadiusY, 8);
  // One pair is one point: nothing is drawn and nothing is said.
  const int32_t count = D->FigureCount();
  D->ExecuteCommandLine(QStringLiteral("POLYLINE 1 1"));
  EXPECT_EQ(D->FigureCount(), count);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(TVectruneCommandLineTest, ArcAnglesAreTakenAsTyped)
{
  struct TRow {
    const char* Line;
    double Start, End;
    bool Invalid;
  };
  // A single angle is the end angle and the start is then 0. An unreadable angle is reported, but
  // the arc is still added with 0 in its place. The RAD row draws nothing and only switches the
  // unit for the row after it. The radius of 5 cm becomes 50 mm throughout.
  const TRow rows[] = {
      {"ARC 0 0 5 90", 0, Pi / 2, false},
      {"ARC 0 0 5 30 >60", Pi / 6, Pi / 3, false},  // the mark is dropped, the angle read as typed
      {"ARC 0 0 5 x", 0, 0, true},
      {"RAD", 0, 0, false},
      {"ARC 0 0 5 1.5", 0, 1.5, false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Line);
    const int32_t count = D->FigureCount();
    D->ExecuteCommandLine(QString::fromLatin1(r.Line));
    EXPECT_EQ(Messages(), r.Invalid ? QStringList{QStringLiteral("Invalid parameter")} : QStringList{});
    if (QString::fromLatin1(r.Line).startsWith(QLatin1String("ARC"))) {
      ASSERT_EQ(D->FigureCount(), count + 1);
      auto* arc = dynamic_cast<TArc*>(Last());
      ASSERT_NE(arc, nullptr);
      EXPECT_NEAR(arc->StartAngle, r.Start, 1e-12);
      EXPECT_NEAR(arc->EndAngle, r.End, 1e-12);
      EXPECT_DOUBLE_EQ(arc->Radius, 50);
      EXPECT_EQ(arc->ArcStyle, asOpen);
    }
  }
}

TEST_F(TVectruneCommandLineTest, RotateRoundsToWholeDegreesAboutTheSelectionCentre)
{
  TLine* typed = AddTestLine(0, 0, 10, 0);
  D->SelectLayerFigures(0);
  D->ExecuteCommandLine(QStringLiteral("ROTATE 45.6"));

  // The expected points come from a second drawing turned directly by 46 degrees, which 45.6
  // rounds to, about 5, 0, the middle of the line. That way the test need not spell out the
  // direction of rotation.
  TVectrune other;
  other.SetAutoRepaint(false);
  auto l = std::make_unique<TLine>(1, 0, 0, 10, 0, psSolid, clBlack, rsNone, other.GetLayer(0), 1, &other);
  TFigure* expected = other.AddFigure(std::move(l));
  other.SelectLayerFigures(0);
  other.RotateSelection(DoublePoint(5, 0), 46 * Pi / 180);
  for (int32_t i = 1; i <= 2; ++i)
    ExpectPoint(typed, i, expected->GetPoint(i).X, expected->GetPoint(i).Y);
  // Guards against both drawings agreeing merely because neither line turned: point 1 started at Y
  // 0.
  EXPECT_NE(typed->GetPoint(1).Y, 0);
}

TEST_F(TVectruneCommandLineTest, MoveAndSelectAll)
{
  TLine* line = AddTestLine(0, 0, 10, 0);
  // MOVE acts on the selection, so the line must be selected first. The typed 1 2 is in
  // centimetres and shifts both ends by 10, 20 mm.
  D->ExecuteCommandLine(QStringLiteral("SALL"));
  EXPECT_TRUE(line->Selected());
  D->ExecuteCommandLine(QStringLiteral("MOVE 1 2"));
  ExpectPoint(line, 1, 10, 20);
  ExpectPoint(line, 2, 20, 20);
}

TEST_F(TVectruneCommandLineTest, RealScaleSetsTheMapScale)
{
  D->ExecuteCommandLine(QStringLiteral("REALSCALE 100"));
  EXPECT_TRUE(D->CmdRealScale);
  EXPECT_EQ(D->MapScale(), 100);
  // 1000 cm at 1:100 is 1000 * 10 / 100 = 100 mm on the page.
  D->ExecuteCommandLine(QStringLiteral("LINE 0 0 1000 0"));
  ExpectPoint(Last(), 2, 100, 0);
  D->ExecuteCommandLine(QStringLiteral("PSC"));
  EXPECT_FALSE(D->CmdRealScale);
  // Without a parameter RSC only turns the switch back on; the map scale of 100 survived the
  // change to page scale.
  D->ExecuteCommandLine(QStringLiteral("RSC"));
  EXPECT_TRUE(D->CmdRealScale);
  EXPECT_EQ(D->MapScale(), 100);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(TVectruneCommandLineTest, RealScaleRefusesAScaleThatIsNotWhole)
{
  // A refused scale must leave nothing half done: the switch stays off and the map scale keeps its
  // initial 50.
  for (const char* line : {"REALSCALE 2.5", "RSC abc"}) {
    SCOPED_TRACE(line);
    D->ExecuteCommandLine(QString::fromLatin1(line));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Invalid parameter")});
    EXPECT_FALSE(D->CmdRealScale);
    EXPECT_EQ(D->MapScale(), 50);
  }
}

TEST_F(TVectruneCommandLineTest, WrongCountsAndUnknownWordsAddNothing)
{
  AddTestLine(0, 0, 10, 0);
  // A selected figure gives MOVE, ROTATE and SELECTALL something to work on, so a refused command
  // that ran anyway could show in the snapshot.
  D->SelectLayerFigures(0);
  const TDrawingSnapshot before = Snapshot(*D);
  // The counts sit just beside the valid ones: LINE takes 2 or 4, ARC 4 or 5, and POLYGON needs
  // whole pairs. The last two rows show that a keyword must match in full and that a leading space
  // is not trimmed.
  const std::pair<const char*, const char*> rows[] = {
      {"LINE 1 2 3", "Wrong Parameter count for the command"},
      {"LINE", "Wrong Parameter count for the command"},
      {"RECT 1 2 3", "Wrong Parameter count for the command"},
      {"POLYGON 1 2 3", "Wrong Parameter count for the command"},
      {"POLYLINE", "Wrong Parameter count for the command"},
      {"CIRCLE 1 2", "Wrong Parameter count for the command"},
      {"ELLIPSE 1 2 3", "Wrong Parameter count for the command"},
      {"ARC 1 2 3", "Wrong Parameter count for the command"},
      {"ARC 1 2 3 4 5 6", "Wrong Parameter count for the command"},
      {"ROTATE", "Wrong Parameter count for the command"},
      {"MOVE 1", "Wrong Parameter count for the command"},
      {"SELECTALL 1", "Wrong Parameter count for the command"},
      {"REALSCALE 1 2", "Wrong Parameter count for the command"},
      {"CIRCLES 1 2 3", "Unknown Command"},
      {" LINE 0 0 1 1", "Unknown Command"},
  };
  for (const auto& [line, message] : rows) {
    SCOPED_TRACE(line);
    D->ExecuteCommandLine(QString::fromLatin1(line));
    EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(message)});
    EXPECT_EQ(Snapshot(*D), before);
  }
  EXPECT_FALSE(D->CmdRealScale);
  // An empty line is ignored.
  D->ExecuteCommandLine(QString());
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(Snapshot(*D), before);
}

TEST_F(TVectruneCommandLineTest, EmptyParametersAreSkipped)
{
  // Comma and space each separate, so every ", " leaves an empty parameter between them. Were
  // these counted, the line would have seven parameters instead of four and be refused.
  D->ExecuteCommandLine(QStringLiteral("LINE 0, 0, 10, 0"));
  ASSERT_EQ(D->FigureCount(), 1);
  ExpectPoint(Last(), 2, 100, 0);
}

TEST_F(TVectruneCommandLineTest, UnitSwitchesByWordAndAlias)
{
  // Each row states all three switches, so a word that disturbs one it does not own is caught. The
  // state carries over from row to row, and the extra 9 after SETCM is ignored without a message.
  const std::pair<const char*, std::array<bool, 3>> rows[] = {
      // word: centimetres, degrees, real scale afterwards
      {"SETMM", {false, true, false}}, {"CM", {true, true, false}},  {"mm", {false, true, false}},
      {"SETCM 9", {true, true, false}}, {"RAD", {true, false, false}}, {"SETDEG", {true, true, false}},
      {"SETRAD", {true, false, false}}, {"DEG", {true, true, false}}, {"RSC", {true, true, true}},
      {"PAGESCALE", {true, true, false}},
  };
  for (const auto& [line, state] : rows) {
    SCOPED_TRACE(line);
    D->ExecuteCommandLine(QString::fromLatin1(line));
    EXPECT_EQ(D->CmdCentimetres, state[0]);
    EXPECT_EQ(D->CmdDegrees, state[1]);
    EXPECT_EQ(D->CmdRealScale, state[2]);
  }
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(TVectruneCommandLineTest, CommandLineCommandRunsItsText)
{
  TVectrune::TCommandParams p;
  p.Text = QStringLiteral("CIRCLE 1 1 1");
  // The command takes the same path as a typed line, with the text handed over in its parameters.
  D->ExecuteCommand(cmCommandLine, p);
  ASSERT_EQ(D->FigureCount(), 1);
  EXPECT_EQ(Last()->ClassName(), QStringLiteral("TCircle"));
}
