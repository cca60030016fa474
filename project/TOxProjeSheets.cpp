// The merged print sheet: copies of every printed storey plan with its
// installation, the site plan, the isometric scheme and the calculation and
// report sheets, each collected into one group and placed left to right on
// one long page; the user's moves of those groups; the detail sheet and the
// isometric window's figures. The layout never changes the project's plans
// or network: it works on copies read from their records.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/control/TVRDrawing.h"
#include "cad/control/VRBlockInsert.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TTextPanel.h"
#include "project/INetwork.h"
#include "project/OXException.h"
#include "project/IPlan.h"
#include "project/OxContext.h"
#include "project/OxRegions.h"
#include "project/OxUtils.h"
#include "project/ProgramSettings.h"
#include "project/TOxProje.h"

namespace {

// Sheet identifiers of the movable groups.
constexpr int32_t IsoSheet = 1;
// The number is the group's ObjectId on the page and the key of its offset in DeltaValues, and
// MovableOrder refers to it as well. Renumbering a sheet would pair it with moves recorded for
// another one.
constexpr int32_t LocalLossesSheet = 2;
constexpr int32_t PipeTableSheet = 3;
constexpr int32_t MediumPressureSheet = 4;
constexpr int32_t FlueReportSheet = 5;
constexpr int32_t VentilationSheet = 6;
constexpr int32_t PowerLineSheet = 7;
constexpr int32_t DuctFiguresSheet = 10;
constexpr int32_t FlueFiguresSheet = 11;
constexpr int32_t CorrectionSheet = 12;
constexpr int32_t DetailSheet = 14;
constexpr int32_t RegistrationSheet = 15;
constexpr int32_t StandardsSheet = 16;
constexpr int32_t FlueSchemeSheet = 17;
/// The order in which the movable sheets are placed.
constexpr int32_t MovableOrder[] = {2, 18, 3, 4, 5, 11, 17, 6, 10, 7, 8, 9, 16, 12, 14, 13, 15};

// Handed to the sheet builders as their height, and also the least height the working page can
// have before placement starts.
constexpr double SheetHeight = 290;
constexpr double CoverHeight = 300;
constexpr double SiteDefaultScale = 500.0;
constexpr double TemplateScale = 0.92;
constexpr uint8_t TurkishCharset = 162;

/// The program-wide output-copy flag is set while the storey copies are
/// made, and the plan lookup answers with the copy being bound; both are
/// reset on every way out, also when a builder throws.
class TOutputCopyScope {
public:
  TOutputCopyScope() { OxContext::Global().OutputCopy = 1; }
  // End may run twice, once by an explicit call and once here. That does no harm, because it only
  // resets the two globals.
  ~TOutputCopyScope() { End(); }
  TOutputCopyScope(const TOutputCopyScope&) = delete;
  TOutputCopyScope& operator=(const TOutputCopyScope&) = delete;
  void End()
  {
    OxContext::Global().OutputCopy = 0;
    OxContext::Global().NetByIdOverride = nullptr;
  }
};

/// Bounds with Left <= Right and Top <= Bottom.
TDoubleRect Bounds(TFigure& F)
{
  // The raw rectangle may come back mirrored. Left 30 and Right 10 are returned as 10 and 30, so
  // Width and Height cannot become negative and Left is the true left edge.
  TDoubleRect r{};
  F.GetBoundsRect(r);
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}
double Width(TFigure& F)
{
  const TDoubleRect r = Bounds(F);
  return r.Right - r.Left;
}
double Height(TFigure& F)
{
  const TDoubleRect r = Bounds(F);
  return r.Bottom - r.Top;
}
TDoublePoint Centre(TFigure& F)
{
  const TDoubleRect r = Bounds(F);
  return DoublePoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}
/// Moves the figure so that its (Left, Top) lies at (0, 0).
void MoveToOrigin(TFigure& F)
{
  const TDoubleRect r = Bounds(F);
  F.Move(-r.Left, -r.Top);
}

/// Takes every figure of D's list into a new group; none when D has none.
std::unique_ptr<TFigureGrp> CollectGroup(TVRDrawing& D)
{
  if (D.FigureCount() == 0)
    return nullptr;
  auto group = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
  // Each TakeFigure shortens the list, so index 0 is the next figure every time and the members
  // keep their drawing order. Afterwards D's list is empty and the group belongs to the caller.
  while (D.FigureCount() > 0)
    group->AddFigure(D.TakeFigure(D.GetFigure(0)));
  group->UpdateOutline();
  return group;
}

/// Removes the three 300 mbar service details of a detail template.
void RemoveServiceDetails(TFigureGrp& Block)
{
  for (const char* name : {"sp300mbar1", "sp300mbar2", "sp300mbar3"})
    Block.RemoveMemberByName(QString::fromLatin1(name));
  Block.UpdateOutline();
}

/// Puts a template block file's block into D on the base layer with the
/// centre of its bounds on (X, Y), flipped to D's zero corners; the 300 mbar
/// service details are taken out first when asked (by name, before the
/// drawing names the members anew). None when the file is missing, is not a
/// block file or cannot be read.
TBlock* InsertTemplate(TVRDrawing& D, const QString& File, double X, double Y, bool WithoutServiceDetails = false)
{
  if (File.isEmpty())
    return nullptr;
  // The returned block stays in D's list. A caller that wants to own it must fetch it with
  // TakeFigure before the layer is cleared again.
  TBlockInsert how;
  how.AsEdit = false;
  if (WithoutServiceDetails)
    how.Prepare = [](TBlock& Block) { RemoveServiceDetails(Block); };
  try {
    return PlaceBlockFile(D, 0, File, X, Y, how);
  } catch (const EStreamError&) {
    return nullptr;
  }
}

/// The drawing has layers 0 to Count - 1.
void EnsureLayers(TVRDrawing& D, int32_t Count)
{
  // The name uses the count before the new layer is added. A drawing with one layer asked for four
  // gets "Katman 1", "Katman 2" and "Katman 3".
  while (D.LayerCount() < Count)
    D.AddLayer(QStringLiteral("Katman %1").arg(D.LayerCount()));
}

// A finished sheet waiting for its place. The drawing takes Group over at the end, so a moved-out
// entry has an empty pointer and must not be used again.
struct TMovable {
  int32_t Id;
  std::unique_ptr<TFigureGrp> Group;
};

}  // namespace

// ---------------------------------------------------------------------------
// Sheet adjustments
// ---------------------------------------------------------------------------

void TOxProje::RecordSheetMove(int32_t Id, double DX, double DY)
{
  // Moves are summed, not replaced: 5 followed by -2 leaves 3. The sheet is laid out afresh on
  // every build, so the total distance from the automatic place is what has to be kept.
  TDeltaPair& pair = DeltaValues->Item(Id);
  pair.First += DX;
  pair.Second += DY;
}

// Hands back the summed moves of one sheet, which BuildMergedSheet adds after its automatic
// placement.
void TOxProje::GetSheetOffset(int32_t Id, double& DX, double& DY)
{
  const TDeltaPair& pair = DeltaValues->Item(Id);
  DX = pair.First;
  DY = pair.Second;
}

// ---------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------

double TOxProje::PlanFactor() const { return PlanScaleIndex == 1 ? 0.5 : 1.0; }

// A province's own file goes before the general one. With plate text 34 and the name OXDuzelt,
// OXDuzelt34.vrb is tried first and then OXDuzelt.vrb. A company region that cannot be resolved
// counts as no plate, so the general file is used. The result may be empty, which InsertTemplate
// accepts.
QString TOxProje::TemplateFile(const QString& Province, const QString& General)
{
  QString plate;
  try {
    plate = RegionPlateText(TopCompanyRegion(-1));
  } catch (const std::exception&) {
    plate.clear();
  }
  if (!plate.isEmpty()) {
    const QString own = DataFile(Province + plate + QStringLiteral(".vrb"));
    if (!own.isEmpty())
      return own;
  }
  return DataFile(General + QStringLiteral(".vrb"));
}

// BuildDetailSheet and BuildMergedSheet both ask here, so the separate detail sheet and the merged
// page use the same template.
QString TOxProje::DetailTemplateFile() const
{
  return HeatingType == 1 ? TemplateFile(QStringLiteral("oxDetayMR"), QStringLiteral("oxDetayMerkezi"))
                          : TemplateFile(QStringLiteral("oxDetayIT"), QStringLiteral("oxDetayBireysel"));
}

// Returns the X where the next sheet can start, 20 past the right edge: X0 = 100 and a block 180
// wide give 300. A template that is found but cannot be placed returns X0 unchanged, so no gap is
// left for it.
double TOxProje::BuildDetailSheet(TVRDrawing& D, double X0, double H)
{
  const QString file = DetailTemplateFile();
  if (!file.isEmpty()) {
    TBlock* block = InsertTemplate(D, file, X0, 0, ServicePressure() == 21);
    if (!block)
      return X0;
    // The template's top left at (X0, 0), so that it stands on the page.
    const TDoubleRect r = Bounds(*block);
    // InsertTemplate puts the centre of the block on the given point, so without this shift half
    // of it would lie left of X0 and half above the page.
    block->Move(X0 - r.Left, -r.Top);
    return X0 + Width(*block) + 20;
  }
  // With no template file a white framed box 200 wide stands in, from y = 10 down to H. An H below
  // 10 is raised to 10 so that the box cannot turn upside down.
  auto group = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
  group->AddFigure(std::make_unique<TRectangle>(1, X0, 10, X0 + 200, std::max(H, 10.0), psSolid, clBlack, bsSolid,
                                                clWhite, D.GetLayer(0), 1, &D));
  group->UpdateOutline();
  // Measured before the group is handed to the drawing, because the local pointer is empty after
  // the move.
  const double w = Width(*group);
  D.AddFigure(0, std::move(group), false);
  return X0 + w + 20;
}

void TOxProje::BuildIsoSheetFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& List,
                                    const TDoublePoint& Origin, double& Width, double& Height)
{
  if (!Pipe)
    return;
  // The brush is cleared on the project's own network figure before the scheme is built from it,
  // and SetPlainFill follows once the figures exist. Keep the three calls in this order. Without a
  // network, List, Width and Height keep the caller's values.
  Pipe->NetworkFigure()->SetBrushClear();
  Pipe->BuildIsoFigures(D, List, Origin, IsoDashCrossings != 0, Width, Height);
  Pipe->SetPlainFill();
}

// ---------------------------------------------------------------------------
// The merged sheet
// ---------------------------------------------------------------------------

std::vector<std::unique_ptr<TFigureGrp>> TOxProje::BuildStoreyGroups(TVRDrawing& D)
{
  // Makes one group per printed storey, in the order of Kats. The caller must hold a
  // TOutputCopyScope, since this method sets the plan lookup but does not reset it.
  std::vector<std::unique_ptr<TFigureGrp>> groups;
  TKatInfo* printed = nullptr;
  for (TKatInfo* kat : Kats) {
    // A combined storey gets no group; its number goes to the last storey that did. If storey 2 is
    // printed and 3 and 4 are combined, storey 2 collects "3. +4. +". With no printed storey
    // before it, the number is dropped.
    if (kat->CombinedInPrint) {
      if (printed)
        printed->CombinedNumbers += QString::number(kat->Number) + QStringLiteral(". +");
      continue;
    }
    if (!kat->ShownInProject || !kat->Plan || !kat->Plan->HasWalls())
      continue;
    // Emptied on every build, otherwise a second print would append the same numbers again.
    kat->CombinedNumbers.clear();
    printed = kat;

    // The plan, read from its own record.
    TMemoryStream planRecord;
    kat->PlanFigure()->SaveToStream(planRecord);
    // Writing leaves the position at the end of the record, so it must go back to the start before
    // the copy can be read.
    planRecord.SetPosition(0);
    std::unique_ptr<TFigure> planFigure = TFigure::CreateFromStream(planRecord, D.GetLayer(0), &D, 1);
    IPlan* plan = dynamic_cast<IPlan*>(planFigure.get());
    if (!plan)
      throw OXException(QStringLiteral("Kat planı okunamadı: ") + kat->KatName());
    // Set before the copy is bound and its regions are rebuilt, so that lookups made by those
    // calls reach this copy and not the project's plan. It is a bare pointer; the plan itself is
    // owned by the figure and later by the group.
    OxContext::Global().NetByIdOverride = plan;
    plan->SetKat(kat);
    plan->SetElevations(kat->Plan->TopElevation(), kat->Plan->BottomElevation());
    plan->RebuildRegions(D.GetDrawEngine(), false);
    plan->TakeOverSheetEdits(kat->Plan);

    auto group = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
    // The installation, read from the network's record.
    std::unique_ptr<TFigure> networkFigure;
    if (Pipe) {
      // Every storey reads its own copy of the network, because PrepareStoreySheet fits the copy
      // to one plan and to the levels of one storey. Sharing a copy would mix the storeys.
      TMemoryStream netRecord;
      Pipe->NetworkFigure()->SaveToStream(netRecord);
      netRecord.SetPosition(0);
      networkFigure = TFigure::CreateFromStream(netRecord, D.GetLayer(0), &D, 1);
      INetwork* network = dynamic_cast<INetwork*>(networkFigure.get());
      if (!network)
        throw OXException(QStringLiteral("Tesisat okunamadı: ") + kat->KatName());
      network->SetProject(this);
      network->PrepareStoreySheet(plan, kat->BottomLevel(), kat->TopLevel(), *Pipe);
    }
    group->AddFigure(std::move(planFigure));
    if (networkFigure)
      group->AddFigure(std::move(networkFigure));
    group->UpdateOutline();
    group->Name = kat->KatName();
    // Storey groups are fixed on the page. ObjectId 0 is none of the movable sheet numbers, so no
    // recorded offset belongs to them.
    group->Locked = 1;
    group->HandlesLocked = 1;
    group->Unselectable = 1;
    group->ObjectId = 0;
    // Carries the storey's index in Kats to BuildMergedSheet, which needs it for the caption and
    // then sets the value back to 0. Kats must not be reordered in between.
    group->SetUserValue1(static_cast<int32_t>(std::find(Kats.begin(), Kats.end(), kat) - Kats.begin()));
    groups.push_back(std::move(group));
  }
  return groups;
}

// D serves first as a workbench and then as the result. Each builder draws on the emptied layer 0,
// its figures are taken out as a group, and only when all groups are measured and placed do they
// go back into D. Until then the local pointers own them.
void TOxProje::BuildMergedSheet(TVRDrawing& D, bool NoDetails)
{
  // 1-2. A clean page without automatic repaints.
  const double f = PlanFactor();
  D.IsoKind = 0;
  D.IsoAngle = std::numbers::pi / 4;
  D.ClearLayerNoUndo(0);
  D.SetZoomScale(100);
  // Stays off until the page is finished, so the half-built sheets are not painted.
  D.SetAutoRepaint(false);
  D.FigureGuides = false;
  D.SetPageLayout(plA4);
  // The finished page uses layer 1 for the cover and captions and layer 3 for the other groups, so
  // both must exist before anything is added.
  EnsureLayers(D, 4);

  // 3. The isometric scheme.
  std::unique_ptr<TFigureGrp> iso;
  if (Pipe) {
    std::vector<std::unique_ptr<TFigure>> list;
    double w = 0, h = 0;
    BuildIsoSheetFigures(D, list, DoublePoint(0, 0), w, h);
    if (!list.empty()) {
      iso = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
      for (auto& figure : list)
        iso->AddFigure(std::move(figure));
      iso->UpdateOutline();
    }
  }

  // 4. The site plan (copies of its figures), built first when there is none.
  if (VaziyetFigures.empty())
    BuildVaziyetFigures();
  std::unique_ptr<TFigureGrp> site;
  if (!VaziyetFigures.empty()) {
    site = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
    for (const auto& figure : VaziyetFigures) {
      std::unique_ptr<TFigure> copy = figure->Clone();
      if (!copy)
        continue;
      // The flag is set on the copy, so the compass in the project's own site plan keeps its
      // setting.
      if (auto* compass = dynamic_cast<TCompass*>(copy.get()))
        compass->Movable = 1;
      // A copied outline plan draws without room names, for D and the project.
      if (auto* plan = dynamic_cast<IPlan*>(copy.get())) {
        plan->SetShowRoomLabels(false);
        plan->BindToDrawing(this, &D);
      }
      site->AddFigure(std::move(copy));
    }
    site->UpdateOutline();
    site->DrawScale = f;
  }

  // 5-7. The storey groups, built under the output-copy flag.
  std::vector<std::unique_ptr<TFigureGrp>> storeys;
  std::unique_ptr<TFigureGrp> cover;
  {
    // Covers the cover sheet as well as the storeys. The scope must end before the movable sheets
    // are built, since those are made without the output-copy flag.
    TOutputCopyScope scope;
    storeys = BuildStoreyGroups(D);
    PlanSheetScale = f;
    for (auto& g : storeys) {
      g->DrawScale = f;
      MoveToOrigin(*g);
    }
    // A builder that draws nothing leaves no group.
    D.ClearLayerNoUndo(0);
    BuildCoverSheet(D, 0, CoverHeight);
    cover = CollectGroup(D);
    scope.End();
  }

  // 8-13. The movable sheets.
  std::vector<TMovable> built;
  // The layer is cleared before each builder, so CollectGroup picks up nothing but that builder's
  // figures. A builder that draws nothing adds no entry, and no gap appears on the page.
  if (Pipe && Pipe->HasLowPressurePath()) {
    D.ClearLayerNoUndo(0);
    BuildLocalLossesPage(D, 0, SheetHeight);
    if (auto g = CollectGroup(D))
      built.push_back({LocalLossesSheet, std::move(g)});
    D.ClearLayerNoUndo(0);
    BuildPipeDiameterTable(D, 0, SheetHeight);
    if (auto g = CollectGroup(D))
      built.push_back({PipeTableSheet, std::move(g)});
  }
  if (Pipe && Pipe->HasMediumPressurePath()) {
    D.ClearLayerNoUndo(0);
    BuildMediumPressureTable(D, SheetHeight);
    if (auto g = CollectGroup(D))
      built.push_back({MediumPressureSheet, std::move(g)});
  }
  {
    D.ClearLayerNoUndo(0);
    auto label = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
    // Two framed boxes, each 50 by 15, start 54 apart, which leaves a gap of 4 and a label 104
    // wide. The label is turned upright later, when the movable sheets are measured.
    for (double dx : {0.0, 54.0}) {
      auto note = std::make_unique<TTextPanel>(DoublePoint(0, 0), &D, 1, D.GetLayer(0), DoublePoint(50, 15));
      note->Text = TesisatNo;
      note->TextHeight = 9.0;
      note->Font.Name = QStringLiteral("Arial");
      note->Font.Charset = TurkishCharset;
      auto frame = std::make_unique<TRectangle>(1, 0, 0, 50, 15, psSolid, clBlack, bsSolid, clWhite, D.GetLayer(0), 1,
                                                &D);
      note->Move(dx, 0);
      frame->Move(dx, 0);
      label->AddFigure(std::move(note));
      label->AddFigure(std::move(frame));
    }
    label->UpdateOutline();
    built.push_back({RegistrationSheet, std::move(label)});
  }
  D.ClearLayerNoUndo(0);
  BuildStandardsSheet(D, 0, SheetHeight);
  if (auto g = CollectGroup(D))
    built.push_back({StandardsSheet, std::move(g)});
  if (Pipe && Pipe->HasKazan()) {
    if (Pipe->NeedsFlueSheet()) {
      D.ClearLayerNoUndo(0);
      // The flue builder makes two things: the report drawn into D and a separate group returned
      // through this pointer. They become two sheets that can be moved independently, and either
      // may be absent.
      std::unique_ptr<TFigureGrp> flueFigures;
      BuildFlueReportSheet(D, flueFigures, 0, SheetHeight);
      if (auto g = CollectGroup(D))
        built.push_back({FlueReportSheet, std::move(g)});
      if (flueFigures)
        built.push_back({FlueFiguresSheet, std::move(flueFigures)});
      D.ClearLayerNoUndo(0);
      BuildFlueSchemeSheet(D, 0, SheetHeight);
      if (auto g = CollectGroup(D))
        built.push_back({FlueSchemeSheet, std::move(g)});
    }
    if (Pipe->HasKazanVentilation()) {
      D.ClearLayerNoUndo(0);
      BuildVentilationSheet(D, 0, SheetHeight);
      if (auto g = CollectGroup(D))
        built.push_back({VentilationSheet, std::move(g)});
      // The duct figures come as a list and bypass D's layer, so they are grouped here directly.
      // An empty list makes no sheet.
      std::vector<std::unique_ptr<TFigure>> ducts;
      Pipe->GetVentilationFigures(D, ducts);
      if (!ducts.empty()) {
        auto g = std::make_unique<TFigureGrp>(D.GetLayer(0), &D);
        for (auto& figure : ducts)
          g->AddFigure(std::move(figure));
        g->UpdateOutline();
        built.push_back({DuctFiguresSheet, std::move(g)});
      }
    }
    if (Pipe->HasKazanEnergy()) {
      D.ClearLayerNoUndo(0);
      BuildPowerLineSheet(D, 0, SheetHeight);
      if (auto g = CollectGroup(D))
        built.push_back({PowerLineSheet, std::move(g)});
    }
  }
  {
    D.ClearLayerNoUndo(0);
    const QString file = TemplateFile(QStringLiteral("OXDuzelt"), QStringLiteral("OXDuzelt"));
    if (TBlock* block = InsertTemplate(D, file, 0, 0)) {
      block->Scale(DoublePoint(0, 0), TemplateScale, TemplateScale);
      // TakeFigure gives up ownership as a plain figure. The cast to a group holds because the
      // figure taken is the template block itself, and a block is a group.
      built.push_back({CorrectionSheet, std::unique_ptr<TFigureGrp>(static_cast<TFigureGrp*>(
                                            D.TakeFigure(block).release()))});
    }
  }
  // Details need both the program setting and the caller's consent. Unlike BuildDetailSheet, a
  // missing template gives no substitute box here; the sheet is simply left out.
  if (ProgramSettings::Global().PrintDetails && !NoDetails) {
    D.ClearLayerNoUndo(0);
    if (TBlock* block = InsertTemplate(D, DetailTemplateFile(), 0, 0, ServicePressure() == 21)) {      block->Scale(DoublePoint(0, 0), TemplateScale, TemplateScale);
      built.push_back({DetailSheet, std::unique_ptr<TFigureGrp>(static_cast<TFigureGrp*>(
                                        D.TakeFigure(block).release()))});
    }
  }
  D.ClearLayerNoUndo(0);

  // 14. Heights.
  double m = 0;
  if (cover) {
    const TDoubleRect r = Bounds(*cover);
    // A short grey mark 10 left of the cover. It widens the cover's bounds, so the outline is
    // updated before the cover is measured and moved to the origin.
    auto mark = std::make_unique<TLine>(1, r.Left - 10, r.Top + 2, r.Left - 10, r.Top + 7, psSolid,
                                        static_cast<TColor>(0xC0C0C0), rsNone, D.GetLayer(0), 1, &D);
    cover->AddFigure(std::move(mark));
    cover->UpdateOutline();
    m = Height(*cover);
    MoveToOrigin(*cover);
  }
  if (site) {
    m = std::max(m, Height(*site));
    MoveToOrigin(*site);
  }
  if (iso) {
    iso->KeepRatio = 1;
    m = std::max(m, Height(*iso));
    MoveToOrigin(*iso);
    // These copies join after the scheme was measured for the page height and moved to the origin,
    // so they are not shifted with it. They do count in the width and height used for placement.
    for (TFigure* extra : Pipe->ExtraIsoFigures())
      if (auto copy = extra->Clone())
        iso->AddFigure(std::move(copy));
    iso->UpdateOutline();
  }
  for (auto& g : storeys) {
    // The extra 20 makes room for the caption. If a storey 300 high is the tallest item, the page
    // becomes 335, the storey spans 10 to 310 and its caption stands at 323.
    m = std::max(m, Height(*g) + 20);
    MoveToOrigin(*g);
  }
  std::vector<TMovable> movables;
  // The outer loop fixes the order on the page, whatever the order of building. Numbers with no
  // built sheet are passed over.
  for (int32_t id : MovableOrder) {
    for (TMovable& b : built) {
      if (b.Id != id || !b.Group)
        continue;
      // Turned before it is measured, because the quarter turn swaps the sides: 104 by 15 becomes
      // 15 wide and 104 high.
      if (id == RegistrationSheet)
        b.Group->Rotate(Centre(*b.Group), -std::numbers::pi / 2);
      b.Group->ObjectId = id;
      m = std::max(m, Height(*b.Group));
      MoveToOrigin(*b.Group);
      movables.push_back(std::move(b));
    }
  }
  // A tallest item of 300 gives 315, while low items leave the page at 290. All placements below
  // count upward from this bottom line, so it must be final here.
  m = std::max(m + 15, SheetHeight);
  D.SetWorkHeight(m);

  // 15. Placement, left to right, bottom-aligned.
  double x = 0;
  if (cover) {
    const double w = Width(*cover), h = Height(*cover);
    // Centres the cover in a column 210 wide and pulls it 10 left if the margin allows. A width of
    // 170 gives 20 and then 10; a width of 190 gives 10 and stays. The next item starts at 210 in
    // both cases.
    double c = (210 - w) / 2;
    if (c > 15)
      c -= 10;
    cover->Move(c, m - h - 10);
    x = 210;
  }
  if (site) {
    const double w = Width(*site), h = Height(*site);
    site->Move(x + 15, m - h - 50);
    // Without a positive site scale 1/500 is assumed. At a drawing factor of 0.5 the caption then
    // reads 1/1000.
    const double scale = SitePlanScale > 0 ? SitePlanScale : SiteDefaultScale;
    D.AddText(1, QStringLiteral("VAZİYET PLANI Ö: 1/") + QString::number(std::trunc(scale / f), 'f', 0),
              x + (w + 30) / 2 - 25, m - 20, 0, 6.0, 0, QStringLiteral("Tahoma"), TurkishCharset, clBlack, false);
    x += 15 + w;
  }
  // Factor 1.0 gives 1/50 and factor 0.5 gives 1/100, matching the DrawScale set on the storey
  // groups.
  const QString planScale = QStringLiteral("1/") + QString::number(std::lround(50 / f));
  for (auto& g : storeys) {
    const double w = Width(*g), h = Height(*g);
    g->Move(x + 20, m - h - 25);
    TKatInfo* kat = Kats[static_cast<size_t>(g->UserValue1())];
    g->SetUserValue1(0);
    const QString name = kat->CombinedNumbers.isEmpty() ? kat->KatName() : kat->CombinedKatName();
    // The caption starts 40 left of the storey's middle. With x = 210 and a width of 200 the
    // storey spans 230 to 430, its middle is 330 and the text begins at 290.
    D.AddText(1, name + QStringLiteral(" PLANI Ö:") + planScale, x + (w + 40) / 2 - 40, m - 12, 0, 6.0, 0,
              QStringLiteral("Tahoma"), TurkishCharset, clBlack, false);
    x += 20 + w;
  }
  if (iso) {
    const double w = Width(*iso), h = Height(*iso);
    iso->Move(x + 20, m - h - 15);
    D.AddText(1, QStringLiteral("İZOMETRİK ŞEMA"), x + (w + 40) / 2 - 40, m - 12, 0, 6.0, 0,
              QStringLiteral("Tahoma"), TurkishCharset, clBlack, false);
    x += 20 + w;
  }
  for (TMovable& s : movables) {
    const double w = Width(*s.Group), h = Height(*s.Group);
    s.Group->Move(x + 20, m - h - 10);
    x += 20 + w;
  }
  D.SetWorkWidth(x + 20);

  // 16. Into the drawing.
  if (cover) {
    cover->ObjectId = 0;
    D.AddFigure(1, std::move(cover), false);
  }
  if (site) {
    site->Locked = 1;
    site->HandlesLocked = 1;
    site->Unselectable = 1;
    site->ObjectId = 0;
    D.AddFigure(3, std::move(site), false);
  }
  for (auto& g : storeys)
    D.AddFigure(3, std::move(g), false);
  TFigureGrp* isoGroup = nullptr;
  if (iso) {
    iso->ObjectId = IsoSheet;
    iso->HandlesLocked = 1;
    // The bare pointer is kept because the drawing takes the group over in the next call, while
    // the user's scale, turn and move are still to be applied.
    isoGroup = iso.get();
    D.AddFigure(3, std::move(iso), false);
  }
  std::vector<std::pair<int32_t, TFigure*>> placed;
  for (TMovable& s : movables) {
    s.Group->HandlesLocked = 1;
    placed.emplace_back(s.Id, s.Group.get());
    D.AddFigure(3, std::move(s.Group), false);
  }

  // 17. The user's adjustments.
  if (isoGroup) {
    // The raised value is written back to DeltaValues, so a stored 0.3 becomes 0.5 for later
    // builds too. Below, 0.8 shrinks the scheme to 80 percent, while values above 1 do not enlarge
    // it.
    if (DeltaValues->Scale < 0.4999)
      DeltaValues->Scale = 0.5;
    const double scale = DeltaValues->Scale;
    if (scale < 1.0001 && scale > 0.1)
      isoGroup->Scale(Centre(*isoGroup), scale, scale);
    if (DeltaValues->Rotated)
      isoGroup->Rotate(Centre(*isoGroup), std::numbers::pi / 2);
    double dx = 0, dy = 0;
    GetSheetOffset(IsoSheet, dx, dy);
    // The offset comes last, after scaling and turning about the centre, so the user's distances
    // are page distances and are not scaled themselves.
    isoGroup->Move(dx, dy);
  }
  // Offsets are applied after every sheet has its place, so moving one sheet does not push its
  // neighbours.
  for (auto& [id, group] : placed) {
    double dx = 0, dy = 0;
    GetSheetOffset(id, dx, dy);
    group->Move(dx, dy);
  }

  // 18. No solid fills unless the project prints them.
  if (!SolidFillInPrint)
    for (int32_t i = 0; i < D.FigureCount(); ++i)
      D.GetFigure(i)->SetBrushClear();

  // 19-20. The page around everything.
  D.SetActiveLayer(3);
  // Groups were scaled, turned and moved after they had been added, so the drawing is told before
  // its extents are read.
  D.AllGeometryChanged();
  TDoubleRect e{};
  D.GetDrawingExtents(e);
  D.SetWorkWidth(e.Right + 10);
  // The height is the full span plus 10, but at least 297. Extents from -20 to 330 give 360, so a
  // sheet dragged above the page still fits once everything is aligned to the top.
  D.SetWorkHeight(std::max(std::abs(e.Bottom - e.Top) + 10, 297.0));
  D.AlignToPageTop(10);
  D.SetAutoRepaint(true);
  D.RepaintSurface();
  // Read only after the final size is set, and rounded to whole units.
  PrintWidth = static_cast<int32_t>(std::lround(D.WorkWidth()));
  PrintLength = static_cast<int32_t>(std::lround(D.WorkHeight()));
}
