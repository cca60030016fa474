/*
 * Runs the whole-project commands of the document and fills its summary texts. The commands share
 * Kats, Pipe, ActiveKat and ActiveNet, so one that frees a plan must also drop ActiveNet.
 * CopyKatPlan and CopyBranch call the before-change hook ahead of their edits; while this project
 * is attached to the hook, that call pushes an undo snapshot. CopyEntryBranches feeds CopyBranch,
 * and PlaceStartOnKat decides whether PlaceServiceBox is called. The option defaults are read on
 * construction and again on Reset.
 */
#include "project/TOxProje.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRStrings.h"
#include "cad/foundation/VRUtils.h"
#include "platform/FormatSettings.h"
#include "platform/Stream.h"
#include "project/BeforeChangeHook.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/OXException.h"
#include "project/OxUtils.h"
#include "project/ProgramSettings.h"

namespace {
QString U8(const char* S) { return QString::fromUtf8(S); }
}  // namespace

// The base constructor runs the base parts; the document's own part of
// CreateParts and Reset follows here.
TOxProje::TOxProje()
{
  // Virtual calls made while the base constructor runs stop at the base class, so a step added to
  // CreateParts or Reset may be needed here too.
  ViewMode = 0;
  UpdateKatElevations();
  AutosaveName.clear();
  ReadOptionsDefaultsFile();
  try {
    RefreshProjeXml();
  } catch (const std::exception&) {
  }
}

namespace {
/// The project the before-modify hook points at, so it never outlives it.
TOxProje* HookedProject = nullptr;
}  // namespace

TOxProje::~TOxProje()
{
  // The hook captures this, so it must go before the object does. If another project has attached
  // itself since, its hook stays.
  if (HookedProject == this) {
    BeforeChangeHook::Set(nullptr);
    HookedProject = nullptr;
  }
  ClearUndo();
}

void TOxProje::AttachBeforeChangeHook()
{
  HookedProject = this;
  BeforeChangeHook::Set([this] { PushSnapshot(); });
}

void TOxProje::FreeParts()
{
  ClearUndo();
  TOxProjeData::FreeParts();
}

void TOxProje::CreateParts()
{
  TOxProjeData::CreateParts();
  ViewMode = 0;
  ClearUndo();
  UndoLimit = 25;
  UpdateKatElevations();
}

void TOxProje::Reset()
{
  TOxProjeData::Reset();
  AutosaveName.clear();
  ReadOptionsDefaultsFile();
}

QString TOxProje::OptionsDefaultsFile()
{
  const QString user = AppDataFolder(false) + QStringLiteral("secenek.dat");
  if (QFileInfo::exists(user))
    return user;
  const QString shipped = DataFolder() + QStringLiteral("secenek.dat");
  return QFileInfo::exists(shipped) ? shipped : QString();
}

void TOxProje::ReadOptionsDefaultsFile()
{
  const QString name = OptionsDefaultsFile();
  if (name.isEmpty())
    return;
  try {
    TMemoryStream defaults;
    defaults.LoadFromFile(name);
    ReadOptions(defaults, true);
  } catch (const std::exception&) {
    // An unreadable defaults file leaves the built-in defaults.
  }
}

void TOxProje::SaveOptionsDefaultsFile()
{
  TMemoryStream defaults;
  WriteOptionsDefaults(defaults);
  defaults.SaveToFile(AppDataFolder(true) + QStringLiteral("secenek.dat"));
}

void TOxProje::CreateDefaultPipe()
{
  TLayer* layer = Cad && Cad->LayerCount() >= 2 ? Cad->GetLayer(1) : nullptr;
  if (!MakePipe(layer))
    return;
  if (Cad)
    Cad->ListFigure(PipeFigure());
  Pipe->SetCalculationOn(false);
  Pipe->SetRootKnotPosition({0, 0, 0});
}

// ---------------------------------------------------------------------------
// Summary texts
// ---------------------------------------------------------------------------

QString TOxProje::BuildFloorCode() const
{
  // The ground storey is written without a test. Two basements, three normal storeys and a roof
  // storey give "2B+1Z+3N+CK".
  QStringList parts;
  if (!Basements.empty())
    parts << QString::number(Basements.size()) + QStringLiteral("B");
  parts << QStringLiteral("1Z");
  if (AsmaKat)
    parts << QStringLiteral("AK");
  if (!NormalKats.empty())
    parts << QString::number(NormalKats.size()) + QStringLiteral("N");
  if (CatiKat)
    parts << QStringLiteral("CK");
  return parts.join(QLatin1Char('+'));
}

void TOxProje::UpdateSummaryTexts(bool Recalculate)
{
  const bool calculating = Pipe && Pipe->CalculationOn();
  if (Recalculate && calculating) {
    Pipe->Recalculate(true, false);
    ServicePressureText = QString::number(ServicePressure()) + QStringLiteral(" mbar");
    UsagePressureText = QString::number(UsagePressure()) + QStringLiteral(" mbar");
    if (IServiceBox* box = Pipe->ServiceBox())
      KutuTip = box->GetModelName();
    QStringList sizes;
    Pipe->GetMeterSizeList(sizes);
    // The list is cut in two, the odd entry going to the second text: three sizes split into one
    // and two. A single size stays in the first text.
    const qsizetype half = sizes.size() > 1 ? sizes.size() / 2 : sizes.size();
    QString first;
    QString second;
    for (qsizetype i = 0; i < sizes.size(); ++i)
      (i < half ? first : second) += sizes[i] + QLatin1Char(' ');
    MeterListText1 = Trim(first);
    MeterListText2 = Trim(second);
  }
  FloorCode = BuildFloorCode();
  // An addition project keeps the counts it already has; the same test guards the capacity and
  // area below.
  if (!AdditionProject) {
    DaireCountText = QString::number(FlatCount());
    DukkanCountText = QString::number(ShopCount());
  }
  UnitCountsText = DaireCountText + QLatin1Char('+') + DukkanCountText;
  KazanBBS = QString::number(Pipe ? Pipe->GetKazanBBS() : 0);
  if (calculating && !AdditionProject) {
    const double withoutSide = Pipe->GetTotalFlowWithoutSideBuildings();
    const double total = Pipe->GetTotalFlow();
    // Flows of 120 without side buildings and 150 in total read "120(150)"; equal flows give the
    // one number.
    SummaryCapacityText = FloatToStr(withoutSide);
    if (withoutSide < total)
      SummaryCapacityText += QLatin1Char('(') + FloatToStr(total) + QLatin1Char(')');
  }
  if (SummaryCapacityText == QLatin1String("0"))
    SummaryCapacityText.clear();
  if (!AdditionProject) {
    const int32_t area = TotalArea();
    SummaryAreaText = area > 0 ? QString::number(area) : QString();
  }
  if (SummaryAreaText == QLatin1String("0"))
    SummaryAreaText.clear();

  // Single digits get a leading zero while sorting, so D1, D2, D10 keep their order.
  static const QRegularExpression single(QString::fromUtf8("^(D|DÜK)(\\d)(?!\\d)"));
  QStringList units;
  QStringList codes;
  if (Pipe)
    for (IMeter* m : Pipe->GetCountersSorted()) {
      // Only the part of the unit text before the first comma is listed.
      QString unit = m->GetUnitTextWithUse().section(QLatin1Char(','), 0, 0);
      // "D1" becomes "D01" and "DÜK3" becomes "DÜK03"; "D10" does not match, because its first
      // digit is followed by another.
      if (const QRegularExpressionMatch match = single.match(unit); match.hasMatch())
        unit = match.captured(1) + QLatin1Char('0') + unit.mid(match.capturedStart(2));
      units << unit;
      codes << m->GetUnitCode();
    }
  // The lists are sorted separately, so equal positions in UnitListText and BirimEncode need not
  // belong to the same meter.
  units.sort();
  codes.sort();
  UnitListText = units.join(QLatin1Char(','));
  // Takes the sorting zeros out again: "D01,D02,D10" becomes "D1,D2,D10".
  UnitListText.replace(U8("DÜK0"), U8("DÜK"));
  UnitListText.replace(QStringLiteral("D0"), QStringLiteral("D"));
  BirimEncode = codes.join(QLatin1Char(','));

  QString kind;
  // With the units D1 and D2, type 0 gives "KOLON + D1 D2" and type 1 gives "İLAVE D1 D2"; the
  // commas turn into spaces after the switch.
  switch (ProjectType) {
  case 0:
  case 2:
    kind = ProjectType == 0 ? QStringLiteral("KOLON") : QStringLiteral("KOLON TEK.TAD");
    if (!UnitListText.isEmpty())
      kind += QStringLiteral(" + ") + UnitListText;
    break;
  default:
    kind = ProjectType == 1 ? U8("İLAVE") : U8("İLAVE TEK.TAD");
    if (!UnitListText.isEmpty())
      kind += QLatin1Char(' ') + UnitListText;
    break;
  }
  kind.replace(QLatin1Char(','), QLatin1Char(' '));
  if (HeatingType == 1)
    kind += U8(" [MERKEZİ]");
  TypeSummaryText = kind;
  if (Recalculate)
    RefreshProjeXml();
}

// ---------------------------------------------------------------------------
// Copies between storeys
// ---------------------------------------------------------------------------

bool TOxProje::CopyKatPlan(int32_t SourceIndex, int32_t DestIndex)
{
  const auto n = static_cast<int32_t>(Kats.size());
  if (SourceIndex < 0 || SourceIndex >= n || DestIndex < 0 || DestIndex >= n || SourceIndex == DestIndex)
    return false;
  TKatInfo* source = Kats[static_cast<size_t>(SourceIndex)];
  TKatInfo* dest = Kats[static_cast<size_t>(DestIndex)];
  if (!source->PlanFigure())
    return false;
  // Called after the refusals, so a refused copy makes no hook call, and before the destination
  // changes.
  BeforeChangeHook::Call();
  TFigure* old = dest->PlanFigure();
  // The copy is read completely before the destination is touched.
  std::unique_ptr<TFigure> copy;
  try {
    TMemoryStream buffer;
    source->PlanFigure()->SaveToStream(buffer);
    buffer.SetPosition(0);
    // The copy is made by writing the source plan and reading it back. It goes on the layer of the
    // plan it replaces, or on the source's layer when the destination has none.
    copy = TFigure::CreateFromStream(buffer, old ? old->Layer : source->PlanFigure()->Layer, Cad, 1);
  } catch (const std::exception&) {
    copy.reset();
  }
  // The cast gives null both for a failed read and for a figure that is no plan, so one test
  // covers both.
  IPlan* plan = dynamic_cast<IPlan*>(copy.get());
  if (!plan)
    throw OXException(U8("Kat planı okunamadı; hedef kat değiştirilmedi."));
  // The name and the listed state come from the old plan and must be taken before FreeKatPlan.
  const QString name = dest->Plan ? dest->Plan->PlanName() : Trim(dest->KatName());
  const bool listed = Cad && old && Cad->IsListedOnly(old);
  plan->SetOnChange([this] { Changed(); });
  plan->SetElevations(dest->TopLevel(), dest->BottomLevel());
  plan->SetPlanId(NewObjectId());
  plan->SetPlanName(name);
  plan->SetPageHeight(PageHeight);
  FreeKatPlan(dest);
  // ActiveNet may point at the plan just freed, so it is cleared; this method does not set it
  // again.
  ActiveNet = nullptr;
  dest->SetPlanFigure(std::move(copy));
  // The shift is the difference of the storey bottoms: from 0 cm to 300 cm it is 300 cm in drawing
  // units, and it is negative for a copy to a lower storey.
  plan->RaiseStairsAndSlabs(ProgramSettings::CmToUnits(dest->BottomCm - source->BottomCm));
  if (listed)
    Cad->ListFigure(dest->PlanFigure());
  return true;
}

IPlan* TOxProje::PlanForZ(double Z) const
{
  // Without a plan at this elevation the active one is used, so the result is null when there is
  // no active plan either.
  IPlan* plan = NetAtElevation(false, Z);
  return plan ? plan : ActiveNet;
}

void TOxProje::CopyBranch(IPipeKnot* From, IPipeKnot* To, bool RepeatUpward, int32_t SourceIndex)
{
  if (!Pipe || !From)
    return;
  BeforeChangeHook::Call();
  if (RepeatUpward) {
    // Each storey is visited once, from the target's storey up to the last.
    std::set<const TKatInfo*> visited;
    // A null To copies nothing in this mode.
    IPipeKnot* target = To;
    while (target) {
      const TDoublePoint at = target->Position();
      IPlan* plan = PlanForZ(at.Z);
      TKatInfo* kat = KatOfNet(plan);
      if (kat && !visited.insert(kat).second)
        break;
      Pipe->CopyBranchTo(From, target, plan);
      const int32_t index = KatIndexOfNet(plan);
      if (index < 0 || index + 1 >= static_cast<int32_t>(Kats.size()))
        break;
      const TKatInfo* next = Kats[static_cast<size_t>(index) + 1];
      // Looks straight above the current target, higher by the next storey's height. The loop ends
      // when no knot lies there, so an interrupted riser stops the copying.
      target = Pipe->FindKnotAt(TDoublePoint{at.X, at.Y, at.Z + ProgramSettings::CmToUnits(next->Height)});
      if (target == To)
        break;
    }
    return;
  }
  if (To) {
    // Copying a branch onto its own knot is skipped.
    if (To != From)
      Pipe->CopyBranchTo(From, To, PlanForZ(To->Position().Z));
    return;
  }
  const std::vector<IPipeKnot*> entries = Pipe->EntryKnots();
  const bool isEntry = std::find(entries.begin(), entries.end(), From) != entries.end();
  // Without a target, only an entry knot of an addition project can be copied, and the active
  // storey receives the copy.
  if (!AdditionProject || !isEntry || !ActiveKat || SourceIndex < 0 ||
      SourceIndex >= static_cast<int32_t>(Kats.size()))
    return;
  TDoublePoint at = From->Position();
  // The new entry keeps X and Y and moves by the difference of the storey bottoms: source at 300
  // cm and active storey at 600 cm puts it 300 cm higher.
  at.Z += ProgramSettings::CmToUnits(ActiveKat->BottomCm - Kats[static_cast<size_t>(SourceIndex)]->BottomCm);
  if (IPipeKnot* entry = Pipe->AddEntryKnot(at, false))
    Pipe->CopyBranchTo(From, entry, ActiveNet);
}

void TOxProje::CopyEntryBranches(int32_t SourceIndex)
{
  // Each matching knot goes through CopyBranch without a target, which calls the before-change
  // hook itself, so several entries make several hook calls.
  if (!Pipe || !AdditionProject || !AdditionEnabled || SourceIndex < 0 ||
      SourceIndex >= static_cast<int32_t>(Kats.size()))
    return;
  const TKatInfo* source = Kats[static_cast<size_t>(SourceIndex)];
  // The copies add entry knots: walk the ones there were before.
  for (IPipeKnot* knot : Pipe->EntryKnots())
    if (KatAtElevation(knot->Position().Z) == source)
      CopyBranch(knot, nullptr, false, SourceIndex);
}

// ---------------------------------------------------------------------------
// Whole-project transforms
// ---------------------------------------------------------------------------

void TOxProje::RotatePlans(bool WithNetwork, double Angle)
{
  // The first storey's plan supplies the centre; without it nothing turns, even if other storeys
  // have plans.
  if (Kats.empty() || !Kats.front()->PlanFigure())
    return;
  // Taken once before the loop, so the plans and the network turn about one point and stay aligned
  // with each other.
  const TDoublePoint centre = Kats.front()->PlanFigure()->GetCenter();
  for (TKatInfo* k : Kats)
    if (k->Plan) {
      k->PlanFigure()->Rotate(centre, Angle);
      k->Plan->Refresh();
    }
  if (WithNetwork && Pipe)
    Pipe->RotateNetwork(centre, Angle);
}

void TOxProje::ScaleAll(double SX, double SY)
{
  // The finite test is needed because NaN compares unequal to 0 and would pass the other tests.
  // Negative factors are accepted.
  if (!std::isfinite(SX) || !std::isfinite(SY) || SX == 0 || SY == 0)
    throw OXException(U8("Geçersiz ölçek katsayısı: sıfır olamaz."));
  const TDoublePoint origin{0, 0, 0};
  for (TKatInfo* k : Kats)
    if (TFigure* f = k->PlanFigure())
      f->Scale(origin, SX, SY);
  if (TFigure* f = PipeFigure())
    f->Scale(origin, SX, SY);
  for (auto& f : PlanFigures)
    f->Scale(origin, SX, SY);
  // Recalculates only after all the figures have been scaled, so the results belong to the new
  // geometry.
  if (Pipe)
    Pipe->Recalculate(true, false);
}

void TOxProje::ImportVaziyetFigures(std::vector<std::unique_ptr<TFigure>> Figures)
{
  // The old figures go first, so an empty list leaves the site plan empty.
  ClearVaziyetFigures();
  for (auto& f : Figures) {
    if (!f)
      continue;
    // An outline is prepared before the move below gives its ownership away.
    if (IPlan* plan = dynamic_cast<IPlan*>(f.get()))
      plan->PrepareAsSiteOutline();
    AddVaziyetFigure(std::move(f));
  }
}

void TOxProje::PlaceServiceBox(TKatInfo* Kat, bool Force)
{
  if (!Pipe || Pipe->ServiceBox() || (AdditionProject && !Force) || !ActiveNet || !Kat)
    return;
  // The box is placed through the active plan; Kat supplies only the bottom elevation, in
  // centimetres.
  ActiveNet->PlaceServiceBox(Pipe, Kat->BottomCm);
}

void TOxProje::PlaceStartOnKat()
{
  if (!Pipe || Pipe->ServiceBox() || !ActiveKat)
    return;
  // KutuKat is compared with the name without a duplex suffix, so marking the storey as a duplex
  // does not break the match.
  const bool here = KutuKat.isEmpty() ? ActiveKat->Kind == kkZemin : ActiveKat->PlainKatName() == KutuKat;
  // Force is false, so an addition project gets no box this way.
  if (here)
    PlaceServiceBox(ActiveKat, false);
}

void TOxProje::RebuildAllPlans()
{
  for (TKatInfo* k : Kats)
    if (k->Plan) {
      k->Plan->Refresh();
      // The draw engine is null when the project has no Cad.
      k->Plan->RebuildRegions(Cad ? Cad->GetDrawEngine() : nullptr, false);
    }
}

void TOxProje::LocalLossColumns(TOrnaArray& Columns)
{
  // Replaces whatever the caller had in Columns.
  Columns = {zReduk, zDirsek, zTe, zHac, zVana};
  LossKindNames().Set(zTe, U8("TE ZIT AKIŞ"));
}
