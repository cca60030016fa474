// The appliance rule checks on a scripted room: each rule's code, exact text
// and whether the appliance still passes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/devices/ApplianceRoom.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "project/ICheckReport.h"
#include "tests/model/network/NetworkFakes.h"

namespace {
/// Records every finding; 1700 and 1701 are warnings, the other codes errors
/// (1700 is an error in the catalogue: as a warning here it shows the rules
/// that fail the appliance on their own).
struct RecordingReport : ICheckReport {
  // Keeps order and duplicates, and the cases compare the whole list. An extra, missing or
  // reordered finding therefore fails the test.
  std::vector<std::pair<int32_t, std::string>> Posted;
  // Level is passed in and out and may only rise: after an error has set it to 2, a warning that
  // follows must not bring it back to 1.
  void ReportCheckLevel(int32_t Code, const QString& Text, int32_t& Level, void*) override
  {
    Posted.emplace_back(Code, Text.toStdString());
    Level = std::max(Level, Code == 1700 || Code == 1701 ? 1 : 2);
  }
  void ClearCheckReport() override { Posted.clear(); }
};

/// A room answering what the test sets; neighbours are reached through open
/// or vented walls.
struct FakeRoom : TApplianceRoom {
  struct TNeighbour {
    uint8_t Kind;
    QString Caption;
  };
  // The defaults describe a room in which the plain cases pass. Each row then changes only what
  // its rule looks at, so the finding can be traced to that change.
  uint8_t RoomKind = 1;
  QString Name = QStringLiteral("MUTFAK");
  double RoomArea = 10;
  bool Balcony = false;
  bool Landing = false;
  std::vector<TNeighbour> Neighbours;
  double Volume = 100;
  bool Vented = true;
  int32_t Stages = 1;
  bool Direct = true;
  bool Lower = true, Upper = true;
  bool Door = true;
  bool Alarm = true;
  // Points to a counter outside the room. The appliance works on copies of the room, so a count
  // kept in the room itself would be lost with the copy.
  int32_t* Vents = nullptr;
  // Only a tag to compare, never followed. Copying a room copies the tag too, so all answers for
  // the same room share one identity.
  const void* Token = this;

  uint8_t Kind() override { return RoomKind; }
  QString Caption() override { return Name; }
  double Area() override { return RoomArea; }
  bool HasBalconyWall() override { return Balcony; }
  bool IsSharedLanding() override { return Landing; }
  // The room's own kind is tried first and leaves Reached unset, as nothing lies between.
  // Otherwise the first matching neighbour supplies the caption. When nothing matches, neither
  // output is written.
  bool ReachesKind(const TRoomKindSet& Kinds, bool& Via, QString& Reached) override
  {
    if (Kinds.test(RoomKind)) {
      Via = false;
      return true;
    }
    for (const TNeighbour& n : Neighbours)
      if (Kinds.test(n.Kind)) {
        Via = true;
        Reached = n.Caption;
        return true;
      }
    return false;
  }
  // Kind 0 stands for a room not yet defined. The caption is dropped because the caller asks only
  // whether the place is reached through a vent.
  bool ReachesUndefined(bool& Via) override
  {
    TRoomKindSet undefined;
    undefined.set(0);
    QString reached;
    return ReachesKind(undefined, Via, reached);
  }
  double JoinedVolume() override { return Volume; }
  // The two questions have separate answers: with AllowThrough the result is Vented with Stages
  // steps, without it Direct with a single one. A case can thus have indirect ventilation and
  // still lack a direct vent.
  bool VentedToOutside(bool AllowThrough, int32_t& Count) override
  {
    Count = AllowThrough ? Stages : 1;
    return AllowThrough ? Vented : Direct;
  }
  bool HasCalculatedLowerVent() override { return Lower; }
  bool HasCalculatedUpperVent() override { return Upper; }
  bool ReachesDoor() override { return Door; }
  bool HasGasAlarm() override { return Alarm; }
  bool OwnsWall(const TNetPath*) override { return true; }
  void AddVent() override
  {
    if (Vents)
      ++*Vents;
  }
  const void* Identity() const override { return Token; }
};

/// An appliance whose plan answers with the test's room (none when Room is
/// null); points beyond SplitX lie in Far.
template <class T>
struct Scripted : T {
  // Derives from the real appliance class, so CheckRules runs unchanged and only the lookup of the
  // room is replaced.
  Scripted(TPipe* Net, TPipePath* Path) : T(Net, Path) {}
  FakeRoom* Room = nullptr;
  FakeRoom* Far = nullptr;
  // Far beyond any coordinate used, so Far plays no part until a test lowers the limit. A point
  // exactly on the limit still belongs to Room.
  double SplitX = 1e9;
  std::unique_ptr<TApplianceRoom> RoomAt(TNet* Plan, const TDoublePoint& P) override
  {
    FakeRoom* r = P.X > SplitX ? Far : Room;
    // A missing plan gives no room even when one is scripted, which is what the case without a
    // plan relies on.
    if (!Plan || !r)
      return nullptr;
    // The caller owns and destroys what it gets, so it receives a copy. Copying at each call lets
    // changes made to the room after the appliance was created take effect.
    return std::make_unique<FakeRoom>(*r);
  }
};

using TFindings = std::vector<std::pair<int32_t, std::string>>;

/// Line 5 at 21 mbar behind a meter, from (0, 5) to (10, 5) at 50 cm
/// (scale 50) in a storey of 300 cm, its appliance valve on the line.
struct ChecksTest : NetworkFixture {
  RecordingReport Report;
  FakeRoom Room;
  TPipePath* Seg = Segment({0, 5, 10}, {10, 5, 10});
  ChecksTest()
  {
    // The report is installed for the whole program while Report is a member of this fixture, so
    // the destructor must take it out again before the member dies.
    ICheckReport::Install(&Report);
    Plan->Wall(0, 0, 40, 0);
    Plan->BottomLevel = 0;
    // Sixty units of 5 cm make the 300 cm of the storey. The inlet heights are measured against
    // these two levels.
    Plan->TopLevel = 60;
    // This is the number that opens the expected texts of the appliance findings.
    Seg->DisplayNo = 5;
    Seg->FedByCounter = true;
    Net->MapScale = 100;
    // Without it every case would also get the finding about a missing appliance valve. It is
    // added before any appliance and so is the first part in the list.
    Net->AddPart(std::make_unique<TVane>(Net.get(), Seg, 2));
  }
  ~ChecksTest() override { ICheckReport::Install(nullptr); }

  template <class T>
  Scripted<T>* Make()
  {
    auto* a = static_cast<Scripted<T>*>(Net->AddPart(std::make_unique<Scripted<T>>(Net.get(), Seg)));
    a->Room = &Room;
    // The body stands at the end of the line, so the distance rule stays silent unless a case
    // moves it.
    a->BodyPoint = DoublePoint3D(10, 5, 0);
    return a;
  }
  /// A consumption valve of the unit kind feeding the appliance's line from line 3.
  TVane* Consumption(uint8_t UnitKind)
  {
    // The feeding line is not joined to Seg by a knot; the pointer set below is the only link. Its
    // number 3 is the one named in the valve findings.
    TPipePath* feed = Segment({0, 40, 10}, {0, 45, 10});
    feed->DisplayNo = 3;
    auto* v = static_cast<TVane*>(Net->AddPart(std::make_unique<TVane>(Net.get(), feed, 1)));
    v->UnitKindValue = UnitKind;
    Seg->ConsumptionVane = v;
    return v;
  }

  // Findings and Pass are stated separately because a warning may let the appliance through, while
  // some rules fail it even when the report grades their code as a warning. An empty Set leaves
  // the defaults alone.
  struct TCase {
    const char* Name;
    std::function<void(ChecksTest&)> Set;
    TFindings Expected;
    bool Pass;
  };
  /// Runs each case on a fresh room and line with a new appliance made by Make.
  void Run(const std::vector<TCase>& Cases, const std::function<TCihaz*(ChecksTest&)>& Make)
  {
    for (const TCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      Room = FakeRoom();
      Seg->Pressure = 21;
      Seg->FedByCounter = true;
      Seg->ConsumptionVane = nullptr;
      Seg->AfterSolenoid = false;
      Report.Posted.clear();
      // Made before Set runs, since many cases change the new appliance through this pointer.
      CurrentAppliance = Make(*this);
      if (c.Set)
        c.Set(*this);
      // The check runs once per case: a second call would post its findings again and break the
      // comparison.
      EXPECT_EQ(CurrentAppliance->CheckRules(), c.Pass);
      EXPECT_EQ(Report.Posted, c.Expected);
    }
  }
  TCihaz* CurrentAppliance = nullptr;
};

std::string T(const char* Text) { return Text; }
} // namespace

TEST_F(ChecksTest, FluedAppliancesRoomRules)
{
  // A flued room heater of 6 kW needs 8 m³.
  auto soba = [](ChecksTest& t) -> TCihaz* {
    auto* a = t.Make<TSoba>();
    a->FlueType = 0;
    // 5160 / 860 is 6 kW. The rows together show the rule: one cubic metre per kW rounded up, but
    // not less than 8. So 6 kW needs 8, and 7052 kcal/h, which is 8.2 kW, needs 9.
    a->Power = 5160;
    return a;
  };
  // A line without a meter, a missing room or an undefined one yields a single finding. The
  // undefined rows use code 1700, a mere warning here, and still fail, so that failure comes from
  // the rule itself.
  Run({
          {"sound", nullptr, {}, true},
          {"pressure", [](ChecksTest& t) { t.Seg->Pressure = 22; },
           {{1555, T("5 nolu hatta hattaki bacalı soba işletme basıncı 21 mbardan büyük olmamalıdır")}}, false},
          {"no meter", [](ChecksTest& t) { t.Seg->FedByCounter = false; },
           {{1700, T("5 nolu hattaki bacalı soba sayaç kullanılmayan tüketim hattında")}}, true},
          {"no room", [](ChecksTest& t) { static_cast<Scripted<TSoba>*>(t.CurrentAppliance)->Room = nullptr; },
           {{1700, T("5 nolu hattaki bacalı sobanın konumu belirlenemiyor, muhtemelen bina dışında")}}, true},
          {"undefined room", [](ChecksTest& t) { t.Room.RoomKind = 0; },
           {{1700, T("5 nolu hattaki bacalı sobanın bulunduğu alanı tanımlayınız")}}, false},
          {"undefined neighbour", [](ChecksTest& t) { t.Room.Neighbours = {{0, QStringLiteral("TANIMSIZ")}}; },
           {{1700, T("5 nolu hattaki bacalı sobanın menfez ile paylaştığı alanı tanımlayınız")}}, false},
          {"bathroom", [](ChecksTest& t) { t.Room.RoomKind = 4; t.Room.Name = QString::fromUtf8("BANYO"); },
           {{1700, T("5 nolu hattaki bacalı soba BANYO mahallinde bulunamaz")}}, false},
          {"bedroom beyond a vent", [](ChecksTest& t) { t.Room.Neighbours = {{6, QStringLiteral("YATAK ODASI")}}; },
           {{1700, T("5 nolu hattaki bacalı soba YATAK ODASI mahallini menfez yoluyla paylaşamaz")}}, false},
          {"light well", [](ChecksTest& t) { t.Room.RoomKind = 11; t.Room.Name = QString::fromUtf8("AYDINLIK"); },
           {{1700, T("5 nolu hattaki bacalı soba AYDINLIK ortak mahallinde bulunamaz")}}, true},
          {"shared landing", [](ChecksTest& t) { t.Room.RoomKind = 12; t.Room.Landing = true; t.Room.Name = QString::fromUtf8("MERDİVEN"); },
           {{1700, T("5 nolu hattaki bacalı soba MERDİVEN ortak mahallinde bulunamaz")}}, true},
          {"plain room", [](ChecksTest& t) { t.Room.RoomKind = 21; },
           {{1700, T("5 nolu hattaki bacalı sobanın bulunduğu mahali daha belirgin olarak tanımlayınız")}}, true},
          {"balcony", [](ChecksTest& t) { t.Room.Balcony = true; },
           {{1565, T("5 nolu hattaki soba atmosfere açık alana konulamaz")}}, false},
          {"no door", [](ChecksTest& t) { t.Room.Door = false; },
           {{1700, T("5 nolu hattaki soba ulaşılabilir (kapısı olan) bir mahalde olmalıdır")}}, true},
          {"8 m3 is enough", [](ChecksTest& t) { t.Room.Volume = 8.0; }, {}, true},
          {"under 8 m3", [](ChecksTest& t) { t.Room.Volume = 7.9; },
           {{1700, T("5 nolu hattaki bacalı soba 8 m³ altındaki mahalde bulunamaz")}}, true},
          {"8.2 kW needs 9 m3", [](ChecksTest& t) { t.CurrentAppliance->Power = 7052; t.Room.Volume = 8.9; },
           {{1700, T("5 nolu hattaki bacalı soba 9 m³ altındaki mahalde bulunamaz")}}, true},
          {"not vented", [](ChecksTest& t) { t.Room.Vented = false; },
           {{1700, T("5 nolu hattaki bacalı sobanın bulunduğu MUTFAK mahallinde açık alana hava menfezi bulunmuyor")}},
           true},
          {"three stages", [](ChecksTest& t) { t.Room.Stages = 3; },
           {{1700, T("5 nolu hattaki bacalı sobanın bulunduğu MUTFAK mahallinde dolaylı menfez kademe sayısı izin "
                     "verilenin üstünde")}},
           true},
      },
      soba);

  // A flued combi of 25 kW needs 25 m³; a condensing one is not checked and
  // needs the maker's flue.
  auto kombi = [](ChecksTest& t) -> TCihaz* {
    auto* a = t.Make<TKombi>();
    a->FlueType = 0;
    // 21500 / 860 is 25 kW, above the minimum of 8 m³, so the required volume follows the power.
    a->Power = 21500;
    return a;
  };
  // The condensing row leaves MakersFlue unset and so collects both 1800 findings, the note that
  // the type is not checked coming first.
  Run({
          {"24.5 m3", [](ChecksTest& t) { t.Room.Volume = 24.5; },
           {{1700, T("5 nolu hattaki bacalı kombi 25 m³ altındaki mahalde bulunamaz")}}, true},
          {"condensing", [](ChecksTest& t) { t.CurrentAppliance->IsCondensing = true; },
           {{1800, T("Bacalı yoğuşmalı bacalı kombi kontrol edilmemektedir")},
            {1800, T("5 nolu hattaki yoğuşmalı bacalı kombi için orjinal baca kullanılmalıdır")}},
           false},
      },
      kombi);
}

TEST_F(ChecksTest, HermeticAppliancesRoomRules)
{
  auto kombi = [](ChecksTest& t) -> TCihaz* { return t.Make<TKombi>(); };
  // Sets MakersFlue as well, so that the finding about the original flue does not mix with the one
  // under test. 47300 kcal/h is 55 kW and 38700 is 45 kW.
  auto condensing = [](int32_t Power) {
    // Power is captured by value because the returned function runs long after this call has
    // ended.
    return [Power](ChecksTest& t) {
      t.CurrentAppliance->IsCondensing = true;
      t.CurrentAppliance->MakersFlue = true;
      t.CurrentAppliance->Power = Power;
    };
  };
  // Joins two changes into one, A before B. Both are held by copy, as the rows keep the result
  // until Run calls it.
  auto then = [](std::function<void(ChecksTest&)> A, std::function<void(ChecksTest&)> B) {
    return [A, B](ChecksTest& t) {
      A(t);
      B(t);
    };
  };
  // At 55 kW only the appliance room, kind 52, will do, and it must have a direct vent. At 45 kW a
  // kitchen passes if vented directly. A neighbouring kind 14 is refused but kind 40 accepted. The
  // open landing posts an error and a warning, and the error alone decides that it fails.
  Run({
          {"sound", nullptr, {}, true},
          {"no meter", [](ChecksTest& t) { t.Seg->FedByCounter = false; },
           {{1700, T("5 nolu hattaki hermetik kombi sayaç kullanılmayan tüketim hattında")}}, true},
          {"pressure", [](ChecksTest& t) { t.Seg->Pressure = 50; },
           {{1555, T("5 nolu hatta hattaki hermetik kombi işletme basıncı 21 mbardan büyük olmamalıdır")}}, false},
          {"no room", [](ChecksTest& t) { static_cast<Scripted<TKombi>*>(t.CurrentAppliance)->Room = nullptr; },
           {{1700, T("5 nolu hattaki hermetik kombinin konumu belirlenemiyor, muhtemelen bina dışında")}}, true},
          {"55 kW outside an appliance room", condensing(47300),
           {{1700, T("5 nolu hattaki yoğuşmalı hermetik kombi CİHAZ ODASI dışında bir mahalde bulunamaz")}}, true},
          {"55 kW in an appliance room without a direct vent",
           then(condensing(47300), [](ChecksTest& t) { t.Room.RoomKind = 52; t.Room.Direct = false; }),
           {{1700, T("5 nolu hattaki yoğuşmalı hermetik kombi atmosfere açık menfezli bir CİHAZ ODASI içinde "
                     "bulunmalıdır")}},
           true},
          {"45 kW in a kitchen with a direct vent", condensing(38700), {}, true},
          {"45 kW in a bathroom", then(condensing(38700), [](ChecksTest& t) { t.Room.RoomKind = 4; t.Room.Name = QString::fromUtf8("BANYO"); }),
           {{1700, T("5 nolu hattaki yoğuşmalı hermetik kombi BANYO mahallinde bulunamaz")}}, true},
          {"45 kW beside a child's room",
           then(condensing(38700), [](ChecksTest& t) { t.Room.Neighbours = {{14, QStringLiteral("ÇOCUK ODASI")}}; }),
           {{1700, T("5 nolu hattaki yoğuşmalı hermetik kombi ÇOCUK ODASI mahallini menfez yoluyla paylaşamaz")}}, true},
          {"45 kW beside a sick bay", then(condensing(38700), [](ChecksTest& t) { t.Room.Neighbours = {{40, QStringLiteral("REVİR")}}; }),
           {}, true},
          {"45 kW without a direct vent", then(condensing(38700), [](ChecksTest& t) { t.Room.Direct = false; }),
           {{1700, T("5 nolu hattaki yoğuşmalı hermetik kombi atmosfere açık menfezli bir mahal içinde bulunmalıdır")}},
           true},
          {"condensing without the maker's flue", [](ChecksTest& t) { t.CurrentAppliance->IsCondensing = true; },
           {{1800, T("5 nolu hattaki yoğuşmalı hermetik kombi için orjinal baca kullanılmalıdır")}}, false},
          {"shared room", [](ChecksTest& t) { t.Room.RoomKind = 13; t.Room.Name = QString::fromUtf8("ASANSÖR"); },
           {{1700, T("5 nolu hattaki hermetik kombi ASANSÖR ortak mahallinde bulunamaz")}}, true},
          {"open landing without a casing",
           [](ChecksTest& t) { t.Room.RoomKind = 49; t.Room.Landing = true; t.Room.Name = QString::fromUtf8("AÇIK SAHANLIK"); },
           {{1565, T("5 nolu hattaki açık alandaki kombi muhafazalı olmalıdır")},
            {1701, T("5 nolu hattaki hermetik kombi AÇIK SAHANLIK ortak mahallinde bulunamaz")}},
           false},
          {"balcony with a casing", [](ChecksTest& t) { t.Room.Balcony = true; t.CurrentAppliance->Casing = true; }, {},
           true},
          {"no door", [](ChecksTest& t) { t.Room.Door = false; },
           {{1700, T("5 nolu hattaki kombi ulaşılabilir (kapısı olan) bir mahalde olmalıdır")}}, true},
      },
      kombi);
}

namespace {
/// A flue ending at (20, 10) from (10, 10) (x grows towards the wall).
struct OutletFlue : TBaca {
  using TBaca::TBaca;
  // With geometry reported, the outlet is really examined. The flues the other cases keep have
  // none, and an outlet without geometry counts as open.
  bool HasGeometry() const override { return true; }
  TDoublePoint GetEndPoint() override { return DoublePoint3D(20, 10, 10); }
  void GetEndSegment(TDoublePoint& A, TDoublePoint& B) override
  {
    A = DoublePoint3D(10, 10, 10);
    // Taken from the end point so that the two answers cannot disagree.
    B = GetEndPoint();
  }
};
} // namespace

TEST_F(ChecksTest, HermeticFlueMustReachTheOpenAir)
{
  // Scale 50: the wall 50 units ahead stands 2.5 m in front of the outlet.
  Plan->Wall(70, -50, 70, 50);
  auto kombi = [](ChecksTest& t) -> TCihaz* {
    auto* a = t.Make<TKombi>();
    // The flue is replaced in every case because Run makes a new appliance each time, which comes
    // with its own default flue.
    a->Flue = std::make_unique<OutletFlue>(a, 3, 6);
    return a;
  };
  // The same wall stands in both cases. In the first the outlet is not in open air at all, so the
  // wall is not mentioned; in the second the room kind allows it, and the text gains the sentence
  // about the wall. Casing is set there to keep the casing error out of the list.
  Run({
          {"indoor outlet", nullptr, {{1800, T("5 nolu hattaki hermetik kombinin açık alana bağlantısı yok.")}}, false},
          {"garden with a wall near",
           [](ChecksTest& t) { t.Room.RoomKind = 35; t.Room.Name = QString::fromUtf8("BAHCE"); t.CurrentAppliance->Casing = true; },
           {{1701, T("5 nolu hattaki hermetik kombi BAHCE ortak mahallinde bulunamaz")},
            {1800, T("5 nolu hattaki hermetik kombinin açık alana bağlantısı yok.3 m den önce engel duvar var.")}},
           false},
      },
      kombi);
}

TEST_F(ChecksTest, OpenAppliancesRoomRules)
{
  auto ocak = [](ChecksTest& t) -> TCihaz* { return t.Make<TOcak>(); };
  // The cases without a plan and without a room differ only in the space after the comma, which
  // shows that they come from separate branches. Both are kept exactly as the checks write them.
  Run({
          {"sound", nullptr, {}, true},
          {"pressure", [](ChecksTest& t) { t.Seg->Pressure = 22; },
           {{1555, T("5 nolu hatta hattaki ocak işletme basıncı 21 mbardan büyük olmamalıdır")}}, false},
          {"no plan", [](ChecksTest& t) { t.CurrentAppliance->Net = nullptr; },
           {{1700, T("5 nolu hattaki ocağın konumu belirlenemiyor, muhtemelen bina dışında")}}, true},
          {"no room", [](ChecksTest& t) { static_cast<Scripted<TOcak>*>(t.CurrentAppliance)->Room = nullptr; },
           {{1700, T("5 nolu hattaki ocağın konumu belirlenemiyor,muhtemelen bina dışında")}}, true},
          {"undefined", [](ChecksTest& t) { t.Room.RoomKind = 0; },
           {{1700, T("5 nolu hattaki ocağın bulunduğu alanı tanımlayınız")}}, false},
          {"balcony", [](ChecksTest& t) { t.Room.Balcony = true; },
           {{1700, T("5 nolu hattaki ocak atmosfere açık MUTFAK mahallinde bulunamaz")},
            {1565, T("5 nolu hattaki açık alandaki ocak muhafazalı olmalıdır")}},
           false},
          {"WC", [](ChecksTest& t) { t.Room.RoomKind = 3; t.Room.Name = QString::fromUtf8("WC"); },
           {{1700, T("5 nolu hattaki ocak WC mahallinde bulunamaz")}}, true},
          {"under 12 m3", [](ChecksTest& t) { t.Room.Volume = 11.9; },
           {{1700, T("5 nolu hattaki ocak 12 m³ altındaki mahalde bulunamaz")}}, true},
          {"not vented", [](ChecksTest& t) { t.Room.Vented = false; },
           {{1700, T("5 nolu hattaki ocağın bulunduğu MUTFAK mahallinde açık alana hava menfezi bulunmuyor")}}, true},
          {"restaurant fed by a flat's valve",
           [](ChecksTest& t) { t.Room.RoomKind = 26; t.Consumption(0); },
           {{1536, T("3 nolu hatta tüketim vanası aşırı yükten ötürü ticari kullanım olarak seçilmelidir.")}}, false},
      },
      ocak);

  // Special appliances have no pressure rule; a range has no checks at all.
  Run({{"special at 300 mbar", [](ChecksTest& t) { t.Seg->Pressure = 300; }, {}, true}},
      [](ChecksTest& t) -> TCihaz* { return t.Make<TGnCihaz>(); });
  // No meter, a bathroom and 1 m³ would each bring a finding for a cooker; a range must stay
  // silent on all of them.
  Run({{"range anywhere",
        [](ChecksTest& t) { t.Seg->FedByCounter = false; t.Room.RoomKind = 4; t.Room.Volume = 1; }, {}, true}},
      [](ChecksTest& t) -> TCihaz* { return t.Make<TKuzine>(); });
  // Unlike the range, an industrial appliance is still checked for a meter.
  Run({{"industrial without a meter", [](ChecksTest& t) { t.Seg->FedByCounter = false; },
        {{1700, T("5 nolu hattaki Endüstriyel Cihaz sayaç kullanılmayan tüketim hattında")}}, true}},
      [](ChecksTest& t) -> TCihaz* { return t.Make<TEndustriyelCihaz>(); });
}

TEST_F(ChecksTest, CommercialCookersVentsValveAndAlarm)
{
  const std::string valveText = T("3 nolu hatta tüketim vanası aşırı yükten ötürü ticari kullanım olarak seçilmelidir.");
  auto cook = [](ChecksTest& t) -> TCihaz* { return t.Make<TCookOcak>(); };
  // The restaurant row posts the valve finding twice: the room kind triggers it, as for an
  // ordinary cooker, and the commercial cooker adds its own. With a flat's valve in a plain
  // kitchen only the latter remains. That last row also has a solenoid and no alarm, yet gets no
  // alarm finding.
  Run({
          {"sound, fed by a commercial shop's valve", [](ChecksTest& t) { t.Consumption(2); }, {}, true},
          {"no calculated lower vent", [](ChecksTest& t) { t.Room.Lower = false; },
           {{1700, T("5 nolu hattaki pişirme ocağının bulunduğu MUTFAK mahallinde açık alana ALT havalandırma menfezi "
                     "bulunmalı ve bu menfezin hesabı otomatik olarak işaretlenmelidir.")}},
           true},
          {"no calculated upper vent", [](ChecksTest& t) { t.Room.Upper = false; },
           {{1700, T("5 nolu hattaki pişirme ocağının bulunduğu MUTFAK mahallinde açık alana ÜST havalandırma menfezi "
                     "bulunmalı ve bu menfezin hesabı otomatik olarak işaretlenmelidir.")}},
           true},
          {"restaurant fed by a flat's valve", [](ChecksTest& t) { t.Room.RoomKind = 26; t.Consumption(0); },
           {{1536, valveText}, {1536, valveText}}, false},
          {"solenoid valve, no gas alarm",
           [](ChecksTest& t) { t.Consumption(2)->WithSolenoid = true; t.Room.Alarm = false; },
           {{1700, T("5 nolu hattaki pişirme ocağının bulunduğu MUTFAK mahallinde alarm cihazı bulunmuyor")}}, true},
          {"after a solenoid, no gas alarm",
           [](ChecksTest& t) { t.Consumption(2); t.Seg->AfterSolenoid = true; t.Room.Alarm = false; },
           {{1700, T("5 nolu hattaki pişirme ocağının bulunduğu MUTFAK mahallinde alarm cihazı bulunmuyor")}}, true},
          {"solenoid on a flat's valve", [](ChecksTest& t) { t.Consumption(0)->WithSolenoid = true; t.Room.Alarm = false; },
           {{1536, valveText}}, false},
      },
      cook);
  const struct {
    std::function<TCihaz*(ChecksTest&)> Make;
    // Serves both as the name of the case and as a part of the expected text, so the grammatical
    // form has to match the message exactly.
    const char* Genitive;
  } names[] = {
      {[](ChecksTest& t) -> TCihaz* { return t.Make<THeatOcak>(); }, "ısıtma ocağının"},
      {[](ChecksTest& t) -> TCihaz* { return t.Make<TFurnace>(); }, "pasta fırınının"},
      {[](ChecksTest& t) -> TCihaz* { return t.Make<TRadiantOcak>(); }, "döner ocağının"},
      {[](ChecksTest& t) -> TCihaz* { return t.Make<TBenmari>(); }, "benmarinin"},
  };
  for (const auto& n : names) {
    // Unit kind 1 is refused just like 0, while kind 2 passed above. The second row sets no
    // consumption valve, and then the valve rule stays silent.
    Run({{n.Genitive, [](ChecksTest& t) { t.Room.Lower = true; t.Consumption(1); t.Seg->Pressure = 21; },
          {{1536, valveText}}, false},
         {n.Genitive, [](ChecksTest& t) { t.Room.Upper = false; },
          {{1700, T("5 nolu hattaki ") + T(n.Genitive) +
                      T(" bulunduğu MUTFAK mahallinde açık alana ÜST havalandırma menfezi bulunmalı ve bu menfezin "
                        "hesabı otomatik olarak işaretlenmelidir.")}},
          true}},
        n.Make);
  }
}

TEST_F(ChecksTest, GasInletHeightAndDistance)
{
  // Scale 50: a unit is 5 cm. The storey runs from 0 to 300 cm.
  auto at = [](double Z, double BodyX) {
    return [Z, BodyX](ChecksTest& t) {
      // Run does not restore the knot, so every row passes its own height, even those that test
      // only the distance.
      t.Seg->GetEndKnot()->Z = Z;
      t.CurrentAppliance->BodyPoint = DoublePoint3D(BodyX, 5, 0);
    };
  };
  // A cooker's inlet may be 160 cm above the floor but not 170, and 70 cm away but not 75. The
  // first row passes with the inlet 160 cm above the body point, so height does not count towards
  // the distance.
  Run({{"160 cm", at(32, 10), {}, true},
       {"170 cm", at(34, 10), {{1701, T("5 nolu hattaki ocağın gaz giriş kotu zeminden çok yüksek")}}, true},
       {"70 cm away", at(10, 24), {}, true},
       {"75 cm away", at(10, 25), {{1701, T("5 nolu hattaki ocak gaz hattına çok uzak")}}, true}},
      [](ChecksTest& t) -> TCihaz* { return t.Make<TOcak>(); });
  // A combi is measured from the ceiling: 36 units are 180 cm, which leaves 120, and 38 leave 110.
  // Low inlets are accepted, and the distance may reach 1 m, 20 units, but not 21.
  Run({{"120 cm below the ceiling", at(36, 10), {}, true},
       {"110 cm below the ceiling", at(38, 10), {{1701, T("5 nolu hattaki kombinin gaz giriş kotu tavana çok yakın")}},
        true},
       {"high above the floor", at(2, 10), {}, true},
       {"1 m away", at(10, 30), {}, true},
       {"1.05 m away", at(10, 31), {{1701, T("5 nolu hattaki kombi gaz hattına çok uzak")}}, true}},
      [](ChecksTest& t) -> TCihaz* { return t.Make<TKombi>(); });
  // A room heater is measured from the floor again, with a lower limit: 16 units are 80 cm and
  // pass, 17 are 85 cm and do not.
  Run({{"80 cm", at(16, 10), {}, true},
       {"85 cm", at(17, 10), {{1701, T("5 nolu hattaki sobanın gaz giriş kotu zeminden çok yüksek")}}, true}},
      [](ChecksTest& t) -> TCihaz* { return t.Make<TSoba>(); });
}

TEST_F(ChecksTest, ApplianceValveNearAndInTheSameRoom)
{
  // The appliance's own line is 1 m long (scale 100); a line feeds it.
  TPipePath* own = Path(Seg->GetEndKnot(), Knot(10, 15, 10));
  own->DisplayNo = 5;
  // Run sets the meter flag on Seg only, so this line needs it here or each case would gain the
  // finding about a missing meter.
  own->FedByCounter = true;
  Seg->DisplayNo = 4;
  FakeRoom far;
  // Its own tag keeps the two rooms apart however alike their other values are.
  far.Token = &far;
  auto kombi = [own](ChecksTest& t) -> TCihaz* {
    // Built by hand because Make would hang the appliance on Seg, the line that carries the valve.
    auto* a = static_cast<Scripted<TKombi>*>(
        t.Net->AddPart(std::make_unique<Scripted<TKombi>>(t.Net.get(), own)));
    a->Room = &t.Room;
    a->BodyPoint = DoublePoint3D(10, 15, 0);
    return a;
  };
  // UserLength is in millimetres and replaces the drawn length; 1500 is still near enough. Run
  // does not reset it, so the last row also works with 1500, which adds no finding about the
  // distance.
  Run({{"1 m away", nullptr, {}, true},
       {"1.6 m away", [own](ChecksTest&) { own->UserLength = 1600; },
        {{1705, T("5 nolu hattaki kombinin cihaz vanası cihaza yeterince yakın değil.")}}, false},
       {"1.5 m away", [own](ChecksTest&) { own->UserLength = 1500; }, {}, true},
       {"in another room",
        [&far](ChecksTest& t) {
          auto* a = static_cast<Scripted<TKombi>*>(t.CurrentAppliance);
          a->Far = &far;
          // With the limit at x 5, the Position set below falls in Room while the body point at x
          // 10 falls in Far.
          a->SplitX = 5;
          a->Position = DoublePoint3D(0, 0, 0);
        },
        {{1705, T("5 nolu hattaki kombinin cihaz vanası ile cihaz farklı mahallerde bulunuyor.")}}, false}},
      kombi);
  // Back to the drawn length, so that the next run starts without the value left by the rows
  // above.
  own->UserLength = 0;
  // Relies on the constructor having added the valve before any appliance. Were another part added
  // earlier, this would remove the wrong one.
  Net->Parts.erase(Net->Parts.begin());  // the valve
  Run({{"no valve", nullptr, {{1705, T("5 nolu hattaki kombinin cihaz vanası yok.")}}, false}}, kombi);
}

TEST_F(ChecksTest, FluedAppliancesGetTheirRoomVent)
{
  // Lives outside the room so that vents added through the room's copies are all counted here.
  int32_t vents = 0;
  auto* soba = Make<TSoba>();
  // Two stages are still accepted, a third needs a vent of its own, and so does a room with no
  // ventilation at all.
  const struct {
    bool Vented;
    int32_t Stages;
    int32_t Added;
  } cases[] = {{true, 1, 0}, {true, 2, 0}, {true, 3, 1}, {false, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stages);
    Room.Vented = c.Vented;
    Room.Stages = c.Stages;
    Room.Vents = &vents;
    vents = 0;
    // Turning the appliance into a flued one is what adds the vent; no rule check is run here.
    soba->SetHermetic(0);
    EXPECT_EQ(vents, c.Added);
    // Going back to hermetic adds nothing, and the unchanged count is compared again to show it.
    // It also leaves the appliance hermetic, so the next round starts with a real change.
    soba->SetHermetic(1);
    EXPECT_EQ(vents, c.Added);
  }
  EXPECT_TRUE(soba->IsHermetic());
}
