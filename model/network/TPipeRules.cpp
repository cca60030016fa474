// The installation rule checker: the whole network against the installation
// rules, each violation posted to the check report under its numbered check.
// It recalculates first and then only reads the model.

#include "model/network/TPipeRules.h"

#include <algorithm>
#include <cmath>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/IPlanProject.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "project/IPlan.h"
#include "platform/FormatSettings.h"
#include "project/HesapTables.h"
#include "project/ICheckReport.h"

namespace {

// The index is clamped to the table, so -1 reads the first entry and an index past the end reads
// the last.
QString DnText(int32_t Index)
{
  return IntToStr(PipeDnTable[std::clamp<int32_t>(Index, 0, static_cast<int32_t>(PipeDnTable.size()) - 1)]);
}

/// One run of the checker: the level and what the walk keeps between steps.
class TRuleRun {
public:
  // The object serves a single run: the flags and counters below start from their defaults and are
  // never reset.
  explicit TRuleRun(TPipe& APipe) : Pipe(APipe) {}

  int32_t Run();

private:
  TPipe& Pipe;
  // Goes into ReportCheckLevel with each finding and is read at the end of Run; nothing else in
  // the class uses it.
  int32_t Level = 0;
  // Both project flags are set once in Run and stay false for a network without a project.
  bool Addition = false;
  bool Detached = false;

  // The findings this class words itself go through here. Object may be null when a finding
  // concerns the network as a whole.
  void Post(int32_t Code, const QString& Text, void* Object) { ReportCheckLevel(Code, Text, Level, Object); }
  QString Name(int32_t Line) const { return Pipe.GetLineName(Line); }

  void CheckLineVelocities();
  void CheckWayLosses();
  void CheckLineLoads();
  void CheckSegments();
  void CheckSegmentShape(TPipePath& P);
  void CheckSegmentSizes(TPipePath& P);
  void CheckSegmentRoute(TPipePath& P);
  void CheckSegmentRooms(TPipePath& P);
  void CheckSegmentUnits(TPipePath& P);
  void CheckUnitEntrySafetyVane(TPipePath& P);
  void CheckMgAnodes();

  // Parts, main valves and the network-wide rules.
  void CheckParts();
  void CheckVane(TVane& V);
  void ExamineSolenoid(TVane& V);
  void CheckAppliance(TCihaz& A);
  void CheckServiceBox(TSBox& B);
  void CheckMeter(TCounter& C);
  void CheckRegulator(TPipePart& R, int32_t Output, bool Line);
  void CheckMainVanes();
  void CheckNetworkWide();
  void FindEntryGroup();

  // Null without a root knot, so callers test the result.
  TPipePath* RootPath() const { return Pipe.RootKnot ? Pipe.FindPathStartingAt(Pipe.RootKnot) : nullptr; }

  // Set by FindEntryGroup when the closing valves stand close together; it then silences the
  // demands for a further main valve.
  bool EntryGrouped = false;
  // CheckParts collects this and the fields down to ConsumptionVanes; the later steps rely on the
  // complete values.
  bool HasEarthing = false;
  // Each earthing rod overwrites this, so the last one in Parts decides.
  bool LastEarthingOutside = false;
  bool HasCompensator = false;
  int32_t ConsumptionVanes = 0;
  // Unit number and unit kind of the consumption valves seen so far, such as "4-0"; the same
  // number with another kind makes a different key.
  QStringList UnitKeys;
  // The earthquake solenoid: open until a valve fails none of its conditions.
  bool SolenoidOpen = true;
  // The examined solenoid with the fewest failed conditions. Only its failures are posted, not
  // those of each valve.
  TVane* Candidate = nullptr;
  QStringList CandidateFailures;
  // Separates a network without any solenoid from one whose solenoids all fail.
  bool AnySolenoid = false;
  bool MainControlsAll = false;
  bool MainVaneExists = false;
};

int32_t TRuleRun::Run()
{
  // The checks read velocities, losses and flows from the model, so these must be up to date
  // first.
  Pipe.Recalculate(false, false);
  Addition = Pipe.Project && Pipe.Project->IsAdditionProject();
  Detached = Pipe.Project && Pipe.Project->IsDetachedHouse();
  // With a project whose kind is not 0 the earthquake solenoid counts as settled, and neither the
  // valves nor the network are checked for it.
  SolenoidOpen = !Pipe.Project || Pipe.Project->ProjectKind() == 0;
  // Must precede the network-wide and segment checks, which read EntryGrouped. For an addition
  // project the flag stays false, and the rules using it are skipped.
  if (!Addition && Pipe.RootKnot)
    FindEntryGroup();
  CheckLineVelocities();
  CheckWayLosses();
  CheckLineLoads();
  // Has to run before the main valve, network-wide and segment checks: they use the compensator,
  // earthing, solenoid and consumption valve findings gathered here.
  CheckParts();
  if (!Addition)
    CheckMainVanes();
  CheckNetworkWide();
  CheckSegments();
  CheckMgAnodes();
  // The report's level counts what earlier checks of the run posted too.
  return std::max(Level, CheckResultLevel());
}

void TRuleRun::CheckLineVelocities()
{
  // Line numbers start at 1 and may have gaps, which LineExists skips.
  for (int32_t line = 1; line <= Pipe.GetMaxLineNumber(); ++line) {
    if (!Pipe.LineExists(line))
      continue;
    const double v = Pipe.GetLineVelocity(line);
    const double limit = LineVelocityLimit(Pipe, line);
    TPipePath* first = GetFirstPathOfLine(Pipe, line);
    // A line without flow is caught by the lower bound. A velocity exactly at the limit is
    // accepted.
    if (v < 0.01)
      Post(1500, Name(line) + " nolu hatta " + FloatToStr(v) + " m/sn hızı izin verilenin (0.01 m/sn) altında", first);
    else if (v > limit)
      Post(1500,
           Name(line) + " nolu hatta " + FloatToStr(v) + " m/sn hızı izin verilenin (" + FloatToStr(limit) +
               " m/sn) üstünde",
           first);
  }
}

void TRuleRun::CheckWayLosses()
{
  for (const auto& way : Pipe.Ways) {
    bool tooFast = false;
    const double loss = way->GetTotalLoss(tooFast);
    // A way flagged as too fast gets no loss finding.
    if (tooFast)
      continue;
    // A way without lines is still checked; its finding then has no object to point to.
    TPipePath* object = way->Lines.empty() ? nullptr : GetFirstPathOfLine(Pipe, way->Lines.front());
    const QString caption = way->GetCaption();
    // The comparison is strict: with a limit of 1.8, a loss of 1.8 passes and 1.81 is posted.
    auto post = [&](double Limit, const char* Middle) {
      if (loss > Limit)
        Post(1510, caption + QString::fromUtf8(Middle) + FloatToStr(Limit) + " mbar limitinin üzerinde", object);
    };
    if (way->Kind == 0) {
      post(1.8, " devresinde toplam kayıp ");
    } else if (way->Kind == 1) {
      // The domestic valve is asked for first, so its 0.7 limit holds even on a side building
      // line. Other ways of kind 1 have no limit.
      if (Pipe.GetLineDomesticVane(way->GetLastLine()))
        post(0.7, " domestic ayrım devresinde toplam kayıp ");
      else if (std::any_of(way->Lines.begin(), way->Lines.end(),
                           [&](int32_t l) { return Pipe.IsSideBuildingLine(l); }))
        post(1.0, " yan bina ayrım devresinde toplam kayıp ");
    } else if (way->Kind == 2 && Addition) {
      // Only a way that no total way already covers from its start.
      const bool covered = std::any_of(Pipe.Ways.begin(), Pipe.Ways.end(), [&](const auto& w) {
        // Covered means being the beginning of a total way: {1, 2} is covered by {1, 2, 5} but not
        // by {2, 5}. The size test comes first so that std::equal cannot read past the end of the
        // shorter list.
        return w->Kind == 0 && w->Lines.size() >= way->Lines.size() &&
               std::equal(way->Lines.begin(), way->Lines.end(), w->Lines.begin());
      });
      if (!covered)
        post(0.8, " iç tesisat devresinde toplam kayıp ");
    }
  }
}

void TRuleRun::CheckLineLoads()
{
  // The negated comparison also catches a flow that is not a number.
  for (int32_t line = 1; line <= Pipe.GetMaxLineNumber(); ++line)
    if (Pipe.LineExists(line) && !(Pipe.GetLineFlow(line) > 0))
      Post(1520, Name(line) + " nolu hatta belirlenebilen bir yük yok", GetFirstPathOfLine(Pipe, line));
}

void TRuleRun::CheckSegments()
{
  for (const auto& p : Pipe.Paths) {
    CheckSegmentShape(*p);
    // A segment named "0" gets the shape rules only.
    if (p->GetLineName() != QLatin1String("0")) {
      CheckSegmentSizes(*p);
      CheckSegmentRoute(*p);
    }
  }
}

/// The branch and end rules, which hold for segments without a line name too.
void TRuleRun::CheckSegmentShape(TPipePath& P)
{
  const QString name = P.GetLineName();
  // The branches start at this knot, so their directions are measured from it.
  const TPipeKnot* junction = P.GetEndKnot();
  if (P.Downstream.size() > 1) {
    // The arriving segment is judged together with its branches, so a riser that splits into a
    // bent horizontal pair is caught as well.
    std::vector<const TPipePath*> all{&P};
    all.insert(all.end(), P.Downstream.begin(), P.Downstream.end());
    const bool vertical = std::any_of(all.begin(), all.end(), [](const TPipePath* s) { return s->IsVertical(); });
    const TPipePath* first = nullptr;
    bool bent = false;
    for (const TPipePath* s : all) {
      // A vertical segment has no usable direction in plan.
      if (s->IsVertical())
        continue;
      if (!first) {
        first = s;
        continue;
      }
      // The far knot of s must lie on the line through first's two knots.
      const TPipeKnot* far = s->GetOtherKnot(junction);
      const double ax = first->Knot2->X - first->Knot1->X, ay = first->Knot2->Y - first->Knot1->Y;
      const double bx = far->X - junction->X, by = far->Y - junction->Y;
      // The angle lies between 0 and 180 degrees. Directions (100, 0) and (0, 50) give 90 and
      // count as bent; (100, 0) and (-80, 0) give 180, which the next line folds to 0, so opposite
      // directions count as straight.
      const double a = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) * 180.0 / M_PI;
      if (std::min(a, 180.0 - a) > 5.0)
        bent = true;
    }
    if (vertical && bent)
      Post(1524, name + " nolu hatta aynı noktada hem yatay hem dikey ayrım olamaz.", &P);
  }
  // An open end is accepted if it has a unit valve or a device.
  if (P.Downstream.empty() && !GetEndUnitVane(P) && !P.EndDevice)
    Post(1521, name + " nolu hat herhangi bir tüketim elemanı ile sonlandırılmalıdır", &P);
}

/// Sizes, reductions and the appliance lines' sizes.
void TRuleRun::CheckSegmentSizes(TPipePath& P)
{
  const QString name = P.GetLineName();
  // Tested before the line number, so it applies to segments without a positive number too; the
  // size rules below do not.
  if (GetLineRoutingClass(Pipe, P.LineNo) != 0)
    Post(1576, name + " nolu hat mücbir sebep olmadıkça tavandan/açıktan geçmemeli", &P);
  if (P.LineNo <= 0)
    return;
  // Being fed by a meter separates the unit's installation from the riser, and many rules differ
  // between the two.
  const bool inUnit = P.FedByCounter;
  // Index 2 is the first accepted size for a riser; indexes 0 and 1 are posted.
  if (!inUnit && P.DiameterIndex < 2)
    Post(1574, name + " nolu kolon hattı DN" + DnText(1) + " den büyük tercih edilmelidir", &P);
  // Growing in diameter right after a regulator is accepted and does not count as widening.
  const bool widening = P.FittingCounts[0] > 0 && P.ReductionWidens && !FollowsRegulator(P);
  if (widening && inUnit)
    Post(1573, name + " nolu iç tesisat hattında ters redüksiyon (artan çap) kullanılmış", &P);
  // BoxReduction excuses a riser only; the rule for lines inside a unit does not look at it.
  if (widening && !inUnit && !P.BoxReduction)
    Post(1574, name + " nolu kolon hattında ters redüksiyon (artan çap) kullanılmış", &P);
  // Copper lines are exempt from the appliance sizes below, but not from the rules above.
  if (P.IsCopper())
    return;
  const TPipePart* device = P.EndDevice;
  const bool waterHeater = dynamic_cast<const TSofben*>(device) != nullptr;
  // The water heater is excluded so that one line cannot get both the combi and the water heater
  // finding. The cooker leaves out TGnCihaz in the same manner.
  const bool combi = dynamic_cast<const TKombi*>(device) != nullptr && !waterHeater;
  const bool stove = dynamic_cast<const TSoba*>(device) != nullptr;
  const bool cooker = dynamic_cast<const TOcak*>(device) != nullptr && !dynamic_cast<const TGnCihaz*>(device);
  // Index 0 is DN15 and index 1 is DN20. Combis and water heaters accept only index 1, while
  // stoves and cookers accept 0 and 1.
  if (P.DiameterIndex == 0 && combi)
    Post(1572, name + " nolu iç tesisat kombi hattı için DN15 çapı uygun değil", &P);
  if (P.DiameterIndex == 0 && waterHeater)
    Post(1572, name + " nolu iç tesisat şofben hattı için DN15 çapı uygun değil", &P);
  if (P.DiameterIndex > 1 && (combi || waterHeater || stove))
    Post(1573, name + " nolu kombi/şofben/soba hattının DN20 olması bekleniyor.", &P);
  if (P.DiameterIndex > 1 && cooker)
    Post(1573, name + " nolu ocak hattının DN20 veya DN15 olması bekleniyor.", &P);
}

/// The segment crosses a column (Beam false) or a beam of a plan it shows on.
bool CrossesStruct(const TPipe& Pipe, const TPipePath& P, bool Beam)
{
  // Without a project there are no plans and nothing to cross. Otherwise both knots must be set.
  if (!Pipe.Project)
    return false;
  const TDoublePoint a = P.Knot1->Position(), b = P.Knot2->Position();
  for (IPlan* plan : Pipe.Project->ProjectPlans()) {
    auto* net = dynamic_cast<TNet*>(plan);
    if (!net || !Pipe.IsPathOnFloor(&P, plan))
      continue;
    for (const auto& s : net->Structs) {
      // The type of the structure decides: TNetRow for beams, TNetCol for columns.
      const bool kind = Beam ? dynamic_cast<TNetRow*>(s.get()) != nullptr : dynamic_cast<TNetCol*>(s.get()) != nullptr;
      if (kind && s->CrossesSegment(a, b))
        return true;
    }
  }
  return false;
}

/// Where the segment runs: common areas, the open air, other storeys, buried
/// inside the building, a riser through a flat or shop.
void TRuleRun::CheckSegmentRooms(TPipePath& P)
{
  const QString name = P.GetLineName();
  const bool inUnit = P.FedByCounter;
  const bool beforeEntry = P.UnitEntryVisited;
  if (inUnit) {
    // Open landings, landings serving one unit and boiler rooms are excused from the common area
    // rules.
    const bool sheltered = PassesOpenLanding(P) || PassesPrivateLanding(P) || PassesBoilerRoom(P);
    // Up to the unit entry a line may run through common area, but it may not branch there.
    if (!Detached && beforeEntry && P.Downstream.size() > 1 && !sheltered && !PassesPrivateUnit(P))
      Post(1576, name + " nolu iç tesisat hattı ortak mahalde ayrım yapmış", &P);
    if (!Detached && !beforeEntry && !sheltered && PassesCommonUnit(P))
      Post(1576, name + " nolu iç tesisat hattı mücbir bir sebep olmadıkça ortak mahalden geçmemeli", &P);
    // Unlike its neighbours this rule holds for detached houses too.
    if (!beforeEntry && !PassesInsideRooms(P))
      Post(1576, name + " nolu iç tesisat hattı mücbir bir sebep olmadıkça dış mahalden geçmemeli", &P);
    if (!Detached && !beforeEntry && ChangesStorey(P, true))
      Post(1576, name + " nolu iç tesisat hattı bulunduğu katın dışına çıkıyor", &P);
  }
  // A buried segment inside the building gets this finding alone; the return keeps the private
  // unit rule from posting for it as well.
  if (P.Buried && PassesInsideRooms(P)) {
    Post(1575, name + " nolu hat bina içinde gömülü olamaz", &P);
    return;
  }
  if (Detached || inUnit || !PassesPrivateUnit(P))
    return;
  // A shop's own meter may be fed through the shop.
  TPipePart* meter = P.CounterBelow ? P.CounterBelowLink : nullptr;
  IPlanRegion* meterUnit = meter ? meter->GetUnit() : nullptr;
  // Without a meter below, or with a meter in no unit, the cast gives null and the exemption does
  // not apply.
  const auto* shop = dynamic_cast<const TNetRegion*>(meterUnit);
  // The exemption needs the segment to end in the very shop its meter stands in; passing through
  // another shop is still posted.
  if (shop && shop->UnitKind == ukShop && GetEndUnit(P) == meterUnit)
    return;
  Post(1575, name + " nolu kolon hattı özel mahalden geçiyor", &P);
}

/// The chain of unit rules: the first that holds is posted.
void TRuleRun::CheckSegmentUnits(TPipePath& P)
{
  const QString name = P.GetLineName();
  const bool inUnit = P.FedByCounter;
  // The boundary rules concern the part of the line past the unit entry, and a detached house has
  // no neighbours to violate.
  const bool ownUnitRules = !Detached && inUnit && !P.UnitEntryVisited;
  // The order sets the priority: a line that breaks a boundary wall is not reported for the
  // ceiling or the foreign unit as well. The safety valve check is reached only if none of the
  // rules before it held.
  if (!inUnit && PassesUnventilatedRoom(P))
    Post(1575, name + " nolu kolon hattı havalandırmasız mahalden geçiyor", &P);
  else if (inUnit && P.EndsAtCounter())
    Post(1600, name + " nolu sayaçtan gelen hat tekrar bir sayaca bağlanamaz", &P);
  else if (ownUnitRules && CrossesUnitBoundaryWall(P))
    Post(1575, name + " nolu iç tesisat hattı birim sınırını duvar geçişi ile ihlal ediyor", &P);
  else if (ownUnitRules && CrossesUnitCeiling(P))
    Post(1575, name + " nolu iç tesisat hattı birim sınırını tavan geçişi ile ihlal ediyor", &P);
  else if (ownUnitRules && EntersForeignUnit(P))
    Post(1575, name + " nolu iç tesisat hattı kendi biriminden çıktıktan sonra başka birime giriyor", &P);
  else if (P.UnitEntryVisited)
    CheckUnitEntrySafetyVane(P);
}

/// Where the meter's line enters its unit through a boundary or exterior
/// wall far from the meter, a safety valve must guard the entry.
void TRuleRun::CheckUnitEntrySafetyVane(TPipePath& P)
{
  const TNetPath* wall = GetCrossedWall(P);
  auto* meter = dynamic_cast<TCounter*>(P.Counter);
  IPlanRegion* unit = P.UnitRegion;
  // All four are needed: a wall that bounds the unit or the building, a real meter and a known
  // unit. Without one of them there is no entry to judge.
  if (!wall || !(wall->UnitBoundary || wall->Exterior) || !meter || !unit)
    return;
  // No valve is asked for if the meter is already near the unit, if the line runs unbranched to
  // one appliance, or if a solenoid lies upstream.
  if (IsWithinUnitReach(*meter, unit) || IsSingleRunToAppliance(P) || HasSolenoidUpstream(P))
    return;
  // A safety valve ahead is not enough by itself; it must also stand in or near the unit.
  if (TVane* guard = GetSafetyVaneAhead(P); guard && IsWithinUnitReach(*guard, unit))
    return;
  const QString name = P.GetLineName();
  // With all appliances in one room the valve is only suggested, under another check number.
  if (meter->AllAppliancesInOneRoom(&P))
    Post(1579, name + " nolu hatta emniyet vanası gerekebilir", &P);
  else
    Post(1578, name + " nolu hatta emniyet vanası gerekmektedir", &P);
}

/// The rules after the unit chain: buried insulation,
/// the main valve at the building entry and the riser branch's safety valve.
void TRuleRun::CheckSegmentRoute(TPipePath& P)
{
  const QString name = P.GetLineName();
  const bool inUnit = P.FedByCounter;
  if (CrossesStruct(Pipe, P, false))
    Post(1575, name + " nolu hat kolon içerisinden geçiyor", &P);
  if (CrossesStruct(Pipe, P, true))
    Post(1575, name + " nolu hat kiriş içerisinden geçiyor", &P);
  CheckSegmentRooms(P);
  CheckSegmentUnits(P);
  // An addition project is exempt from both joints. The one before the buried run is worded as a
  // possibility, the one after it as a requirement.
  if (!Addition && P.Buried) {
    if (!P.AfterInsulatingJoint)
      Post(1582, "Kolon hattında Gömülü hattan önce izole geçiş gerekebilir", &P);
    if (!HasInsulatingJointAfterBuried(P))
      Post(1571, "Kolon hattında Gömülü hattan sonra izole geçiş gerekmektedir", &P);
  }
  IPlanRegion* entry = P.EntryRoom;
  // Only a riser segment that enters the building into a room other than a shared landing is
  // judged here.
  if (!Addition && !inUnit && P.BuildingEntry && entry && !entry->IsSharedLanding()) {
    const uint8_t kind = entry->RoomKind();
    // Entering one of these kinds does not demand the main valve yet.
    const bool outdoorKind = kind == rkBalcony || kind == rkGarden || kind == rkTerrace || kind == rkBuildingEntrance;
    if (!P.AfterMainVaneOrRegulator && !outdoorKind)
      Post(1470, "Bina bağlantı hattında bina girişinden önce Ana Kesme Vanası gerekmektedir", &P);
    // The additional valve is asked for when one was already passed, more than two consumption
    // valves exist, none follows downstream and the closing valves are not grouped. The count
    // comes from CheckParts, which must have finished.
    if (P.AfterMainVaneOrRegulator && ConsumptionVanes > 2 && !HasMainVaneDownstream(P) && !EntryGrouped)
      Post(1470, "Bina sahanlığında ayrıca AKV gerekmektedir", &P);
  }
  // StartsLine limits the finding to the first segment, so one branch line is not reported for
  // each of its segments.
  if (P.ParallelBranchLine && P.StartsLine && !HasSafetyVaneAhead(P))
    Post(1579, name + " nolu kolon ayrımında emniyet vanası (K.K.V) gerekmektedir", &P);
}

// One anode on one buried run satisfies the rule for the whole network; a network without buried
// segments is not asked for any.
void TRuleRun::CheckMgAnodes()
{
  bool buried = false, anode = false;
  for (const auto& p : Pipe.Paths) {
    if (!p->Buried)
      continue;
    buried = true;
    // The buried run of the same line through single continuations, both ways.
    std::vector<const TPipePath*> run{p.get()};
    // A feeding segment joins the run only if it has a single continuation, so the walk ends at a
    // branch. The search in run stops a loop.
    for (const TPipePath* up = p->GetFeedingPath();
         up && up->Buried && up->LineNo == p->LineNo && up->GetNextPath() &&
         std::find(run.begin(), run.end(), up) == run.end();
         up = up->GetFeedingPath())
      run.push_back(up);
    for (const TPipePath* down = p->GetNextPath();
         down && down->Buried && down->LineNo == p->LineNo && std::find(run.begin(), run.end(), down) == run.end();
         down = down->GetNextPath())
      run.push_back(down);
    // The anode may sit on any segment of the run, not just on the one the loop is at.
    if (std::any_of(run.begin(), run.end(), [](const TPipePath* s) { return s->ShowMgAnode; })) {
      anode = true;
      break;
    }
  }
  if (buried && !anode)
    Post(1574, "Hiçbir gömülü hatta Mg Anot bulunamadı.", nullptr);
}

void TRuleRun::FindEntryGroup()
{
  TPipePath* root = RootPath();
  std::vector<TVane*> vanes;
  // Without a root, without a complete set of valves or with none at all, EntryGrouped keeps its
  // default of false.
  if (!root || !CollectClosingVanes(*root, {1, 3, 5}, vanes) || vanes.empty())
    return;
  // Takes the largest distance between any two valves, in three dimensions. A valve without a
  // segment or end knot adds no distance.
  double widest = 0;
  for (size_t i = 0; i < vanes.size(); ++i)
    for (size_t j = i + 1; j < vanes.size(); ++j) {
      const TPipeKnot* a = vanes[i]->Path ? vanes[i]->Path->GetEndKnot() : nullptr;
      const TPipeKnot* b = vanes[j]->Path ? vanes[j]->Path->GetEndKnot() : nullptr;
      if (a && b)
        widest = std::max(widest, std::sqrt((a->X - b->X) * (a->X - b->X) + (a->Y - b->Y) * (a->Y - b->Y) +
                                            (a->Z - b->Z) * (a->Z - b->Z)));
    }
  // With a scale of 10, a distance of 50 gives 0.5 and counts as grouped, while 100 gives 1.0 and
  // does not. A single valve has distance 0 and is grouped.
  EntryGrouped = widest * Pipe.LengthScale() / 1000.0 < 1.0;
}

void TRuleRun::CheckParts()
{
  for (const auto& part : Pipe.Parts) {
    TPipePart* p = part.get();
    // Each part is handled by the first type that matches, so a more general type must not be
    // moved ahead of a special one.
    if (auto* v = dynamic_cast<TVane*>(p)) {
      // Counted before the segment test, so a consumption valve that stands on no segment counts
      // too.
      if (v->Kind == 1)
        ++ConsumptionVanes;
      if (v->Path)
        CheckVane(*v);
      // After a solenoid has passed all its conditions, the remaining ones are not examined.
      if (v->Kind == 6 && SolenoidOpen)
        ExamineSolenoid(*v);
    } else if (auto* a = dynamic_cast<TCihaz*>(p)) {
      CheckAppliance(*a);
    } else if (auto* m = dynamic_cast<TCounter*>(p)) {
      CheckMeter(*m);
    } else if (auto* b = dynamic_cast<TSBox*>(p)) {
      CheckServiceBox(*b);
    } else if (auto* r = dynamic_cast<TRegulator*>(p)) {
      CheckRegulator(*r, r->Pressure, false);
    } else if (auto* rx = dynamic_cast<TRegulatorX*>(p)) {
      CheckRegulator(*rx, rx->Pressure, true);
    } else if (dynamic_cast<TToprak*>(p)) {
      HasEarthing = true;
      LastEarthingOutside = p->IsInOpenArea();
    } else if (dynamic_cast<TKompans*>(p)) {
      HasCompensator = true;
    }
  }
}

void TRuleRun::CheckVane(TVane& V)
{
  // The caller has made sure that the valve has a segment.
  TPipePath& path = *V.Path;
  const QString name = path.GetLineName();
  const bool commercial = V.UnitKindValue == 2;
  if (V.Kind == 1) {
    // Without a project 3.5 is the limit. A load equal to the limit is accepted.
    const double limit = Pipe.Project ? Pipe.Project->UnitDesignFlow() : 3.5;
    if (path.AdditionStart && V.Load > limit)
      Post(1536,
           name + " nolu canlı hattaki tüketim vanasının yükü " + FloatToStr(limit) +
               " değerinden yüksek. Bu yüzden kolon hattı çizilmelidir.",
           &V);
    if (V.HasConsumptionVaneBelow)
      Post(1536, name + " nolu hattaki tüketim vanasından sonra tekrar tüketim vanası bulunuyor.", &V);
    // A unit number left at 0 is reported first and hides the missing solenoid of the same valve.
    if (commercial && V.UnitCount == 1 && V.UnitNumber == QLatin1String("0"))
      Post(1537, name + " nolu hatta tüketim vanasının birim numarası 0 olarak bırakılmış", &V);
    else if (commercial && !path.HasSolenoidOnRun() && path.CounterBelow)
      // No valve of this model is a double valve.
      Post(1536, name + " nolu hatta ticari tüketim vanasından sonra selenoid vana kullanılmalıdır", &V);
    // Only valves for a single unit have a number that must be unique. The first valve with a key
    // is accepted and each later one is posted.
    if (V.UnitCount == 1) {
      const QString key = V.UnitNumber + "-" + IntToStr(V.UnitKindValue);
      if (UnitKeys.contains(key))
        Post(1536, V.GetUnitText() + " vanasının birim numarası birden fazla kullanılmış", &V);
      else
        UnitKeys << key;
    }
  }
  const double limit = LineVelocityLimit(Pipe, path.LineNo);
  // A velocity of exactly 0 is skipped in both tests. Other values must lie between 0.4 and the
  // line's limit, both ends included.
  if (V.Velocity != 0 && V.Velocity > limit)
    Post(1500,
         name + " nolu hattaki vanada " + FloatToStr(V.Velocity) + " m/sn hızı izin verilenin (" + FloatToStr(limit) +
             " m/sn) üstünde",
         &V);
  else if (V.Velocity != 0 && V.Velocity < 0.4)
    Post(1500, name + " nolu hatta " + FloatToStr(V.Velocity) + " m/sn hızı izin verilenin (0.4 m/sn) altında", &V);
  // Three outcomes for a differing size: inside a unit a finding unless the pipe is copper, on a
  // riser the milder 1580 for a DN50 valve on a DN65 pipe, and 1571 for other combinations.
  if (V.DN != path.DiameterIndex) {
    if (path.FedByCounter) {
      if (!path.IsCopper())
        Post(1580, name + " nolu hatta vana çapı boru çapından farklı.", &V);
    } else if (V.DN == 5 && path.DiameterIndex == 6) {
      Post(1580, name + " nolu hatta vana çapı boru çapından farklı.", &V);
    } else {
      Post(1571,
           name + " nolu hatta vana çapı boru çapından farklı. Sadece DN65 hat üzerinde DN50 vanaya izin verilmektedir.",
           &V);
    }
  }
  if (path.LineNo > 0 && V.DN > 5 && !V.Flanged)
    Post(1540, name + " nolu hatta " + DnText(V.DN) + " çaplı vana flanşlı olmalıdır", &V);
  // A consumption valve directly before a meter and an appliance valve directly before its
  // appliance need no casing; valves of other kinds always do in the open.
  if (path.LineNo > 0 && !V.Casing && V.IsInOpenArea()) {
    if (V.Kind == 1) {
      if (!path.EndsAtCounter())
        Post(1565, name + " nolu hatta açık alandaki tüketim vanası muhafazalı olmalıdır", &V);
    } else if (V.Kind == 2) {
      if (!path.GetEndCihaz())
        Post(1565, name + " nolu hatta açık alandaki cihaz vanası muhafazalı olmalıdır", &V);
    } else {
      Post(1565, name + " nolu hatta açık alandaki Vana muhafazalı olmalıdır", &V);
    }
  }
  // A quake sensor in the project or purpose 2 settles the question without looking for alarms.
  if (V.Kind == 6 && !commercial && V.SolenoidPurpose != 2 && !V.ProjectHasQuakeSensor()) {
    std::vector<TPipePart*> appliances;
    path.CollectCihazBelow(appliances);
    // One alarmed room is enough. With no appliance below, nothing is alarmed and the finding is
    // posted.
    const bool alarmed = std::any_of(appliances.begin(), appliances.end(), [](TPipePart* a) {
      IPlanRegion* room = a->GetRoom();
      return room && room->HasGasAlarm();
    });
    if (!alarmed)
      Post(1537,
           name + " nolu hatta Selenoid Vana için yakıcı cihaz mahallinde alarm cihazı veya katta deprem cihazı "
                  "bulunmalıdır.",
           &V);
  }
  // Segments that end at a meter are left out because CheckMeter applies the same 21 mbar limit to
  // them.
  if (V.Kind == 1 && !path.EndsAtCounter() && path.Pressure == 300) {
    double wayTotal = 0;
    if (path.GetWayLosses(wayTotal, nullptr) > 21)
      Post(1560,
           name + " nolu hattaki tüketim ağzına ulaşan 300 mbarlık devrede basınç kaybı " + "21" +
               " mbar limitinin üzerinde",
           &V);
  }
}

void TRuleRun::ExamineSolenoid(TVane& V)
{
  AnySolenoid = true;
  // The conditions are collected rather than posted, because a later solenoid may still meet them
  // all.
  QStringList failed;
  // May be null, as CheckParts calls this without a segment test; the conditions on the route are
  // then skipped.
  const TPipePath* path = V.Path;
  if (!V.IsInOpenArea())
    failed << "Selenoid Vana bina dışında kullanılmalıdır";
  if (path && (HasMainVaneAhead(*path) || HasMainConsumptionVaneAhead(*path)) && !path->AfterMainVaneOrRegulator)
    failed << "Selenoid Vana A.K.V.den sonra yerleştirilmelidir";
  if (path && path->BelowBranch)
    failed << "Selenoid Vana tüm tüketimi kontrol eden ana hatta yerleştirilmelidir.";
  if (V.SolenoidPurpose != 1 && V.SolenoidPurpose != 2)
    failed << "Selenoid Vana deprem amaçlı olarak işaretlenmemiş";
  // Only purpose 1 depends on a separate sensor, so a valve of purpose 2 passes without one.
  if (V.SolenoidPurpose == 1 && !V.ProjectHasQuakeSensor())
    failed << "Selenoid Vana ile irtibatlı deprem algılama cihazı yerleştirilmemiş";
  if (path && HasSideBuildingVaneDownstream(*path))
    failed << "Selenoid Vana yan bina ayrımından sonra yerleştirilmelidir";
  // One faultless solenoid settles the rule, so the failures kept from earlier valves are dropped.
  if (failed.isEmpty()) {
    SolenoidOpen = false;
    Candidate = nullptr;
    CandidateFailures.clear();
    return;
  }
  // Ties go to the later valve.
  if (!Candidate || failed.size() <= CandidateFailures.size()) {
    // Valves with 3, 2 and 2 failures leave the third one as candidate.
    Candidate = &V;
    CandidateFailures = failed;
  }
}

void TRuleRun::CheckAppliance(TCihaz& A)
{
  // The appliance's and its flue's own rules post their findings themselves.
  A.CheckRules();
  if (A.Flue)
    A.Flue->CheckRules();
  // An appliance on no segment is reported under line "0".
  const QString name = A.Path ? A.Path->GetLineName() : QStringLiteral("0");
  // Water heaters are left out, and exactly 70 kW is still accepted.
  if (dynamic_cast<TKombi*>(&A) && !dynamic_cast<TSofben*>(&A) && A.GetPowerKW() > 70)
    Post(1573,
         name + " nolu hatta Kombi kapasitesi " + "70" + "kw den büyük olduğu için BÜYÜK KOMBİ cihazı kullanılmalıdır.",
         &A);
  if (dynamic_cast<TEndustriyelCihaz*>(&A) && A.GetGdfTypeCode() == 0)
    Post(1750, name + " nolu hattaki Endüstriyel Cihazın tipi belirtilmemiş.", &A);
}

void TRuleRun::CheckServiceBox(TSBox& B)
{
  if (!B.IsInOpenArea())
    Post(1710, "Servis kutusu bina dışında olmalıdır.", &B);
  // The buried start is demanded only for models 1 and 3, and only if a first segment exists to
  // report.
  TPipePath* root = RootPath();
  if ((B.Model == 1 || B.Model == 3) && root && !root->Buried)
    Post(1571, "Alttan çıkışlı servis kutularında hat gömülü vaziyette başlamalıdır.", root);
}

void TRuleRun::CheckMeter(TCounter& C)
{
  const QString name = C.Path ? C.Path->GetLineName() : QStringLiteral("0");
  const QString unit = C.GetUnitText();
  const QString head = name + " nolu hattaki " + unit;
  // The meter's own placement findings come first; its message is for the editor.
  QString placement;
  // The call is made for the findings it posts itself; the text it returns is not used.
  C.CheckPlacement(placement);
  // The area is cut to whole square metres in the message, so 249.9 is shown as 249.
  if (const double area = C.GetUnitArea(); area >= 200)
    Post(1315,
         "DİKKAT! " + unit + " birim alanı(" + IntToStr(static_cast<int32_t>(area)) +
             "m²) 200 m² den büyük. Yüksek abonelik bedeli gerekebilir.",
         &C);
  // Without a feeding valve segment only the missing valve is reported; the size checks need its
  // pressure.
  TPipePath* feed = C.FeedVanePath;
  TVane* vane = C.GetConsumptionVane();
  if (!feed) {
    Post(1545, head + " sayacından önce tüketim vanası gerekmektedir", &C);
  } else {
    // Selects the capacity table: 21 mbar counts as low, 50 and 300 as medium.
    const bool medium = feed->Pressure > 49;
    TPipePath* out = C.OutputKnot ? Pipe.FindPathStartingAt(C.OutputKnot) : nullptr;
    // A meter without an outgoing segment carries no flow, so it is neither called too large nor
    // offered a smaller size.
    const double q = out ? out->GetFlow() : 0.0;
    const double m = out ? out->GetMinLeafFlow() : 0.0;
    // The largest flow is tested against the upper capacity and the smallest single consumer
    // against the lower one. The smaller size is suggested only if the present one passed both.
    if (MeterMaxFlow(C.SizeIndex, medium) < q)
      Post(1550, head + " sayacı taşıdığı debi için yeterli değil", &C);
    else if (out && m > 0 && m < MeterMinFlow(C.SizeIndex, medium))
      Post(1550, head + " sayacı taşıdığı debi için fazla büyük", &C);
    else if (out && C.SizeIndex > 0 && MeterMaxFlow(C.SizeIndex - 1, medium) >= q &&
             m >= MeterMinFlow(C.SizeIndex, medium))
      Post(1601, head + " daha küçük sayaç kullanabilir.", &C);
  }
  // Compared only when both the served unit and the valve are known. A unit of another class
  // counts as undefined and thus fits neither a flat valve nor a shop valve.
  if (IPlanRegion* served = C.GetServedUnit(); served && vane && !vane->HasSpecialUnitNumber()) {
    const auto* u = dynamic_cast<const TNetRegion*>(served);
    const uint8_t kind = u ? u->UnitKind : uint8_t{ukUndefined};
    if ((vane->IsFlatValve() && kind != ukFlat) || (vane->IsShopUnitValve() && kind != ukShop))
      Post(1600, head + " sayaç vanasının birim tanımı ile servis yaptığı birim tipi birbirinden farklı.", &C);
  }
  // A meter on no segment is taken as 21 mbar, which meets the allowed values and the household
  // rule.
  const int32_t pressure = C.Path ? C.Path->Pressure : 21;
  if (pressure != 21 && pressure != 300)
    Post(1555, head + " sayacına giren hat basıncı 21 veya 300 mbar değerinde olmalıdır", &C);
  // A pressure other than the service box's means a regulator lies ahead of the meter; that is
  // refused for boiler meters and for the only commercial shop.
  if (IServiceBox* box = Pipe.ServiceBox(); box && C.Path && pressure != box->BoxPressure()) {
    const TPipePath* root = RootPath();
    if (C.Path->FeedsBoiler)
      Post(1555,
           head + " kazan sayacına giren hat basıncı servis basıncı ile aynı olmalıdır. Regülatörü sayaçtan sonra "
                  "yerleştiriniz.",
           &C);
    if (!Addition && root && root->UnitValves.CommercialShopCount == 1 && vane && vane->IsCommercialShop())
      Post(1555,
           head + " ticari kullanım sayacına giren hat basıncı servis basıncı ile aynı olmalıdır. Regülatörü "
                  "sayaçtan sonra yerleştiriniz.",
           &C);
  }
  if (vane && vane->UnitKindValue == 0 && pressure != 21)
    Post(1555, head + " evsel kullanım sayacına giren hat basıncı 21 mbar olmalıdır.", &C);
  if (C.Path && pressure == 300) {
    double wayTotal = 0;
    if (C.Path->GetWayLosses(wayTotal, nullptr) > 21)
      Post(1560, head + " sayacına giren 300 mbarlık devrede basınç kaybı " + "21" + " mbar limitinin üzerinde", &C);
  }
  if (!C.Casing && C.IsInOpenArea())
    Post(1565, name + " nolu hatta açık alandaki " + unit + " Sayacı muhafazalı olmalıdır", &C);
  if (C.SizeIndex > 4 && !C.Rotary)
    Post(1600, name + " nolu hatta " + unit + " " + C.GetSizeName() + " Sayacı rotary tip olmalıdır", &C);
  // Without a segment there is nothing to search, and no filter is demanded.
  if (C.Rotary && C.Path) {
    // Up from the meter's segment: a filter before the root, a branch point or a valve.
    bool filter = false;
    std::vector<const TPipePath*> seen;
    for (const TPipePath* p = C.Path; p && std::find(seen.begin(), seen.end(), p) == seen.end();
         p = p->GetFeedingPath()) {
      seen.push_back(p);
      // The filter is looked for before the stop conditions, so one on the same segment as a valve
      // still counts.
      if (p->HasFiltre()) {
        filter = true;
        break;
      }
      // The meter's own segment may branch without ending the search; a segment further up may
      // not.
      if ((p != C.Path && p->Downstream.size() > 1) || p->HasVane())
        break;
    }
    if (!filter)
      Post(1600, head + " Rotary/Türbin sayaçtan önce filtre gerekmektedir", &C);
  }
}

void TRuleRun::CheckRegulator(TPipePart& R, int32_t Output, bool Line)
{
  const QString name = R.Path ? R.Path->GetLineName() : QStringLiteral("0");
  // Without a segment the input is 0, so a positive output fails the comparison.
  const int32_t input = R.Path ? R.Path->Pressure : 0;
  const QString less = Line ? " nolu hattaki regülatör çıkış basıncı, giriş basıncından küçük olmalıdır."
                            : " nolu hatta regülatör çıkış basıncı, giriş basıncından küçük olmalıdır.";
  const QString twentyOneOrFifty = name + " nolu hatta regülatör çıkış basıncı 21 veya 50 olmalıdır.";
  // The same rule stands before and after the 21 or 50 test; Line only decides which finding comes
  // first. Equal pressures are refused too.
  if (!Line && Output >= input)
    Post(1555, name + less, &R);
  if (Output != 21 && Output != 50)
    Post(1555, twentyOneOrFifty, &R);
  if (Line && Output >= input)
    Post(1555, name + less, &R);
  // The valve rules below apply only to regulators checked as line regulators.
  if (!Line || !R.Path)
    return;
  // A control valve after: the first valve along the same line within 1000 mm, no other fitting between.
  bool after = false;
  double length = 0;
  std::vector<const TPipePath*> seen;
  for (const TPipePath* p = Pipe.FindPathStartingAt(R.OutKnot());
       p && p->LineNo == R.Path->LineNo && std::find(seen.begin(), seen.end(), p) == seen.end();
       p = p->GetNextPath()) {
    seen.push_back(p);
    // The segment's length is added before its fitting is looked at: after 600 mm, a valve at the
    // end of another 500 mm makes 1100 and is too far.
    length += p->GetLength();
    if (length > 1000)
      break;
    // The first fitting decides, so a valve behind a filter does not count.
    if (p->EndFitting) {
      after = dynamic_cast<const TVane*>(p->EndFitting) != nullptr;
      break;
    }
  }
  if (!after)
    Post(1571, name + " nolu hattaki regülatörden sonra kontrol vanası gerekmektedir.", &R);
  // A null fitting fails both casts and counts as no control.
  auto controls = [](const TPipePart* F) {
    const TVane* v = dynamic_cast<const TVane*>(F);
    return (v && (v->Kind == 0 || v->Kind == 3)) || dynamic_cast<const TRegulator*>(F);
  };
  const TPipePath* feeding = R.Path->GetFeedingPath();
  // The control may be the fitting right before the regulator, or one segment further up if only a
  // filter lies between.
  const bool before = controls(R.Path->EndFitting) ||
                      (dynamic_cast<const TFiltre*>(R.Path->EndFitting) && feeding && controls(feeding->EndFitting));
  if (!before)
    Post(1571, name + " nolu hattaki regülatörden önce kontrol vanası gerekmektedir.", &R);
}

void TRuleRun::CheckMainVanes()
{
  // Side buildings are left out, so a main valve is measured against this building's own
  // consumption.
  const double total = Pipe.GetTotalFlowWithoutSideBuildings();
  for (const auto& part : Pipe.Parts) {
    auto* v = dynamic_cast<TVane*>(part.get());
    if (!v)
      continue;
    if (v->Kind == 0) {
      MainVaneExists = true;
      IPlanRegion* room = v->GetRoom();
      // A main valve in no room is taken to be outside and accepted.
      if (room && !room->IsSharedLanding() && room->RoomKind() != rkGarden)
        Post(1570, "Ana Kesme Vanası ortak sahanlık veya bina dışında bulunabilir", v);
      // Flows are compared with a tolerance of 0.001, since summed values rarely match exactly.
      if (v->Path && std::fabs(v->Path->GetFlow() - total) < 0.001)
        MainControlsAll = true;
    } else if (v->Kind == 4 && !HasCompensator) {
      bool yekpare = false;
      if (Pipe.Project)
        for (IPlan* plan : Pipe.Project->ProjectPlans())
          yekpare = yekpare || (plan && plan->HasYekpareTemel());
      // One plan with such a foundation is enough to drop the finding.
      if (!yekpare)
        Post(1582, "Yan bina ayrımı yüzünden kompansatör (deprem flexi) istenebilir.", v);
    }
  }
}

void TRuleRun::CheckNetworkWide()
{
  if (!Addition) {
    if (!HasEarthing)
      Post(1571, "Kolon hattında topraklama çubuğu gerekmektedir", nullptr);
    else if (!LastEarthingOutside)
      Post(1574, "Topraklama çubuğu bina dışında olmalıdır", nullptr);
    if (TPipePath* root = RootPath()) {
      QString sequence;
      GetIsolationSequence(*root, sequence);
      // Each piece is searched by itself, so letters on both sides of a separator never form a
      // match: "FT|G" gives no finding.
      for (const QString& piece : sequence.split(QLatin1Char('|'))) {
        if (piece.contains(QLatin1String("FTG")))
          Post(1571, "Toprağa giriş izolasyonunda, topraklama çubuğu izole geçişten önce olmalıdır", nullptr);
        if (piece.contains(QLatin1String("GTF")))
          Post(1571, "Topraktan çıkış izolasyonunda, topraklama çubuğu izole geçişten sonra olmalıdır", nullptr);
      }
    }
    // A single consumption valve needs no main valve, and neither do closely grouped ones.
    if (!MainVaneExists && ConsumptionVanes > 1 && !EntryGrouped)
      Post(1570, "Kolon hattında Ana Kesme Vanası gerekmektedir", nullptr);
  }
  // No test for an addition project is needed: CheckMainVanes does not run there, so
  // MainVaneExists is still false.
  if (MainVaneExists && !MainControlsAll)
    Post(1570, "Tesisatta en az bir AKV binanın tüketimini kontrol etmelidir", nullptr);

  if (!SolenoidOpen || !Pipe.Project || Pipe.Project->QuakeExemptByTechnique())
    return;
  // Permits dated before 26 July 2002 need no earthquake detection.
  constexpr int32_t kPermitDay = 37463;
  int32_t permitDay = 0;
  // The exemption needs both a permit and a day before the limit; a permit of the limit day itself
  // is not exempt.
  if (Pipe.Project->QuakeExemptByPermit(permitDay) && permitDay < kPermitDay)
    return;
  // A failed solenoid gets its own reasons; the demand for a new one is posted only if the network
  // has none.
  if (Candidate) {
    for (const QString& text : CandidateFailures)
      Post(1571, text, Candidate);
  } else if (!AnySolenoid) {
    Post(1571, "Kolon hattında Deprem Amaçlı Selenoid Vana gerekmektedir", nullptr);
  }
}

}  // namespace

// Each call works on a fresh object, so no counter or flag survives from an earlier check.
int32_t TPipe::CheckInstallationRules() { return TRuleRun(*this).Run(); }
