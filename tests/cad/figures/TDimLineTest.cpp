// The dimension figures: records byte for byte, labels, the tools, grip
// drags, the popup items, transforms and copies.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <cmath>
#include <map>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TArcDimLine.h"
#include "cad/figures/TDimLine.h"
#include "cad/figures/TModPoint.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"
#include "TestFigureClasses.h"
#include "ToolDriver.h"

namespace {

constexpr double kPi = 3.141592653589793;

/// The base part of a record of a figure without a drawing.
Bytes BaseRecord(const char* ClassName, const char* Name, double Radius, const std::vector<TDoublePoint>& Points,
                 int32_t PenWidth, int32_t PenStyle, int32_t ObjectId)
{
  Bytes r;
  r.Z(ClassName).Z(Name);
  r.U8(90, 0).U8(91, 0xFF).U8(92, 0).U8(93, 0).U8(94, 0).U8(95, 0);
  r.I32(21, 0);
  r.D(220, 0).D(221, 0).D(222, Radius).D(223, 2.0);
  r.I32(24, static_cast<int32_t>(Points.size())).I32(26, PenWidth).I32(27, 0).I32(28, PenStyle);
  r.I32(29, ObjectId).I32(30, 0).I32(31, 0).I32(33, 2);
  r.B.append(char(152));
  // The block length follows from the points: 16 bytes each, so 48 for three points and 32 for
  // two.
  r.Raw32(static_cast<uint32_t>(16 * Points.size()));
  for (const TDoublePoint& p : Points)
    r.RawD(p.X).RawD(p.Y);
  r.B.append(char(155));
  r.Raw32(4).Raw32(0);
  r.B.append(char(156));
  r.Raw32(4).Raw32(0);
  // BaseEnd closes the base part. The derived part uses the same tag numbers again with other
  // meanings, such as 180 for the user label, so items must stay on their own side of this marker.
  r.S(181, "").S(182, "").S(183, "").S(180, "BaseEnd");
  return r;
}

/// Every tagged action of a menu and its submenus, by tag.
void CollectActions(QMenu* Menu, std::map<int, QAction*>& Out)
{
  for (QAction* a : Menu->actions()) {
    if (a->menu())
      CollectActions(a->menu(), Out);
    // Actions without data are passed over. If two actions share a tag, the one met later replaces
    // the earlier one in the map.
    if (a->data().isValid())
      Out[a->data().toInt()] = a;
  }
}

TModPoint* Grip(TFigure* F, int32_t Index)
{
  // Searches by Index, not by position in the list, and returns null if the figure has no such
  // grip. The grip is borrowed, so callers look it up again after the handles are rebuilt.
  for (TModPoint* g : F->Handles)
    if (g->Index == Index)
      return g;
  return nullptr;
}

class DimLineTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterTestFigureClasses();
    // The format settings are global to the process, so a separator left by another test would
    // change the label texts.
    FormatSettings::ResetToDefaults();
    Drawing.SetMapScale(1);
  }
  // Also runs after a failed ASSERT has left the test body early, so a changed separator can't
  // leak into later tests.
  void TearDown() override { FormatSettings::ResetToDefaults(); }

  // Builds a finished figure (mode 1) on the first layer and hands it to the drawing, which owns
  // it from then on. C is passed for the diameter too, although that class keeps only two points.
  template <class T>
  T* Add(const TDoublePoint& A, const TDoublePoint& B, const TDoublePoint& C)
  {
    auto d = std::make_unique<T>(Drawing.GetLayer(0), 1, &Drawing);
    d->SetPoint(1, A);
    d->SetPoint(2, B);
    d->SetPoint(3, C);
    return static_cast<T*>(Drawing.AddFigure(std::move(d)));
  }

  TVectrune Drawing;
};

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

TEST_F(DimLineTest, LineDimensionRecordsByteForByte)
{
  // SetPoint stores what it is given. The records expect p3 as (1250, -20) even for the vertical
  // dimension, whose middle lies at y = 150; moving point 3 to the middle is left to the tools and
  // the grips.
  const TDoublePoint p1 = DoublePoint(0, 0), p2 = DoublePoint(2500, 300), p3 = DoublePoint(1250, -20);
  // Shared by the four classes. The values mostly differ from the defaults, so a setting that is
  // lost on writing or reading shows up.
  auto setLabel = [](TDimLine& D) {
    D.UserLabel = QStringLiteral("L1");
    D.LabelPrefix = QStringLiteral("a");
    D.LabelSuffix = QStringLiteral("b");
    D.FontName = QStringLiteral("Arial");
    D.TextHeight = 3.5;
    D.Bold = 1;
    D.AutoLabel = 0;
    D.TextPosition = 2;
    D.EndType = 3;
    D.Labeling = 1;
    D.ObjectId = 7;
  };
  // These items open the derived part in the same order for all four classes; only the one-byte
  // items after them differ.
  auto labelItems = [](Bytes& R) { R.S(180, "L1").S(181, "a").S(182, "b").S(183, "Arial").D(220, 3.5); };

  struct Case {
    std::unique_ptr<TDimLine> Figure;
    const char* ClassName;
    Bytes Want;
  };
  std::vector<Case> cases;
  for (const char* cls : {"THDimLine", "TVDimLine"}) {
    std::unique_ptr<TDimLine> d;
    // The second letter tells the two names apart, H for horizontal and V for vertical.
    if (cls[1] == 'H')
      d = std::make_unique<THDimLine>(nullptr, 1, nullptr);
    else
      d = std::make_unique<TVDimLine>(nullptr, 1, nullptr);
    Bytes want = BaseRecord(cls, "D1", 0, {p1, p2, p3}, -1, -1, 7);
    labelItems(want);
    // In this family 93 is the text position (2), 94 the end type (3) and 95 the labeling (1).
    want.U8(90, 1).U8(91, 0).U8(92, 0).U8(93, 2).U8(94, 3).U8(95, 1);
    cases.push_back({std::move(d), cls, want});
  }
  {
    auto a = std::make_unique<TADimLine>(nullptr, 1, nullptr);
    a->AlwaysHorizontal = 1;
    Bytes want = BaseRecord("TADimLine", "D1", 0, {p1, p2, p3}, -1, -1, 7);
    labelItems(want);
    // AlwaysHorizontal takes tag 93 here, which pushes the other three up by one: text position
    // 94, end type 95, labeling 96.
    want.U8(90, 1).U8(91, 0).U8(92, 0).U8(93, 1).U8(94, 2).U8(95, 3).U8(96, 1);
    cases.push_back({std::move(a), "TADimLine", want});
  }
  {
    auto c = std::make_unique<TCDimLine>(nullptr, 1, nullptr);
    c->InnerGuide = 1;
    c->OuterGuide = 0;
    // Two points only. The loop below sets a third on this figure as well, and the record must not
    // show it.
    Bytes want = BaseRecord("TCDimLine", "D1", 0, {p1, p2}, -1, -1, 7);
    labelItems(want);
    // Laid out as for the aligned dimension, with the inner guide at 97 and the outer guide at 98
    // added.
    want.U8(90, 1).U8(91, 0).U8(92, 0).U8(93, 1).U8(94, 2).U8(95, 3).U8(96, 1).U8(97, 1).U8(98, 0);
    cases.push_back({std::move(c), "TCDimLine", want});
  }
  for (Case& k : cases) {
    SCOPED_TRACE(k.ClassName);
    TDimLine& d = *k.Figure;
    d.SetPoint(1, p1);
    d.SetPoint(2, p2);
    d.SetPoint(3, p3);
    setLabel(d);
    d.Name = QStringLiteral("D1");
    // A colour other than the default, so that the black read back below proves the record doesn't
    // carry it.
    d.TextColor = clRed;
    EXPECT_EQ(RecordOf(d).toHex(), k.Want.B.toHex());

    auto back = ReadRecord(k.Want.B);
    auto* read = dynamic_cast<TDimLine*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ClassName(), QString::fromLatin1(k.ClassName));
    EXPECT_EQ(read->UserLabel, QStringLiteral("L1"));
    EXPECT_EQ(read->FontName, QStringLiteral("Arial"));
    EXPECT_EQ(read->TextHeight, 3.5);
    EXPECT_EQ(read->Bold, 1);
    EXPECT_EQ(read->AutoLabel, 0);
    EXPECT_EQ(read->TextPosition, 2);
    EXPECT_EQ(read->EndType, 3);
    EXPECT_EQ(read->Labeling, 1);
    // The label colour is not stored.
    EXPECT_EQ(read->TextColor, clBlack);
    // Writing the figure again also catches stored settings that were lost in reading but aren't
    // compared one by one above.
    EXPECT_EQ(RecordOf(*read).toHex(), k.Want.B.toHex());
  }
}

TEST_F(DimLineTest, TagsFromNinetyThreeOnMeanOneThingPerFamily)
{
  const TDoublePoint p = DoublePoint(0, 0);
  auto record = [&](const char* Class) {
    Bytes r = BaseRecord(Class, "D2", 0, {p, p, p}, -1, -1, 1);
    // The same bytes go to both families. Tag 94 with value 2 is the end type for the horizontal
    // dimension but the text position for the aligned one, and tag 96 with value 5 is a labeling
    // only for the latter.
    r.U8(93, 1).U8(94, 2).U8(95, 0).U8(96, 5).U8(97, 1);
    return r;
  };
  auto h = ReadRecord(record("THDimLine").B);
  auto* hd = dynamic_cast<THDimLine*>(h.get());
  ASSERT_NE(hd, nullptr);
  EXPECT_EQ(hd->TextPosition, 1);
  EXPECT_EQ(hd->EndType, 2);
  EXPECT_EQ(hd->Labeling, 0);

  auto a = ReadRecord(record("TADimLine").B);
  auto* ad = dynamic_cast<TADimLine*>(a.get());
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->AlwaysHorizontal, 1);
  EXPECT_EQ(ad->TextPosition, 2);
  EXPECT_EQ(ad->EndType, 0);
  EXPECT_EQ(ad->Labeling, 5);

  // A flag byte other than 1 is off; a missing tag keeps the default.
  Bytes two = BaseRecord("TCDimLine", "D3", 0, {p, p}, -1, -1, 1);
  // 93 with value 2 turns AlwaysHorizontal off, and 97 with value 2 leaves the inner guide off.
  // Tag 98 is absent, so the outer guide keeps its default of 1.
  two.U8(93, 2).U8(97, 2);
  auto c = ReadRecord(two.B);
  auto* cd = dynamic_cast<TCDimLine*>(c.get());
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->AlwaysHorizontal, 0);
  EXPECT_EQ(cd->InnerGuide, 0);
  EXPECT_EQ(cd->OuterGuide, 1);
  // The base part does hold an empty item 181, but there it isn't the prefix. With no 181 after
  // BaseEnd the default diameter sign stays.
  EXPECT_EQ(cd->LabelPrefix, QString(QChar(0xD8)));
  EXPECT_EQ(cd->PointCount, 2);
}

TEST_F(DimLineTest, ArcDimensionRecordFollowsTheArcRecord)
{
  TArcDimLine d(nullptr, 1.5, -2, 12, 0.25, 2.5, 1, nullptr);
  d.Name = QStringLiteral("ArcDimLine1");
  d.ObjectId = 9;
  d.UserLabel = QStringLiteral("A");
  d.TextHeight = 2.5;
  d.GuideLength = 4;
  d.Italic = 1;
  d.DrawGuides = 0;
  d.DimPosition = 1;
  d.TextColor = clBlue;
  const TDoublePoint c = DoublePoint(1.5, -2);

  // The centre fills all three base points, and the radius stands in the base part under 222.
  Bytes want = BaseRecord("TArcDimLine", "ArcDimLine1", 12, {c, c, c}, 1, psSolid, 9);
  // The arc part comes next and repeats the radius under 222, while 220 and 221 now hold the start
  // and end angles.
  want.U8(90, bsClear).U8(91, asOpen).I32(20, clWhite).D(222, 12).D(220, 0.25).D(221, 2.5);
  // Suffix and font were never set on the figure, so the degree sign (0xB0) and Courier New are
  // the defaults. Tag 230 is the text height and 231 the guide length.
  want.S(180, "A").S(181, "").S(182, "\xB0").S(183, "Courier New").D(230, 2.5).D(231, 4);
  want.U8(100, 0).U8(101, 1).U8(102, 1).U8(103, 0).U8(104, 1);
  EXPECT_EQ(RecordOf(d).toHex(), want.B.toHex());

  auto back = ReadRecord(want.B);
  auto* read = dynamic_cast<TArcDimLine*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Radius, 12);
  EXPECT_EQ(read->StartAngle, 0.25);
  EXPECT_EQ(read->GuideLength, 4);
  EXPECT_EQ(read->DrawGuides, 0);
  EXPECT_EQ(read->DimPosition, 1);
  EXPECT_EQ(read->LabelSuffix, QString(QChar(0xB0)));
  EXPECT_EQ(read->TextColor, clBlack);
  EXPECT_EQ(RecordOf(*read).toHex(), want.B.toHex());
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

TEST_F(DimLineTest, MeasuredLabels)
{
  // A label is distance times map scale, read as millimetres: 2500 at scale 1 gives 2,5 m, or 8,2
  // ft after conversion, and the 3-4-5 case at scale 1000 gives 5 m. The horizontal dimension
  // measures X alone and the vertical one Y alone, hence 0,3 m from 300. Both tie cases use values
  // that binary holds exactly, so 1.125 and 1.375 really lie halfway.
  struct Case {
    const char* Name;
    char Class;
    TDoublePoint B;
    long double MapScale;
    bool Imperial;
    const char* Prefix;
    const char* Suffix;
    QChar Separator;
    QString Want;
  } cases[] = {
      {"horizontal metres", 'H', DoublePoint(2500, 300), 1, false, "", "", ',', QStringLiteral("2,5 m")},
      {"horizontal feet", 'H', DoublePoint(2500, 300), 1, true, "", "", ',', QStringLiteral("8,2 ft")},
      {"vertical", 'V', DoublePoint(2500, 300), 1, false, "", "", ',', QStringLiteral("0,3 m")},
      {"aligned", 'A', DoublePoint(3, 4), 1000, false, "", "", ',', QStringLiteral("5 m")},
      {"tie rounds to even (down)", 'H', DoublePoint(1.125, 0), 1000, false, "", "", ',', QStringLiteral("1,12 m")},
      {"tie rounds to even (up)", 'H', DoublePoint(1.375, 0), 1000, false, "", "", ',', QStringLiteral("1,38 m")},
      {"prefix and suffix", 'A', DoublePoint(0, 2500), 1, false, "L=", " (d)", ',', QStringLiteral("L=2,5 m (d)")},
      {"decimal point", 'H', DoublePoint(2500, 0), 1, false, "", "", '.', QStringLiteral("2.5 m")},
      {"diameter", 'C', DoublePoint(100, 0), 1000, false, "\xD8", "", ',', QString(QChar(0xD8)) + "100 m"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Separator, scale and ruler system outlive a case, so each case sets all three before it
    // makes its figure.
    FormatSettings::Global().DecimalSeparator = k.Separator;
    Drawing.SetMapScale(k.MapScale);
    Drawing.SetRulerSystem(k.Imperial ? rsWhitworth : rsMetric);
    std::unique_ptr<TDimLine> d;
    switch (k.Class) {
    case 'H': d = std::make_unique<THDimLine>(nullptr, 1, &Drawing); break;
    case 'V': d = std::make_unique<TVDimLine>(nullptr, 1, &Drawing); break;
    case 'A': d = std::make_unique<TADimLine>(nullptr, 1, &Drawing); break;
    default: d = std::make_unique<TCDimLine>(nullptr, 1, &Drawing); break;
    }
    d->SetPoint(1, DoublePoint(0, 0));
    d->SetPoint(2, k.B);
    // The diameter is left with its own default prefix, so its row tests that default and the
    // Prefix column isn't applied.
    if (k.Class != 'C')
      d->LabelPrefix = QString::fromLatin1(k.Prefix);
    d->LabelSuffix = QString::fromLatin1(k.Suffix);
    EXPECT_EQ(d->Label(), k.Want);
    // The figure holds the scale as a double while the drawing is given a long double. 1 and 1000
    // convert exactly, so plain equality works.
    EXPECT_EQ(d->MapScale, static_cast<double>(k.MapScale));
  }
  FormatSettings::ResetToDefaults();
  Drawing.SetRulerSystem(rsMetric);

  // Without a drawing the scale is 1; a trace has no label.
  THDimLine free(nullptr, 1, nullptr);
  // Only point 2 is set: the expected 1,5 m relies on point 1 starting at the origin.
  free.SetPoint(2, DoublePoint(1500, 0));
  EXPECT_EQ(free.Label(), QStringLiteral("1,5 m"));
  free.Mode = 0;
  EXPECT_EQ(free.Label(), QString());
}

TEST_F(DimLineTest, UserLabelAndTheAutoLabelItem)
{
  auto* h = Add<THDimLine>(DoublePoint(0, 0), DoublePoint(2000, 0), DoublePoint(1000, 10));
  TScriptedUi ui;
  TScopedUi scope(ui);

  // A cancelled box must change nothing, so the measured 2 m is still the label afterwards.
  ui.QueueInput(false);
  EXPECT_FALSE(h->EditDialog());
  EXPECT_EQ(h->AutoLabel, 1);
  EXPECT_EQ(h->Label(), QStringLiteral("2 m"));

  ui.QueueInput(true, QStringLiteral("Boru çapı"));
  // Cleared so that the 1 checked below can only come from the accepted dialog.
  h->Modified = 0;
  EXPECT_TRUE(h->EditDialog());
  // The cancelled box counts as a call too, so the accepted one is at index 1.
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[1].Caption, QStringLiteral("Dimension Label"));
  EXPECT_EQ(ui.Calls()[1].Text, QStringLiteral("Enter New Label Text"));
  EXPECT_EQ(ui.Calls()[1].InitialValue, QStringLiteral("Label"));
  EXPECT_EQ(h->AutoLabel, 0);
  EXPECT_EQ(h->Modified, 1);
  EXPECT_EQ(h->Label(), QStringLiteral("Boru çapı"));

  QMenu menu;
  int32_t tag = 40;
  // The menu has to be built before an item is run, because building it records the first tag that
  // the item number is measured from.
  h->BuildContextMenu(&menu, tag);
  // Offset 5 is AutoLabel. It switches from 0 back to 1, and the measured text replaces the user's
  // text again.
  h->RunContextMenuItem(40 + 5);
  EXPECT_EQ(h->AutoLabel, 1);
  EXPECT_EQ(h->Label(), QStringLiteral("2 m"));

  // The arc dimension's label box works the same way.
  TArcDimLine arc(nullptr, 0, 0, 10, 0, kPi / 2, 1, &Drawing);
  ui.QueueInput(true, QStringLiteral("Açı"));
  EXPECT_TRUE(arc.EditDialog());
  EXPECT_EQ(arc.Label(), QStringLiteral("Açı"));
  EXPECT_EQ(ui.Calls().back().Caption, QStringLiteral("Dimension Label"));
}

TEST_F(DimLineTest, ArcDimensionLabelsItsSweep)
{
  const QString deg(QChar(0xB0));
  // The sweep runs from start to end and wraps past a full turn: 270 to 90 degrees is 180, not
  // -180. Equal angles count as a full circle, 360, and not as nothing.
  struct Case {
    double Start, End;
    QString Want;
  } cases[] = {
      {0, kPi / 2, "90" + deg},
      {3 * kPi / 2, kPi / 2, "180" + deg},
      {1, 1, "360" + deg},
      {0, 0.5 * kPi / 180, "0" + deg},   // half a degree: a tie goes to even
      {0, 1.5 * kPi / 180, "2" + deg},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Want.toStdString());
    TArcDimLine d(nullptr, 0, 0, 10, k.Start, k.End, 1, &Drawing);
    EXPECT_EQ(d.Label(), k.Want);
  }
  TArcDimLine d(nullptr, 0, 0, 10, 0, kPi, 1, &Drawing);
  d.LabelPrefix = QStringLiteral("a=");
  EXPECT_EQ(d.Label(), "a=180" + deg);
  // The same figure turned into a trace loses its label, prefix included.
  d.Mode = 0;
  EXPECT_EQ(d.Label(), QString());
}

// ---------------------------------------------------------------------------
// Tools
// ---------------------------------------------------------------------------

TEST_F(DimLineTest, ToolsChooseTheLabelingByTheTenUnitRule)
{
  // The limit is strict: 9 apart moves the label outside, with labeling 2 for the horizontal
  // dimension and 1 for the vertical one, while exactly 10 keeps it inside with 0.
  struct Case {
    const char* Class;
    double Apart;
    uint8_t Want;
  } cases[] = {
      {"THDimLine", 9, 2}, {"THDimLine", 10, 0}, {"TVDimLine", 9, 1}, {"TVDimLine", 10, 0},
  };
  TToolDriver tool(Drawing);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.Class) + " " + std::to_string(k.Apart));
    const bool h = k.Class[1] == 'H';
    // The second point goes along the axis that the class measures, so Apart is the measured
    // distance itself.
    const TDoublePoint b = h ? DoublePoint(k.Apart, 0) : DoublePoint(0, k.Apart);
    ASSERT_TRUE(tool.SetTool(QString::fromLatin1(k.Class)));
    EXPECT_EQ(tool.Click(0, 0), nullptr);
    EXPECT_EQ(tool.CurrentTrace()->Mode, 0);
    EXPECT_EQ(tool.CurrentTrace()->PenColor, clLime);
    tool.MoveTo(b.X, b.Y);
    // Line dimensions take three clicks, and only the last one returns a figure.
    EXPECT_EQ(tool.Click(b.X, b.Y), nullptr);
    // Neither coordinate is the middle of the measured points, 4.5 or 5, so a third point stored
    // as clicked would fail the checks below.
    tool.MoveTo(30, 40);
    auto* d = dynamic_cast<TDimLine*>(tool.Click(30, 40));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Mode, 1);
    EXPECT_EQ(d->Labeling, k.Want);
    ExpectPoint(d->GetPoint(2), b.X, b.Y);
    // Point 3 keeps only the coordinate that places the dimension line.
    if (h)
      ExpectPoint(d->GetPoint(3), k.Apart / 2, 40);
    else
      ExpectPoint(d->GetPoint(3), 30, k.Apart / 2);
  }

  // The aligned dimension's line point slides onto the bisector.
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TADimLine")));
  tool.Click(0, 0);
  tool.MoveTo(100, 0);
  tool.Click(100, 0);
  tool.MoveTo(80, 12);
  auto* a = dynamic_cast<TADimLine*>(tool.Click(80, 12));
  ASSERT_NE(a, nullptr);
  // The bisector of (0, 0) and (100, 0) is x = 50. The clicked point (80, 12) keeps its distance
  // of 12 from the measured line and loses its offset along it.
  ExpectPoint(a->GetPoint(3), 50, 12);
}

TEST_F(DimLineTest, DiameterToolCompletesAfterTwoClicks)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TCDimLine")));
  EXPECT_EQ(tool.Click(0, 0), nullptr);
  tool.MoveTo(30, 40);
  auto* c = dynamic_cast<TCDimLine*>(tool.Click(30, 40));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->PointCount, 2);
  ExpectPoint(c->GetPoint(2), 30, 40);
  EXPECT_EQ(c->AlwaysHorizontal, 1);
  // From (0, 0) to (30, 40) is 50 units, which is 0,05 m at map scale 1.
  EXPECT_EQ(c->Label(), QString(QChar(0xD8)) + QStringLiteral("0,05 m"));
}

TEST_F(DimLineTest, ArcDimensionToolGuidesReachTheCentre)
{
  TToolDriver tool(Drawing);
  ASSERT_TRUE(tool.SetTool(QStringLiteral("TArcDimLine")));
  tool.Click(0, 0);
  EXPECT_EQ(tool.CurrentTrace()->Mode, 0);
  // The trace is kept apart from the drawing, so its drawing pointer stays null until the real
  // figure is made.
  EXPECT_EQ(tool.CurrentTrace()->Drawing, nullptr);
  tool.MoveTo(10, 0);
  // The first click sets the centre, this one the radius of 10 and the start angle of 0, and the
  // third the end angle.
  tool.Click(10, 0);
  tool.MoveTo(0, 10);
  auto* d = dynamic_cast<TArcDimLine*>(tool.Click(0, 10));
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->Radius, 10);
  // Equal to the radius, so the guides run from the arc all the way to the centre.
  EXPECT_DOUBLE_EQ(d->GuideLength, 10);
  EXPECT_NEAR(d->EndAngle, kPi / 2, 1e-6);
  EXPECT_EQ(d->Label(), "90" + QString(QChar(0xB0)));
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

TEST_F(DimLineTest, LineDimensionGripDrags)
{
  TToolDriver tool(Drawing);
  // Steps build on each other: each one starts from the points and the labeling that the step
  // before it left.
  struct Step {
    int32_t Grip;
    TDoublePoint To, Want1, Want2, Want3;
    uint8_t Labeling;
  };
  // Dragging grip 3 to (10, 30) moves the horizontal dimension line to y = 30 but keeps x at the
  // middle, 50. Grip 2 at (5, 0) then leaves 5 units, so the label goes outside (2) and point 3
  // moves to x = 2.5. The vertical case also ends 5 apart, but through grip 1, and there the
  // labeling stays 0. For the aligned one the new bisector is y = 50, which takes point 3 from
  // (50, 20) to (50, 50).
  struct Case {
    const char* Name;
    TDimLine* Figure;
    std::vector<Step> Steps;
  } cases[] = {
      {"horizontal",
       Add<THDimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20)),
       {{3, DoublePoint(10, 30), DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 30), 0},
        {2, DoublePoint(5, 0), DoublePoint(0, 0), DoublePoint(5, 0), DoublePoint(2.5, 30), 2}}},
      {"vertical",
       Add<TVDimLine>(DoublePoint(0, 0), DoublePoint(0, 100), DoublePoint(20, 50)),
       {{3, DoublePoint(30, 10), DoublePoint(0, 0), DoublePoint(0, 100), DoublePoint(30, 50), 0},
        {1, DoublePoint(0, 95), DoublePoint(0, 95), DoublePoint(0, 100), DoublePoint(30, 97.5), 0}}},
      {"aligned",
       Add<TADimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 10)),
       {{3, DoublePoint(80, 20), DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20), 0},
        {2, DoublePoint(0, 100), DoublePoint(0, 0), DoublePoint(0, 100), DoublePoint(50, 50), 0}}},
      {"diameter",
       Add<TCDimLine>(DoublePoint(-10, 0), DoublePoint(10, 0), DoublePoint(0, 0)),
       {{2, DoublePoint(20, 0), DoublePoint(-10, 0), DoublePoint(20, 0), DoublePoint(5, 0), 0}}},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.Name);
    k.Figure->Select();
    // One grip for each point, so the diameter has two.
    EXPECT_EQ(k.Figure->Handles.size(), k.Figure->PointCount >= 3 ? 3u : 2u);
    for (const Step& s : k.Steps) {
      SCOPED_TRACE(s.Grip);
      TModPoint* g = Grip(k.Figure, s.Grip);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->Kind, gkLineEnd);
      EXPECT_EQ(g->Color, clBlue);
      tool.DragGrip(g, s.To.X, s.To.Y);
      ExpectPoint(k.Figure->GetPoint(1), s.Want1.X, s.Want1.Y);
      ExpectPoint(k.Figure->GetPoint(2), s.Want2.X, s.Want2.Y);
      if (k.Figure->PointCount >= 3)
        ExpectPoint(k.Figure->GetPoint(3), s.Want3.X, s.Want3.Y);
      EXPECT_EQ(k.Figure->Labeling, s.Labeling);
      // A region worked out for the old shape would no longer fit, so a drag must leave none
      // behind.
      EXPECT_FALSE(k.Figure->Region.has_value());
      EXPECT_EQ(k.Figure->Modified, 1);
      // Puts the grips where the points are now. The next step has to fetch its grip again, as the
      // old pointer may no longer be valid.
      k.Figure->RebuildHandles();
    }
  }
}

TEST_F(DimLineTest, ArcDimensionGuideAndRadiusGrips)
{
  TToolDriver tool(Drawing);
  // Grip 4 sets the radius and grip 5 the guide length. The guide is never longer than the radius,
  // so 5 becomes 3 when the radius shrinks to 3. A guide equal to the radius grows with it, from
  // 10 to 15, while a shorter one keeps its length. Grip 5 dropped 3 from the centre gives 10 - 3
  // = 7.
  struct Case {
    const char* Name;
    double Guide;
    int32_t Grip;
    TDoublePoint To;
    double WantRadius, WantGuide;
  } cases[] = {
      {"guides at the centre follow the radius", 10, 4, DoublePoint(15, 0), 15, 15},
      {"a guide longer than the radius is cut", 5, 4, DoublePoint(3, 0), 3, 3},
      {"a shorter guide stays", 5, 4, DoublePoint(0, 20), 20, 5},
      {"the guide grip sets the length", 5, 5, DoublePoint(0, 3), 10, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto* d = static_cast<TArcDimLine*>(Drawing.AddFigure(
        std::make_unique<TArcDimLine>(Drawing.GetLayer(0), 0, 0, 10, 0, kPi / 2, 1, &Drawing)));
    // Set before Select, because the place of the guide grip is worked out from it when the
    // handles are built.
    d->GuideLength = k.Guide;
    d->Select();
    TModPoint* guide = Grip(d, 5);
    ASSERT_NE(guide, nullptr);
    // On the middle radius, Radius - GuideLength from the centre.
    const double r = 10 - k.Guide;
    // The sweep is 0 to 90 degrees, so its middle is at 45. With a guide of 10 the distance r is 0
    // and the grip sits on the centre itself.
    EXPECT_NEAR(guide->X, r * std::cos(kPi / 4), 1e-9);
    EXPECT_NEAR(guide->Y, r * std::sin(kPi / 4), 1e-9);
    tool.DragGrip(Grip(d, k.Grip), k.To.X, k.To.Y);
    EXPECT_DOUBLE_EQ(d->Radius, k.WantRadius);
    EXPECT_DOUBLE_EQ(d->GuideLength, k.WantGuide);
    // The figures stay in the drawing, so each one is deselected before the next case selects its
    // own.
    d->Deselect();
  }
  // Without guides there is no guide grip.
  auto* d = static_cast<TArcDimLine*>(
      Drawing.AddFigure(std::make_unique<TArcDimLine>(Drawing.GetLayer(0), 0, 0, 10, 0, 1, 1, &Drawing)));
  // Has to come before Select too: the flag decides whether grip 5 is made at all, while the
  // radius grip 4 is there either way.
  d->DrawGuides = 0;
  d->Select();
  EXPECT_EQ(Grip(d, 5), nullptr);
  EXPECT_NE(Grip(d, 4), nullptr);
}

TEST_F(DimLineTest, DiameterRotateGripsTurnAboutItsMiddle)
{
  auto* c = Add<TCDimLine>(DoublePoint(0, 0), DoublePoint(20, 0), DoublePoint(10, 0));
  std::vector<TModPoint*> grips;
  c->BuildRotateHandles(grips);
  // Five grips, with the turning centre last; it sits halfway between (0, 0) and (20, 0).
  ASSERT_EQ(grips.size(), 5u);
  EXPECT_EQ(grips[4]->Kind, gkRotateCentre);
  EXPECT_EQ(grips[4]->X, 10);
  EXPECT_EQ(grips[4]->Y, 0);
  EXPECT_EQ(grips[4]->Color, clRed);
  EXPECT_EQ(grips[0]->Kind, gkRotateCorner);
  EXPECT_EQ(grips[0]->Color, 32768);
  ExpectPoint(c->RotationCenter(), 10, 0);
  // These grips were collected in a local list, so the test takes them off the drawing itself.
  for (TModPoint* g : grips)
    Drawing.RemoveModPoint(g);
}

// ---------------------------------------------------------------------------
// Popup items
// ---------------------------------------------------------------------------

TEST_F(DimLineTest, PopupItemsAndTheirCounts)
{
  auto* h = Add<THDimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20));
  auto* v = Add<TVDimLine>(DoublePoint(0, 0), DoublePoint(0, 100), DoublePoint(20, 50));
  auto* a = Add<TADimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20));
  auto* c = Add<TCDimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 0));
  auto* arc = static_cast<TArcDimLine*>(
      Drawing.AddFigure(std::make_unique<TArcDimLine>(Drawing.GetLayer(0), 0, 0, 10, 0.5, 2, 1, &Drawing)));

  // Offset counts from the first tag of the menu. Done looks at the live figure after the item has
  // run, so it tests the effect and not just the caption.
  struct Item {
    int32_t Offset;
    const char* Caption;
    std::function<bool()> Done;
  };
  // Advance is how many tags a menu takes up: 18 for the horizontal dimension means 100 to 117.
  // Within the line dimensions a choice follows from its offset: end type is offset - 1, text
  // position offset - 7 and labeling offset - 11, so 16 gives labeling 5. The aligned and diameter
  // menus have fewer labeling items, and Always Horizontal takes 14 there.
  struct Case {
    const char* Name;
    TFigure* Figure;
    int32_t Advance;
    std::vector<Item> Items;
  } cases[] = {
      {"horizontal",
       h,
       18,
       {{3, "DotEnd", [&] { return h->EndType == 2; }},
        {5, "AutoLabel", [&] { return h->AutoLabel == 0; }},
        {9, "Below Line", [&] { return h->TextPosition == 2; }},
        {12, "Left", [&] { return h->Labeling == 1; }},
        {16, "RightTop", [&] { return h->Labeling == 5; }}}},
      {"vertical", v, 18, {{17, "RightBottom", [&] { return v->Labeling == 6; }}, {11, "Inside", [&] {
                                                                                      return v->Labeling == 0;
                                                                                    }}}},
      {"aligned",
       a,
       15,
       {{1, "ClearEnd", [&] { return a->EndType == 0; }},
        {14, "Always Horizontal", [&] { return a->AlwaysHorizontal == 1; }},
        {7, "On Line", [&] { return a->TextPosition == 0; }}}},
      {"diameter",
       c,
       17,
       {{15, "Inner Guide", [&] { return c->InnerGuide == 1; }},
        {16, "Outer Guide", [&] { return c->OuterGuide == 0; }},
        {14, "Always Horizontal", [&] { return c->AlwaysHorizontal == 0; }},
        {13, "Right", [&] { return c->Labeling == 2; }}}},
      {"arc",
       arc,
       5,
       {{0, "Draw Guides", [&] { return arc->DrawGuides == 0; }},
        {2, "Outside Arc", [&] { return arc->DimPosition == 1; }},
        {3, "Invert Arc", [&] { return arc->StartAngle == 2 && arc->EndAngle == 0.5; }},
        {4, "AutoLabel", [&] { return arc->AutoLabel == 0; }},
        {1, "Inside Arc", [&] { return arc->DimPosition == 0; }}}},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.Name);
    QMenu menu;
    int32_t tag = 100;
    k.Figure->BuildContextMenu(&menu, tag);
    // The tag is passed by reference and moved past the items used, so another menu part can carry
    // on from it without a clash.
    EXPECT_EQ(tag, 100 + k.Advance);
    EXPECT_EQ(k.Figure->MenuTagBase, 100);
    std::map<int, QAction*> actions;
    CollectActions(&menu, actions);
    // Items run one after another on the same figure, so order counts: the arc is first set to
    // Outside and last back to Inside, which shows a change both times.
    for (const Item& it : k.Items) {
      SCOPED_TRACE(it.Caption);
      // Stops here if the tag is missing, since the lookup with [] below would add a null action
      // and then use it.
      ASSERT_TRUE(actions.count(100 + it.Offset));
      EXPECT_EQ(actions[100 + it.Offset]->text(), QString::fromLatin1(it.Caption));
      // Put into the opposite state first, so that the checks after the run prove the item itself
      // dropped the region and set Modified.
      k.Figure->Region = TRegion();
      k.Figure->Modified = 0;
      k.Figure->RunContextMenuItem(100 + it.Offset);
      EXPECT_TRUE(it.Done());
      EXPECT_FALSE(k.Figure->Region.has_value());
      EXPECT_EQ(k.Figure->Modified, 1);
    }
  }
  // The current end type and AutoLabel carry check marks.
  QMenu menu;
  // Starting from 0 makes the tags equal to the offsets. The marks follow what the loop above
  // left: DotEnd (3) was chosen and AutoLabel (5) was switched off.
  int32_t tag = 0;
  h->BuildContextMenu(&menu, tag);
  std::map<int, QAction*> actions;
  CollectActions(&menu, actions);
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_FALSE(actions[2]->isChecked());
  EXPECT_FALSE(actions[5]->isChecked());
}

// ---------------------------------------------------------------------------
// Transforms and copies
// ---------------------------------------------------------------------------

TEST_F(DimLineTest, OnlyTheAlignedDimensionTurns)
{
  auto* h = Add<THDimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20));
  auto* v = Add<TVDimLine>(DoublePoint(0, 0), DoublePoint(0, 100), DoublePoint(20, 50));
  auto* a = Add<TADimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20));
  for (TDimLine* d : {static_cast<TDimLine*>(h), static_cast<TDimLine*>(v), static_cast<TDimLine*>(a)}) {
    // The horizontal and vertical dimensions have to ignore both calls, since a turn would take
    // them off the axis they measure.
    d->Rotate(DoublePoint(0, 0), kPi / 2);
    d->Mirror(DoublePoint(0, 0), DoublePoint(1, 1));
  }
  ExpectPoint(h->GetPoint(2), 100, 0);
  ExpectPoint(h->GetPoint(3), 50, 20);
  ExpectPoint(v->GetPoint(2), 0, 100);
  // Turned to (0, 100), then mirrored across y = x.
  ExpectPoint(a->GetPoint(2), 100, 0, 1e-9);
  // Point 3 goes from (50, 20) to (-20, 50) and then to (50, -20). Point 2 ends where it began, so
  // this is the check that shows the figure has moved. The tolerance covers the rounding in the
  // sine and cosine.
  ExpectPoint(a->GetPoint(3), 50, -20, 1e-9);
}

TEST_F(DimLineTest, ClonesAreRealCopies)
{
  auto* h = Add<THDimLine>(DoublePoint(0, 0), DoublePoint(100, 0), DoublePoint(50, 20));
  auto* c = Add<TCDimLine>(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 0));
  // Settings other than the defaults, so a clone that was merely built anew would differ in its
  // record.
  h->UserLabel = QStringLiteral("x");
  h->Labeling = 4;
  h->EndType = 2;
  c->InnerGuide = 1;
  c->AlwaysHorizontal = 0;
  for (TDimLine* d : {static_cast<TDimLine*>(h), static_cast<TDimLine*>(c)}) {
    SCOPED_TRACE(d->ClassName().toStdString());
    std::unique_ptr<TFigure> copy = d->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), d);
    EXPECT_EQ(copy->ClassName(), d->ClassName());
    // The copy points to the same layer and drawing as its source; these aren't duplicated.
    EXPECT_EQ(copy->Layer, d->Layer);
    EXPECT_EQ(copy->Drawing, d->Drawing);
    // Same record but for the name and object id.
    copy->Name = d->Name;
    copy->ObjectId = d->ObjectId;
    // Comparing whole records covers each stored setting at once, so a new stored field is checked
    // here without another line.
    EXPECT_EQ(RecordOf(*copy).toHex(), RecordOf(*d).toHex());
  }
  // A plain TDimLine copies itself too.
  TDimLine base(TDimLine::StaticClass(), nullptr, 1, nullptr);
  // The plain class is told its class through the constructor, and its defaults are asked for
  // explicitly before the changes below.
  base.SetDefaults();
  base.SetPoint(2, DoublePoint(4, 4));
  base.UserLabel = QStringLiteral("b");
  std::unique_ptr<TFigure> copy = base.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), &base);
  EXPECT_EQ(static_cast<TDimLine*>(copy.get())->UserLabel, QStringLiteral("b"));
  ExpectPoint(copy->GetPoint(2), 4, 4);

  // The arc dimension copies its geometry; its label settings are the defaults.
  TArcDimLine arc(nullptr, 1, 2, 10, 0.5, 1.5, 1, &Drawing);
  arc.FontName = QStringLiteral("Arial");
  arc.TextHeight = 7;
  arc.DrawGuides = 0;
  std::unique_ptr<TFigure> arcCopy = arc.Clone();
  auto* ac = dynamic_cast<TArcDimLine*>(arcCopy.get());
  ASSERT_NE(ac, nullptr);
  EXPECT_EQ(ac->Radius, 10);
  EXPECT_EQ(ac->StartAngle, 0.5);
  ExpectPoint(ac->GetPoint(1), 1, 2);
  // Arial, 7 and 0 were set on the source, yet the copy shows Courier New, 4.0 and 1. Code that
  // clones an arc dimension can't count on its label settings coming along.
  EXPECT_EQ(ac->FontName, QStringLiteral("Courier New"));
  EXPECT_EQ(ac->TextHeight, 4.0);
  EXPECT_EQ(ac->DrawGuides, 1);
}

} // namespace
