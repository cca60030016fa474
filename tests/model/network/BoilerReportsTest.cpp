// The network's boiler reports with scripted flue, ventilation and power-line
// calculations: which boilers report, in which order, with which notes, and
// how the ventilation sections are laid out.

#include <gtest/gtest.h>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TRectangle.h"
#include "model/devices/TCihaz.h"
#include "tests/model/network/NetworkFakes.h"

namespace {

/// A rectangle W x H with its top left at (X, Y).
std::unique_ptr<TFigure> Box(TVRDrawing* D, double X, double Y, double W, double H)
{
  // The rectangle takes two opposite corners, not a size, so the width and height are added to the
  // top left.
  return std::make_unique<TRectangle>(1, X, Y, X + W, Y + H, psSolid, clBlack, bsClear, clWhite, nullptr, 1, D);
}

// Replaces the flue calculation with fixed lines, values and an optional figure. They reach
// ReportLines and Results only when the calculation runs, so a text such as "never" in a report
// would give away a run that should not have happened.
struct ScriptedFlue : TBaca {
  ScriptedFlue(TCihaz* Owner, QStringList ALines, std::vector<double> AValues, bool AFigure)
      : TBaca(Owner, 10, 0), Lines(std::move(ALines)), Values(std::move(AValues)), Figure(AFigure)
  {
    // Without a shaft the report only notes the missing stack and does not calculate, so the
    // scripted flue has one unless a test takes it away.
    HasShaft = true;
  }
  QStringList Lines;
  std::vector<double> Values;
  bool Figure;
  int32_t Runs = 0;
  void CalculateEN13384() override
  {
    ++Runs;
    ReportLines = Lines;
    Results = Values;
  }
  std::unique_ptr<TFigure> CreateReportFigure(TVRDrawing* D) override
  {
    return Figure ? Box(D, 0, 0, 10, 10) : nullptr;
  }
};

// The prefix "alt" or "üst" in the report line shows which of the two calculations was run, and
// the number after it shows whose ventilation it was.
struct ScriptedVent : THava {
  ScriptedVent(bool Lower, QString ALine, double AW, double AH) : THava(Lower), Line(std::move(ALine)), W(AW), H(AH) {}
  QString Line;
  double W, H;
  void CalculateLowerOpening() override { ReportLines = {"alt " + Line}; }
  void CalculateUpperOpening() override { ReportLines = {"üst " + Line}; }
  // Sections stand away from the origin, so that placing them matters.
  std::unique_ptr<TFigure> CreateSectionFigure(TVRDrawing* D) override { return Box(D, 100, 70, W, H); }
};

struct ScriptedEnergy : TEnergy {
  ScriptedEnergy(TCihaz* Owner, QString ALine) : TEnergy(Owner), Line(std::move(ALine)) {}
  QString Line;
  void CalculateCrossSection() override { ReportLines = {Line}; }
};

struct BoilerReports : NetworkFixture {
  TVRDrawing D;
  // Boiler() makes a plain TKazan; another class is named explicitly, as in Boiler<TKombiKazan>().
  template <class T = TKazan>
  T* Boiler()
  {
    // The end point moves by 10 with each segment already in the network, so every boiler gets a
    // place of its own. Clearing the parts does not remove segments, so later boilers simply go
    // further out.
    TPipePath* p = Segment(DoublePoint(0, 0), DoublePoint(10, 10.0 * static_cast<double>(Net->Paths.size())));
    // The network owns the boiler; the returned pointer is good until the part is removed.
    return static_cast<T*>(Net->AddPart(std::make_unique<T>(Net.get(), p)));
  }
  void Flue(TKazan* B, QStringList Lines, std::vector<double> Values = {}, bool Figure = false)
  {
    B->Flue = std::make_unique<ScriptedFlue>(B, std::move(Lines), std::move(Values), Figure);
  }
  static TDoubleRect Bounds(TFigure* F)
  {
    // GetBounds gives the maxima first, while the rectangle is filled from the minima; the order
    // is turned round here.
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    F->GetBounds(maxX, maxY, minX, minY);
    return TDoubleRect{minX, minY, maxX, maxY};
  }
};

const QString kHermetic = "Hermetik cihaz olduğu için baca hesabı yapılmamıştır.";
const QString kCondensing = "Yoğuşmalı cihaz için orjinal baca kullanılmıştır. Hesap yapılmamıştır.";
const QString kNoStack = "Kazan baca bağlantı kanalı, baca dikmesi ile sonlanmalıdır.";
const QString kStandard = "TS 7363 standardına uygun olarak";

}  // namespace

// In part order: the hermetic boiler gives its note, the leader two empty lines and its own text,
// the follower nothing, the condensing one its note, and the last two, without a flue and without
// a shaft, the same note each.
TEST_F(BoilerReports, FlueReportNotesEachLeadingBoilerInPartOrder)
{
  TKazan* hermetic = Boiler();
  Flue(hermetic, {"never"});
  hermetic->Flue->Hermetic = true;
  TKazan* leader = Boiler();
  Flue(leader, {"Baca 1", "Sonuç 1"}, {}, true);
  leader->Cascade = std::make_unique<TKaskat>(leader);
  // Belongs to the leader's cascade, so the leader's report stands for it too.
  TKazan* follower = Boiler();
  Flue(follower, {"never"});
  follower->FollowedCascade = leader->Cascade.get();
  TKazan* condensing = Boiler();
  Flue(condensing, {"never"});
  condensing->IsCondensing = true;
  condensing->MakersFlue = true;
  Boiler();  // no flue
  TKazan* open = Boiler();
  Flue(open, {"never"});
  open->Flue->HasShaft = false;

  QStringList lines;
  std::vector<std::unique_ptr<TFigure>> figures;
  Net->GetFlueReport(D, lines, figures);
  EXPECT_EQ(lines, (QStringList{kHermetic, "", "", "Baca 1", "Sonuç 1", kCondensing, kNoStack, kNoStack}));
  EXPECT_EQ(figures.size(), 1u);
  // The follower is left out before its flue is calculated, not merely left out of the text.
  EXPECT_EQ(static_cast<ScriptedFlue*>(follower->Flue.get())->Runs, 0);

  // A computed flue first: no empty lines before it.
  hermetic->Flue->Hermetic = false;
  hermetic->Flue->HasShaft = false;
  lines.clear();
  figures.clear();
  Net->GetFlueReport(D, lines, figures);
  // The two empty lines part a calculated flue from any text before it, here a mere note.
  EXPECT_EQ(lines.mid(0, 3), (QStringList{kNoStack, "", ""}));
  // Destroys the first boiler, so hermetic must not be used after this. The leader now comes first
  // and its text starts without empty lines.
  Net->Parts.erase(Net->Parts.begin());
  lines.clear();
  Net->GetFlueReport(D, lines, figures);
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"Baca 1", "Sonuç 1", kCondensing}));
}

// The return value tells whether the last boiler was calculated, while the values come from the
// last one that was. With only the first calculated the answer is false, yet 1, 2, 3 are in the
// slots.
TEST_F(BoilerReports, FlueResultsFollowTheLastBoilerExamined)
{
  struct Case {
    const char* Name;
    bool FirstComputed, SecondComputed;
    // The size of the caller's vector, which limits what is copied: with 2 slots, 4 and 5 arrive
    // and 6 is dropped.
    size_t Slots;
    bool Result;
    std::vector<double> Values;
  };
  const Case cases[] = {{"both", true, true, 16, true, {4, 5, 6}},
                        {"the later one not", true, false, 16, false, {1, 2, 3}},
                        {"only the later one", false, true, 16, true, {4, 5, 6}},
                        {"none", false, false, 16, false, {}},
                        {"fewer slots than values", true, true, 2, true, {4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Net->Parts.clear();
    TKazan* first = Boiler();
    Flue(first, {}, {1, 2, 3});
    // The two boilers are kept from being calculated in different ways, the first by a missing
    // shaft and the second by being hermetic.
    first->Flue->HasShaft = c.FirstComputed;
    TKazan* second = Boiler();
    Flue(second, {}, {4, 5, 6});
    second->Flue->Hermetic = !c.SecondComputed;
    std::vector<double> values(c.Slots, 0.0);
    EXPECT_EQ(Net->GetFlueResults(values), c.Result);
    std::vector<double> want = c.Values;
    // Slots without a result must keep the 0.0 they started with, so the expected values are
    // filled up with zeros.
    want.resize(c.Slots, 0.0);
    EXPECT_EQ(values, want);
  }
}

// The lower section stands at the origin and the upper one to its right. A first width of 50 puts
// it at 50 + 5 = 55; a width of 20 would give 25, but it starts at 40.
TEST_F(BoilerReports, VentilationSectionsSideBySide)
{
  struct Case {
    const char* Name;
    double FirstWidth, SecondLeft;
  };
  for (const Case& c : {Case{"narrow first", 20, 40}, Case{"wide first", 50, 55}}) {
    SCOPED_TRACE(c.Name);
    Net->Parts.clear();
    // The first boiler has only a lower ventilation and the second has both. The report takes the
    // lower one from the first and the upper one from the second, so "alt 2" must not appear.
    TKazan* first = Boiler();
    first->LowerVent = std::make_unique<ScriptedVent>(true, "1", c.FirstWidth, 30);
    TKazan* second = Boiler();
    second->LowerVent = std::make_unique<ScriptedVent>(true, "2", 10, 10);
    second->UpperVent = std::make_unique<ScriptedVent>(false, "2", 15, 20);
    QStringList lines;
    std::unique_ptr<TFigure> group = Net->GetVentilationReport(lines, &D);
    EXPECT_EQ(lines, (QStringList{kStandard, "alt 1", kStandard, "üst 2"}));
    auto* g = dynamic_cast<TFigureGrp*>(group.get());
    ASSERT_TRUE(g);
    ASSERT_EQ(g->MemberCount(), 2);
    const TDoubleRect lower = Bounds(g->GetMember(0)), upper = Bounds(g->GetMember(1));
    EXPECT_DOUBLE_EQ(lower.Left, 0);
    EXPECT_DOUBLE_EQ(lower.Top, 0);
    EXPECT_DOUBLE_EQ(upper.Left, c.SecondLeft);
    // The upper section is 20 high and the lower one 30, so the upper one is moved down to start
    // at 10.
    EXPECT_DOUBLE_EQ(upper.Bottom, 30);  // both end at the larger height
  }
}

// No boiler at all gives a note, while a boiler without ventilations gives no text. In neither
// case is there a figure.
TEST_F(BoilerReports, VentilationWithoutBoilersOrVentilations)
{
  QStringList lines;
  EXPECT_FALSE(Net->GetVentilationReport(lines, &D));
  EXPECT_EQ(lines, QStringList{"Kazan bulunamadı"});
  EXPECT_FALSE(Net->BuildVentilationFigure(&D));
  Boiler();
  lines.clear();
  EXPECT_FALSE(Net->GetVentilationReport(lines, &D));
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_FALSE(Net->BuildVentilationFigure(&D));
}

// The ventilations are given in the opposite order, upper on the first boiler, yet the lower
// section is still the first member. The frame is added last, after both sections.
TEST_F(BoilerReports, VentilationFigureIsFramedEightUnitsRound)
{
  Boiler()->UpperVent = std::make_unique<ScriptedVent>(false, "1", 15, 40);
  Boiler()->LowerVent = std::make_unique<ScriptedVent>(true, "2", 20, 30);
  std::unique_ptr<TFigure> figure = Net->BuildVentilationFigure(&D);
  auto* g = dynamic_cast<TFigureGrp*>(figure.get());
  ASSERT_TRUE(g);
  ASSERT_EQ(g->MemberCount(), 3);
  const TDoubleRect lower = Bounds(g->GetMember(0)), upper = Bounds(g->GetMember(1));
  EXPECT_DOUBLE_EQ(lower.Left, 0);
  EXPECT_DOUBLE_EQ(upper.Left, 25);  // the first's width + 5, however narrow
  EXPECT_DOUBLE_EQ(upper.Top, 0);
  auto* frame = dynamic_cast<TRectangle*>(g->GetMember(2));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->PenColor, clWhite);
  const TDoubleRect r = Bounds(frame);
  EXPECT_DOUBLE_EQ(r.Left, -8);
  EXPECT_DOUBLE_EQ(r.Top, -8);
  // The upper section starts at 25 and is 15 wide, so the drawing ends at 40 before the margin of
  // 8.
  EXPECT_DOUBLE_EQ(r.Right, 40 + 8);
  // The taller section decides: 40 for the upper one against 30 for the lower.
  EXPECT_DOUBLE_EQ(r.Bottom, 40 + 8);
}

// The combi boiler is passed over although it has a power line, so on its own it gives the same
// note as an empty network.
TEST_F(BoilerReports, PowerLineOfTheFirstBoilerThatIsNoCombiBoiler)
{
  auto* combi = Boiler<TKombiKazan>();
  combi->Energy = std::make_unique<ScriptedEnergy>(combi, "kombi");
  QStringList lines;
  Net->GetEnergyReport(lines);
  EXPECT_EQ(lines, QStringList{"Kazan bulunamadı"});

  // A boiler without a power line does not end the search; the next one is taken.
  Boiler();  // no power line
  TKazan* boiler = Boiler();
  boiler->Energy = std::make_unique<ScriptedEnergy>(boiler, "kesit");
  // Its line must not appear, which shows that the report stops at the first power line found.
  TKazan* later = Boiler();
  later->Energy = std::make_unique<ScriptedEnergy>(later, "sonraki");
  lines.clear();
  Net->GetEnergyReport(lines);
  EXPECT_EQ(lines, QStringList{"kesit"});
}
