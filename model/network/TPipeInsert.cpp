// Part and appliance insertion: the adders that put a valve, fitting, meter,
// regulator, service box or appliance on a segment, the commands that act on
// the selected segment with their companion valves, and the tag dispatcher
// of the insertion menus.

#include <optional>

#include "cad/foundation/VRGeometry.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/InsertCommands.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"

namespace {

// Places parts on pipe segments in two layers. The adders check their own conditions, return null
// or throw when they refuse, and otherwise hand the new part to the network and hang it on the
// segment as EndDevice or EndFitting, two places tested apart. RunInsertCommand turns a menu tag
// into a valve kind, an adder or a compound command and works on the selected segment, mostly
// inside a TCommandScope. A refusal should come before the first change, because nothing here
// rolls back a half-finished edit.
const QString kNoWall = QStringLiteral("Bu hat kotunda uygun duvar bulunmuyor");

/// One editing command: the before-change hook once, then every further
/// hook suspended and segment stretches left to the command's own
/// recalculation.
class TCommandScope {
public:
  // A throw from the hook leaves EditDepth untouched: it is raised last, and no destructor runs
  // for a half-built scope.
  explicit TCommandScope(TPipe& Net) : fNet(Net)
  {
    BeforeChangeHook::Call();
    // Suspending has to follow the hook call, or the one call this command owes would be suspended
    // too.
    fQuiet.emplace();
    ++fNet.EditDepth;
  }
  // Runs on early returns and on OXException alike, so EditDepth stays balanced. The suspension
  // ends just after this body, when fQuiet is destroyed.
  ~TCommandScope() { --fNet.EditDepth; }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;

private:
  TPipe& fNet;
  // Optional so that the suspension can start in the constructor body; a plain member would start
  // it before the hook call.
  std::optional<BeforeChangeHook::Suspend> fQuiet;
};

/// The part standing at the segment's end (appliance, meter, regulator), also
/// before the network was numbered again.
TPipePart* EndPartOf(const TPipe& Net, const TPipePath* S)
{
  if (S->EndDevice)
    return S->EndDevice;
  // The scan covers a part whose link on the segment is not set; the first match in list order
  // wins.
  for (const auto& p : Net.Parts)
    if (p->Path == S && TPipe::IsEndDevicePart(*p))
      return p.get();
  return nullptr;
}

/// The valve or fitting on the segment.
TPipePart* InLinePartOf(const TPipe& Net, const TPipePath* S)
{
  if (S->EndFitting)
    return S->EndFitting;
  for (const auto& p : Net.Parts)
    if (p->Path == S && TPipe::IsEndFittingPart(*p))
      return p.get();
  return nullptr;
}

/// The storey plan holding elevation Z has a normal straight wall near P.
bool WallAt(const TPipe& Net, const TDoublePoint& P, double Z)
{
  // An elevation without a plan counts as having no wall.
  const TNet* plan = Net.PlanAtElevation(Z, false);
  return plan && plan->GetNearestPath(P) != nullptr;
}

/// The command valve offset: 100 mm.
double CommandValveOffset(const TPipe& Net) { return 100.0 / Net.LengthScale(); }

/// The only segment below S now starts at Out.
void ContinueFrom(TPipe& Net, TPipePath* S, TPipeKnot* Out)
{
  // With no segment below there is nothing to move, and with several there is no single
  // continuation, so both cases leave the network as it is.
  const std::vector<TPipePath*> below = Net.DownstreamOf(S);
  if (below.size() != 1 || !Out)
    return;
  TPipePath* d = below.front();
  // Knot1 and Knot2 do not tell the flow direction. The start knot does, so only the end equal to
  // it is moved and the far end keeps its place.
  TPipeKnot* from = d->GetStartKnot();
  if (d->Knot1 == from)
    d->Knot1 = Out;
  else
    d->Knot2 = Out;
}

// Puts one in-line part of type T on S, or returns null for a null segment or one that already has
// such a part. Marking the network modified and recalculating it are left to the caller.
template <class T>
TPipePart* AddFitting(TPipe& Net, TPipePath* S)
{
  if (!S || InLinePartOf(Net, S))
    return nullptr;
  TPipePart* part = Net.AddPart(std::make_unique<T>(&Net, S));
  // The link is set at once, so that InLinePartOf finds the part before any recalculation.
  S->EndFitting = part;
  return part;
}

/// The appliance steps: a free line end, the wall test (WithWall), the
/// appliance, its room's vent (WithVent) and its appliance valve.
template <class T>
TCihaz* AddAppliance(TPipe& Net, TPipePath* S, bool WithWall, bool WithVent)
{
  // An appliance closes its line, so a segment with anything downstream is refused, as is one that
  // already has an end part.
  if (!S || EndPartOf(Net, S) || !Net.DownstreamOf(S).empty())
    return nullptr;
  // Thrown before the appliance is built, so a missing wall leaves the segment unchanged.
  if (WithWall && !S->HasWallAtEnd())
    throw OXException(kNoWall);
  // The cast is unchecked: T must derive from TCihaz.
  auto* appliance = static_cast<TCihaz*>(Net.AddPart(std::make_unique<T>(&Net, S)));
  S->EndDevice = appliance;
  if (WithVent)
    appliance->EnsureRoomVent();
  // AddVane refuses a segment that already carries an in-line part; the appliance then stays
  // without a new valve, which is why the result is not tested.
  if (!appliance->HasApplianceValve())
    Net.AddVane(S, 2, 2.0);
  return appliance;
}

/// Whether the adder of the tag's appliance needs a straight wall.
bool NeedsWall(int32_t Tag) { return Tag != 22 && Tag != 37; }

}  // namespace

// ---------------------------------------------------------------------------
// The table of the insertion menus
// ---------------------------------------------------------------------------

const std::vector<TInsertCommand>& InsertCommands()
{
  // Built on first use and shared afterwards. A new tag needs a row here as well as a branch in
  // RunInsertCommand, which drops tags without a caption, apart from 20 and 11 to 15, handled
  // before that test.
  static const std::vector<TInsertCommand> table = {
      {1, QStringLiteral("Ana Kesme vanası")},
      {2, QStringLiteral("Tüketim Vanası")},
      {3, QStringLiteral("Cihaz Vanası")},
      {4, QStringLiteral("Emniyet Vanası")},
      {5, QStringLiteral("Yan Bina Tüketim")},
      {28, QStringLiteral("Domestic Tüketim")},
      {34, QStringLiteral("Selenoid Vana")},
      {6, QStringLiteral("Kombi")},
      {7, QStringLiteral("Ocak")},
      {8, QStringLiteral("Soba")},
      {9, QStringLiteral("Şofben")},
      {22, QStringLiteral("Kazan")},
      {37, QStringLiteral("Büyük Kombi")},
      {29, QStringLiteral("İniş + Kombi")},
      {30, QStringLiteral("İniş + Ocak")},
      {31, QStringLiteral("İniş + Soba")},
      {32, QStringLiteral("İniş + Şofben")},
      {23, QStringLiteral("Pişirme Ocağı")},
      {24, QStringLiteral("Isıtma Ocağı")},
      {25, QStringLiteral("Fırın")},
      {26, QStringLiteral("Döner Ocağı")},
      {27, QStringLiteral("Kuzine")},
      {39, QStringLiteral("Benmari")},
      {10, QStringLiteral("Özel Cihaz")},
      {71, QStringLiteral("Endüstriyel Cihaz")},
      {11, QStringLiteral("Aşağıya İki Ağız")},
      {12, QStringLiteral("Aşağıya Tek Ağız")},
      {13, QStringLiteral("Sola Tek Ağız")},
      {14, QStringLiteral("Sağa Tek Ağız")},
      {15, QStringLiteral("Sağa-Sola İki Ağız")},
      {16, QStringLiteral("Sayaç")},
      {33, QStringLiteral("Rotary Sayaç")},
      {38, QStringLiteral("Türbin Sayaç")},
      {36, QStringLiteral("İniş+Sayaç")},
      {17, QStringLiteral("Regülatör")},
      {18, QStringLiteral("Topraklama Çubuğu")},
      {19, QStringLiteral("İzole Geçiş")},
      {21, QStringLiteral("Kompansatör")},
      {35, QStringLiteral("Filtre")},
      {20, QStringLiteral("İniş-Çıkış Ekle")},
  };
  return table;
}

// An unknown tag gives an empty string, which RunInsertCommand takes to mean that there is no such
// command.
QString InsertCommandCaption(int32_t Tag)
{
  for (const TInsertCommand& c : InsertCommands())
    if (c.Tag == Tag)
      return c.Caption;
  return QString();
}

// ---------------------------------------------------------------------------
// Adders
// ---------------------------------------------------------------------------

TVane* TPipe::AddVane(TPipePath* S, uint8_t Kind, double Offset)
{
  if (!S || InLinePartOf(*this, S))
    return nullptr;
  // These are the kinds ValveKind gives for tags 2, 5 and 28, the consumption valves; the other
  // kinds may stand after a meter.
  if ((Kind == 1 || Kind == 4 || Kind == 5) && S->FedByCounter)
    throw OXException(QStringLiteral("Sayaçtan sonra tüketim vanası eklenemez"));
  // A short segment is stretched before the valve goes on. The flag is true only outside a
  // command; inside one EditDepth is above zero and the command recalculates for itself.
  if (S->GetLength() < 200)
    S->SetLength(4.0, EditDepth == 0);
  auto vane = std::make_unique<TVane>(this, S, Kind);
  // Size carries the offset, and is set before AddPart so that the valve enters the network
  // complete.
  vane->Size = Offset;
  auto* v = static_cast<TVane*>(AddPart(std::move(vane)));
  S->EndFitting = v;
  return v;
}

TCounter* TPipe::AddCounter(TPipePath* S, bool Rotary)
{
  // More than one segment downstream is refused because ContinueFrom can hang only a single one on
  // the meter's output.
  if (!S || EndPartOf(*this, S) || DownstreamOf(S).size() > 1)
    return nullptr;
  if (S->FedByCounter)
    throw OXException(QStringLiteral("Sayaçtan gelen hatta tekrar sayaç eklenemez"));
  if (!S->HasWallAtEnd())
    throw OXException(kNoWall);
  auto* meter = static_cast<TCounter*>(AddPart(std::make_unique<TCounter>(this, S, 0, Rotary)));
  S->EndDevice = meter;
  // The line below must hang on the output knot before the recalculation, which then sees the
  // meter between the two segments.
  ContinueFrom(*this, S, meter->OutputKnot);
  Recalculate(false, false);
  return meter;
}

TRegulatorX* TPipe::AddRegulatorX(TPipePath* S)
{
  if (!S || EndPartOf(*this, S))
    return nullptr;
  auto* regulator = static_cast<TRegulatorX*>(AddPart(std::make_unique<TRegulatorX>(this, S)));
  S->EndDevice = regulator;
  ContinueFrom(*this, S, regulator->OutputKnot);
  Recalculate(false, false);
  // The cast gives null both for a missing box and for a part of another type, so no separate test
  // is needed.
  if (auto* box = dynamic_cast<TSBox*>(ServiceBoxPart))
    box->Pressure = 300;
  return regulator;
}

TPipePart* TPipe::AddIzoFlans(TPipePath* S) { return AddFitting<TIzoFlans>(*this, S); }
TPipePart* TPipe::AddFiltre(TPipePath* S) { return AddFitting<TFiltre>(*this, S); }
TPipePart* TPipe::AddToprak(TPipePath* S) { return AddFitting<TToprak>(*this, S); }

TPipePart* TPipe::AddKompans(TPipePath* S)
{
  // A refused part must not raise ForceNewKnot, hence the test.
  TPipePart* part = AddFitting<TKompans>(*this, S);
  if (part)
    ForceNewKnot = true;
  return part;
}

// The box stands on a knot instead of a segment, so neither EndDevice nor EndFitting is set.
TSBox* TPipe::AddSBox(TPipeKnot* K)
{
  if (!K)
    return nullptr;
  return static_cast<TSBox*>(AddPart(std::make_unique<TSBox>(this, 0, K)));
}

// The flags are WithWall and WithVent. Kombi and Soba need a wall but no vent, Kazan and
// KombiKazan neither, the rest both. The wall flag has to agree with NeedsWall, which answers the
// same question by tag before a drop is laid.
TCihaz* TPipe::AddKombi(TPipePath* S) { return AddAppliance<TKombi>(*this, S, true, false); }
TCihaz* TPipe::AddOcak(TPipePath* S) { return AddAppliance<TOcak>(*this, S, true, true); }
TCihaz* TPipe::AddSoba(TPipePath* S) { return AddAppliance<TSoba>(*this, S, true, false); }
TCihaz* TPipe::AddSofben(TPipePath* S) { return AddAppliance<TSofben>(*this, S, true, true); }
TCihaz* TPipe::AddGnCihaz(TPipePath* S) { return AddAppliance<TGnCihaz>(*this, S, true, true); }
TCihaz* TPipe::AddKazan(TPipePath* S) { return AddAppliance<TKazan>(*this, S, false, false); }
TCihaz* TPipe::AddKombiKazan(TPipePath* S) { return AddAppliance<TKombiKazan>(*this, S, false, false); }
TCihaz* TPipe::AddCookOcak(TPipePath* S) { return AddAppliance<TCookOcak>(*this, S, true, true); }
TCihaz* TPipe::AddHeatOcak(TPipePath* S) { return AddAppliance<THeatOcak>(*this, S, true, true); }
TCihaz* TPipe::AddBenmari(TPipePath* S) { return AddAppliance<TBenmari>(*this, S, true, true); }
TCihaz* TPipe::AddEndustriyelCihaz(TPipePath* S) { return AddAppliance<TEndustriyelCihaz>(*this, S, true, true); }
TCihaz* TPipe::AddFurnace(TPipePath* S) { return AddAppliance<TFurnace>(*this, S, true, true); }
TCihaz* TPipe::AddRadiantOcak(TPipePath* S) { return AddAppliance<TRadiantOcak>(*this, S, true, true); }
TCihaz* TPipe::AddKuzine(TPipePath* S) { return AddAppliance<TKuzine>(*this, S, true, true); }

// ---------------------------------------------------------------------------
// Commands on the selected segment
// ---------------------------------------------------------------------------

namespace {

using TApplianceAdder = TCihaz* (TPipe::*)(TPipePath*);

/// The appliance adder of an appliance tag (the drop commands' too).
TApplianceAdder ApplianceAdder(int32_t Tag)
{
  switch (Tag) {
  // A plain tag and its drop tag share one adder; they differ only in the segment it is given.
  case 6: case 29: return &TPipe::AddKombi;
  case 7: case 30: return &TPipe::AddOcak;
  case 8: case 31: return &TPipe::AddSoba;
  case 9: case 32: return &TPipe::AddSofben;
  case 22: return &TPipe::AddKazan;
  case 37: return &TPipe::AddKombiKazan;
  case 23: return &TPipe::AddCookOcak;
  case 24: return &TPipe::AddHeatOcak;
  case 25: return &TPipe::AddFurnace;
  case 26: return &TPipe::AddRadiantOcak;
  case 27: return &TPipe::AddKuzine;
  case 39: return &TPipe::AddBenmari;
  case 10: return &TPipe::AddGnCihaz;
  case 71: return &TPipe::AddEndustriyelCihaz;
  // Null tells RunInsertCommand that the tag is no appliance and lets it try the next group.
  default: return nullptr;
  }
}

/// The depth (cm) of a drop command's drop; 0 for other tags.
double DropDepth(int32_t Tag)
{
  switch (Tag) {
  case 29: case 30: case 32: return 100.0;
  case 31: return 160.0;
  default: return 0;
  }
}

/// The valve kind of a valve tag; -1 for other tags.
int32_t ValveKind(int32_t Tag)
{
  switch (Tag) {
  case 1: return 0;
  case 2: return 1;
  case 3: return 2;
  case 4: return 3;
  case 5: return 4;
  case 28: return 5;
  case 34: return 6;
  // Zero cannot mean "no valve", since it is the kind of tag 1.
  default: return -1;
  }
}

/// Meter steps 2 to 5 on the meter's segment S.
void FinishMeter(TPipe& Net, TPipePath* S, TCounter* Meter)
{
  // AddVane throws for kind 1 on a segment fed by a meter, but AddCounter has already refused such
  // a segment.
  if (!S->InConsumptionSubtree)
    Net.AddVane(S, 1, CommandValveOffset(Net));
  Net.SetActiveKnot(Meter->OutputKnot);
  Net.SetModified();
  // The recalculation may reorder the parts: the meter is selected after it.
  Net.Recalculate(false, false);
  Net.SelectionKind = pskPart;
  Net.SelectionIndex = Net.IndexOfPart(Meter);
}

void MeterCommand(TPipe& Net, TPipePath* S, bool Rotary, bool Turbine)
{
  // The scope opens before the tests, so the hook is called even when the command then refuses.
  TCommandScope command(Net);
  if (EndPartOf(Net, S))
    return;
  TCounter* meter = Net.AddCounter(S, Rotary);
  if (!meter)
    return;
  // AddCounter has already recalculated by now; the recalculation in FinishMeter is the one that
  // sees this flag.
  if (Turbine)
    meter->Turbine = true;
  FinishMeter(Net, S, meter);
}

void DropMeterCommand(TPipe& Net, TPipePath* S)
{
  TCommandScope command(Net);
  if (EndPartOf(Net, S))
    return;
  TPipeKnot* second = S->Knot2;
  // The refusals of the meter come before anything is laid.
  // The drop is measured in millimetres as the segment's length is.
  const double drop = S->GetHeightDiff();
  double meterZ = second->Z - 30.0 * 10.0 / Net.LengthScale();
  if (S->IsVertical()) {
    // Only a vertical segment that runs downwards can carry the meter.
    if (drop <= 0)
      return;
    // A short drop is stretched further on, so the wall is looked for at the level its end will
    // then have, 300 / MapScale below the start knot. A longer one is tested at its present end.
    meterZ = drop < 30 ? S->GetStartKnot()->Z - 300.0 / Net.MapScale : S->GetEndKnot()->Z;
  }
  // AddCounter makes the same test, but only after the drop is laid; throwing there would leave
  // the drop behind.
  if (S->FedByCounter)
    throw OXException(QStringLiteral("Sayaçtan gelen hatta tekrar sayaç eklenemez"));
  if (!WallAt(Net, S->IsVertical() ? S->GetEndKnot()->Position() : second->Position(), meterZ))
    throw OXException(kNoWall);
  TPipePath* m = nullptr;
  if (S->IsVertical()) {
    if (drop < 30)
      S->SetLength(300.0 / Net.MapScale, false);
    m = S;
  } else {
    m = Net.AddDrop(second, 30.0);
  }
  // Brings the laid or stretched segment up to date before AddCounter asks for its wall and its
  // downstream segments.
  Net.Recalculate(false, false);
  if (!m)
    return;
  if (TCounter* meter = Net.AddCounter(m, false))
    FinishMeter(Net, m, meter);
}

void RegulatorCommand(TPipe& Net, TPipePath* S)
{
  TCommandScope command(Net);
  if (EndPartOf(Net, S))
    return;
  // A regulator gets a kind 3 valve on both sides: this one on its own segment, the other on the
  // segment after it. An in-line part already there takes the valve's place.
  if (!InLinePartOf(Net, S))
    Net.AddVane(S, 3, 2.0);
  TRegulatorX* regulator = Net.AddRegulatorX(S);
  if (!regulator)
    return;
  const std::vector<TPipePath*> below = Net.DownstreamOf(S);
  TPipePath* d = below.empty() ? nullptr : below.front();
  TPipeKnot* made = nullptr;
  // Nothing follows the regulator, so a short segment is laid to carry the second valve.
  if (!d && regulator->OutputKnot) {
    const TPipeKnot* out = regulator->OutputKnot;
    // The target mirrors EndKnot through the output knot, so the new piece runs straight on: with
    // EndKnot at X 10 and the output at X 12, it is X 14. Z is kept, which makes the piece level.
    TDoublePoint at = MoveTowards(out->Position(),
                                  DoublePoint(2 * out->X - regulator->EndKnot->X, 2 * out->Y - regulator->EndKnot->Y), 5.0);
    made = Net.AddKnot(at, out->Z);
    d = Net.AddPath(regulator->OutputKnot, made, true);
  }
  if (!d)
    return;
  if (!InLinePartOf(Net, d))
    Net.AddVane(d, 3, 2.0);
  Net.SelectionKind = pskPath;
  Net.SelectionIndex = Net.IndexOfPath(d);
  // The active knot moves only when a new end was made; an existing line below keeps it where it
  // was.
  if (made)
    Net.SetActiveKnot(made);
  Net.SetModified();
  Net.Recalculate(false, false);
}

}  // namespace

void TPipe::RunInsertCommand(int32_t Tag)
{
  // Works from the active knot, so it comes before the test for a selected segment.
  if (Tag == 20) {
    AskRiserAtActiveKnot();
    return;
  }
  // Tags 11 to 15 become outlet numbers 1 to 5, so tag 13 asks for outlet 3.
  if (Tag >= 11 && Tag <= 15) {
    AddOutletToSelectedPath(Tag - 10);
    Recalculate(false, false);
    return;
  }
  TPipePath* s = GetSelectedPath();
  if (!s || InsertCommandCaption(Tag).isEmpty())
    return;
  if (const int32_t kind = ValveKind(Tag); kind >= 0) {
    TCommandScope command(*this);
    if (InLinePartOf(*this, s))
      return;
    AddVane(s, static_cast<uint8_t>(kind), CommandValveOffset(*this));
  } else if (const TApplianceAdder adder = ApplianceAdder(Tag)) {
    const double depth = DropDepth(Tag);
    TCommandScope command(*this);
    if (EndPartOf(*this, s))
      return;
    if (depth > 0) {
      // The wall test of the appliance comes before the drop is laid.
      TPipeKnot* second = s->Knot2;
      // The depth is in centimetres: for tag 31, 160 becomes 1600 mm, divided by LengthScale to
      // give drawing units below the knot.
      if (NeedsWall(Tag) && !WallAt(*this, second->Position(), second->Z - depth * 10.0 / LengthScale()))
        throw OXException(kNoWall);
      TPipePath* drop = AddDrop(second, depth);
      if (!drop)
        return;
      (this->*adder)(drop);
    } else {
      (this->*adder)(s);
    }
  } else if (Tag == 16 || Tag == 33 || Tag == 38) {
    // Tags 33 and 38 are both rotary; only 38 is marked as a turbine too.
    MeterCommand(*this, s, Tag != 16, Tag == 38);
    return;
  } else if (Tag == 36) {
    DropMeterCommand(*this, s);
    return;
  } else if (Tag == 17) {
    RegulatorCommand(*this, s);
    return;
  } else {
    TCommandScope command(*this);
    if (InLinePartOf(*this, s))
      return;
    switch (Tag) {
    case 18: AddToprak(s); break;
    case 19: AddIzoFlans(s); break;
    case 21: AddKompans(s); break;
    case 35: AddFiltre(s); break;
    // Reached only by a tag that has a caption in the table but no branch here.
    default: return;
    }
  }
  // Shared by the valve, appliance and fitting branches, whose scopes have closed by now. The
  // meter and regulator commands do both steps themselves and have returned.
  SetModified();
  Recalculate(false, false);
}
