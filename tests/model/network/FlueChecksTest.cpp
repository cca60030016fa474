// A flue's own rules through the installation checker with the real check
// report: the developed length of a room-sealed route, a boiler flue's
// earthing and the run of a plain flue to its wall outlet.

#include <gtest/gtest.h>

#include <cmath>

#include "app/TCheckReport.h"
#include "platform/FormatSettings.h"
#include "tests/model/network/CalcFixture.h"

namespace {

/// A plain flue whose start and wall outlet the test places.
struct PlacedFlue : TBaca {
  using TBaca::TBaca;
  // Both are in drawing units and are returned as they stand by the getters below, so a test sets
  // them before it runs the checker.
  TDoublePoint Start, Outlet;
  bool HasGeometry() const override { return true; }
  TDoublePoint GetStartPoint() override { return Start; }
  TDoublePoint GetOutletPoint() override { return Outlet; }
};

// Report is installed as the program's check report for the life of the fixture, so what the
// checker raises lands where Check can read it.
struct FlueChecksTest : CalcTest {
  TCheckReport Report;
  FlueChecksTest()
  {
    FormatSettings::ResetToDefaults();
    ICheckReport::Install(&Report);
  }
  // This body runs before the members are destroyed, so the installed pointer is withdrawn while
  // Report still exists.
  ~FlueChecksTest() override { ICheckReport::Install(nullptr); }

  /// The texts of code 1800 after a run of the checker.
  QStringList Check()
  {
    // One test runs the checker several times; without clearing, a finding of an earlier case
    // would count for the next one.
    Report.ClearCheckReport();
    Net->CheckInstallationRules();
    QStringList texts;
    for (const auto& e : Report.Entries())
      if (e->Code == 1800)
        for (const TCheckFinding& f : e->Findings) {
          texts << f.Text;
          // A finding must point at the flue of the appliance under test, so Owner has to be set
          // before Check; while it is null, a finding fails here without being dereferenced.
          EXPECT_TRUE(Owner && f.Object == Owner->Flue.get());
        }
    return texts;
  }
  /// A route from the origin through the points (drawing units; scale 50: 20 units = 1 m).
  static void Route(TBaca& Flue, std::initializer_list<TDoublePoint> Ends)
  {
    Flue.Routed = true;
    Flue.RouteStart = DoublePoint3D(0, 0, 0);
    Flue.Segments.clear();
    // Each point ends one segment and the next starts there: (42, 0), (42, 42) makes two pieces of
    // 42 units, 2.1 m each.
    for (const TDoublePoint& p : Ends) {
      TBacaSegment s;
      s.EndPoint = p;
      Flue.Segments.push_back(s);
    }
  }
  // Not owned; the tests that run the checker set it anew after each Reset.
  TCihaz* Owner = nullptr;
};

TDoublePoint P(double X, double Y, double Z = 0) { return DoublePoint3D(X, Y, Z); }

/// A point 20 units (1 m) from (20, 0) whose angle at (20, 0) to the origin is Degrees.
TDoublePoint Turned(double Degrees)
{
  // From (20, 0) the origin lies at 180 degrees, so turning back from there by Degrees gives the
  // wanted angle: 180 goes straight on to (40, 0), 90 gives (20, 20).
  const double a = (180.0 - Degrees) * M_PI / 180.0;
  return P(20 + 20 * std::cos(a), 20 * std::sin(a));
}

TEST_F(FlueChecksTest, DevelopedLengthWithBendAllowances)
{
  struct TCase {
    const char* Name;
    // The list does not own its points; they live as long as the cases array, so a TCase copied
    // out of it must not outlive that array.
    std::initializer_list<TDoublePoint> Ends;
    double Metres;
  };
  // The offset along each axis that makes the slanting piece 42 units long, the same 2.1 m as the
  // straight one.
  const double d45 = 42 * std::sqrt(0.5);
  // At 47.9 degrees the sum is 1.0 - 0.1 + 0.3 + 1.0 - 0.1 = 2.1. The vertical piece adds neither
  // its 40 units nor a bend, which leaves 1.0.
  const TCase cases[] = {
      // 2.1 - 0.1 + 0.6 + 2.1 - 0.1
      {"right angle", {P(42, 0), P(42, 42)}, 4.6},
      {"right angle the other way", {P(42, 0), P(42, -42)}, 4.6},
      {"right angle along y", {P(0, 42), P(-42, 42)}, 4.6},
      // 2.1 - 0.1 + 0.3 + 2.1 - 0.1
      {"45 degree turn", {P(42, 0), P(42 + d45, d45)}, 4.3},
      {"straight", {P(78, 0)}, 3.9},
      {"47.9 degrees is a 45 degree bend", {P(20, 0), Turned(47.9)}, 2.1},
      {"48.1 degrees is none", {P(20, 0), Turned(48.1)}, 2.0},
      {"up a vertical piece", {P(20, 0), P(20, 0, 40)}, 1.0},
      {"no segments", {}, 0.0},
  };
  TBaca flue(nullptr, 3, 6);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Route(flue, c.Ends);
    EXPECT_NEAR(flue.GetDevelopedLength(), c.Metres, 1e-9);
  }
}

TEST_F(FlueChecksTest, RoutedFluesThroughTheChecker)
{
  enum TKind { Combi, Boiler, LargeCombi };
  struct TCase {
    const char* Name;
    TKind Kind;
    bool Hermetic, Condensing, MakersFlue, Earthed, Empty;
    bool Told;
  };
  const TCase cases[] = {
      {"room-sealed combi, 4.6 m", Combi, true, false, false, false, false, true},
      {"room-sealed condensing combi", Combi, true, true, false, false, false, false},
      {"boiler without earthing", Boiler, false, false, false, false, false, true},
      {"boiler with an earthed segment", Boiler, false, false, false, true, false, false},
      {"boiler route without segments", Boiler, false, false, false, false, true, false},
      {"condensing boiler on the maker's flue", Boiler, false, true, true, false, false, false},
      {"large combi boiler", LargeCombi, false, false, false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s = To(Root, 10, 0);
    // The three calls return different pointer types, so each is cast to the common base for the
    // conditional to compile.
    Owner = c.Kind == Combi    ? static_cast<TCihaz*>(Appliance<TKombi>(s, 20000))
            : c.Kind == Boiler ? static_cast<TCihaz*>(Appliance<TKazan>(s, 20000))
                               : static_cast<TCihaz*>(Appliance<TKombiKazan>(s, 60000));
    ASSERT_TRUE(Owner->Flue);
    TBaca& flue = *Owner->Flue;
    // This is the 4.6 m right angle from the length test, beyond the 4 m in the combi's message.
    Route(flue, {P(42, 0), P(42, 42)});
    if (c.Empty)
      flue.Segments.clear();
    flue.Hermetic = c.Hermetic;
    flue.Segments.front().Earthed = c.Earthed;
    Owner->IsCondensing = c.Condensing;
    Owner->MakersFlue = c.MakersFlue;
    const QStringList found = Check();
    QStringList expected;
    if (c.Told)
      expected << s->GetLineName() + (c.Kind == Combi ? " nolu hattaki hermetik baca açındırılmış mesafesi 4 metreden büyük olamaz"
                                                      : " nolu hattaki kazan bacası topraklanmalıdır");
    // The whole list is compared, so a second finding of code 1800 fails the case as well as a
    // missing one.
    EXPECT_EQ(found, expected) << found.join('\n').toStdString();
  }
}

TEST_F(FlueChecksTest, PlainFlueToItsWallOutlet)
{
  struct TCase {
    const char* Name;
    uint8_t Type;
    double Units;  // 20 units = 1 m
    // Null means that no finding is expected.
    const char* Told;
  };
  const TCase cases[] = {
      {"type II at 1.9 m", 2, 38, nullptr},
      {"type II at 1.95 m", 2, 39, " nolu hattaki TİP II Baca Yatay Mesafesi 1.9 metreden büyük olamaz"},
      {"type III at 1.3 m", 3, 26, nullptr},
      {"type III at 1.4 m", 3, 28, " nolu hattaki TİP III Baca Yatay Mesafesi 1.3 metreden büyük olamaz"},
      {"another type", 1, 100, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    TPipePath* s = To(Root, 10, 0);
    Owner = Appliance<TSofben>(s, 20000);
    auto flue = std::make_unique<PlacedFlue>(Owner, 3, 6);
    flue->FlueType = c.Type;
    flue->Start = P(5, 5);
    // The outlet also lies 30 units higher, which must not count: at 38 units the slanting
    // distance would be about 2.42 m, yet the case passes at 1.9 m.
    flue->Outlet = P(5, 5 + c.Units, 30);
    Owner->Flue = std::move(flue);
    const QStringList found = Check();
    EXPECT_EQ(found, c.Told ? QStringList{s->GetLineName() + c.Told} : QStringList{}) << found.join('\n').toStdString();
  }
  // Without its place the plain flue passes.
  Owner->Flue = std::make_unique<TBaca>(Owner, 3, 6);
  // Type II has a limit in the cases above, so passing here comes from the missing place and not
  // from the type.
  Owner->Flue->FlueType = 2;
  EXPECT_TRUE(Check().isEmpty());
}

}  // namespace
