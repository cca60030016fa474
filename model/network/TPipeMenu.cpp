// The network's context menu and the commands its items run, the double
// click, the small commands of the menu (drawing ratio, shortened display,
// a meter's inner installation, live lines) and the fill flags of sheets.
//
// Every command is one undo step: the before-change hook runs once before
// it, and the hooks of the operations it calls are suspended meanwhile.

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cad/control/TVRDrawing.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRPrompts.h"
#include "model/devices/MeterSubscriber.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"
#include "model/network/InsertCommands.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"
#include "platform/Ui.h"
#include "project/BeforeChangeHook.h"
#include "project/OXException.h"
#include "project/TOxProjeData.h"

namespace {

/// Tags each menu variant reserves.
constexpr int32_t kLabelMenuTags = 71;
// One more than 68, the highest command number the flue menu uses.
constexpr int32_t kFlueMenuTags = 69;
constexpr int32_t kVentMenuTags = 62;
constexpr int32_t kPowerMenuTags = 68;
// Has to stay above the highest command number: RunCommand handles numbers up to 89, so 90 tags
// keep base + 89 clear of the tags that follow.
constexpr int32_t kMainMenuTags = 90;

// The tag travels as the action's data. A null menu is accepted here and in the two helpers below,
// so BuildContextMenu still advances its tag counter when there is no menu to fill.
void AddItem(QMenu* Menu, const QString& Caption, int32_t Tag)
{
  if (Menu)
    Menu->addAction(Caption)->setData(Tag);
}

// Separators and submenu titles carry tag 0, which RunContextMenuItem ignores.
void AddSeparator(QMenu* Menu)
{
  if (Menu)
    Menu->addSeparator()->setData(0);
}

QMenu* AddSubmenu(QMenu* Menu, const QString& Caption)
{
  if (!Menu)
    return nullptr;
  QMenu* sub = Menu->addMenu(Caption);
  sub->menuAction()->setData(0);
  return sub;
}

// Gives null when the project is absent or of another type, so callers test the result.
TOxProjeData* ProjectData(const TPipe& Net) { return dynamic_cast<TOxProjeData*>(Net.Project); }

// Keeps the knot's mark and the list of starts in step. The search prevents a second entry for the
// same knot, which would make AddMaterials count that line's fittings twice.
void MarkEntry(TPipe& Net, TPipeKnot* K)
{
  if (!K)
    return;
  K->StartMark = 1;
  if (std::find(Net.LiveLineStarts.begin(), Net.LiveLineStarts.end(), K) == Net.LiveLineStarts.end())
    Net.LiveLineStarts.push_back(K);
}

} // namespace

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void TPipe::BuildContextMenu(QMenu* Menu, int32_t& Tag)
{
  // The base is remembered so that RunContextMenuItem can turn a tag back into a command: with
  // base 1000, command 41 is shown with tag 1041 and comes back as 41.
  MenuTagBase = Tag;
  const int32_t base = Tag;
  auto item = [&](QMenu* M, const char* Caption, int32_t Command) {
    AddItem(M, QString::fromUtf8(Caption), base + Command);
  };
  // The selection is tested in a fixed order, and label, flue, vent and power line each end the
  // menu early. Every exit first advances Tag by that variant's reserved count, even if few or no
  // items were added, so the tags of whoever continues from Tag do not overlap.
  if (THatLabel* label = GetSelectedHatLabel()) {
    item(Menu, label->ShowLeader ? "Bağlantı çizgisini gizle" : "Bağlantı çizgisini göster", 69);
    item(Menu, "İlgili Hattı Seç", 70);
    Tag += kLabelMenuTags;
    return;
  }
  item(Menu, "Seçimi Sil", 0);
  AddSeparator(Menu);
  if (TBaca* flue = GetSelectedBaca()) {
    item(Menu, "Baca Borusu Ekle", 53);
    item(Menu, "Yukarı Baca Borusu Ekle", 55);
    // Ending the flue with a riser and adding an earthing rod are offered just for a flue owned by
    // a TKazan.
    if (dynamic_cast<TKazan*>(flue->Owner)) {
      item(Menu, "Baca kanalını dikme ile Sonlandır", 56);
      item(Menu, "Topraklama Çubuğu Ekle", 68);
    }
    Tag += kFlueMenuTags;
    return;
  }
  if (GetSelectedHava()) {
    item(Menu, "Hava Kanalı Ekle", 59);
    item(Menu, "Yukarı Hava Kanalı Çık", 60);
    Tag += kVentMenuTags;
    return;
  }
  if (GetSelectedEnergy()) {
    // The piece items come with the power line's piece modes.
    Tag += kPowerMenuTags;
    return;
  }
  // Unlike the variants above, a boiler does not end the menu: its items go ahead of the general
  // ones.
  if (TKazan* boiler = GetSelectedAnyKazan()) {
    item(Menu, "Alt Havalandırma Ekle", 57);
    item(Menu, "Üst Havalandırma Ekle", 58);
    item(Menu, "Havalandırmaları Sil", 84);
    item(Menu, "Elektrik Tesisatı Ekle", 61);
    item(Menu, "Elektrik Tesisatını Sil", 87);
    if (dynamic_cast<TKombiKazan*>(boiler)) {
      item(Menu, "Kaskat toplayıcı ekle", 85);
      item(Menu, "Kaskat toplayıcı sil", 86);
    }
    item(Menu, "Bacayı Temizle", 82);
    AddSeparator(Menu);
  }
  // The insertion commands, from the one table the main window's insertion
  // popup is built from too.
  QMenu* insert = AddSubmenu(Menu, QString::fromUtf8("Tesisat Parçası Ekle"));
  // The table's tags share the number space of RunCommand, so a new insertion command must not
  // reuse a number that has its own case there.
  for (const TInsertCommand& c : InsertCommands())
    AddItem(insert, c.Caption, base + c.Tag);
  item(Menu, "Iniş-Çıkış Ekle", 20);
  item(Menu, "Hattı Böl", 40);
  QMenu* shift = AddSubmenu(Menu, QStringLiteral("Tesisatı Kaydır"));
  item(shift, "Sağa Kaydır", 41);
  item(shift, "Sola Kaydır", 42);
  item(shift, "İleri Kaydır", 43);
  item(shift, "Geri Kaydır", 44);
  QMenu* aside = AddSubmenu(Menu, QString::fromUtf8("Hat parçasını kaçır"));
  item(aside, "Sağa Kaçır", 45);
  item(aside, "Sola Kaçır", 46);
  item(aside, "Kaçırmayı kaldır", 47);
  item(Menu, "Üst kata çık", 51);
  item(Menu, "Tüm katlara çık", 81);
  item(Menu, "İzometrik Çizim Oranı", 50);
  if (TCounter* meter = GetSelectedCounter()) {
    item(Menu, "Sayaca Bağlı İç Tesisatı Sil", 48);
    item(Menu,
         meter->InnerShown ? "Sayaca Bağlı İç Tesisatı İzometride Gizle" : "Sayaca Bağlı İç Tesisatı İzometride Göster",
         49);
  }
  if (GetSelectedPath()) {
    item(Menu, "Kısaltılmış Gösterim", 52);
    item(Menu, "Bu hattan sonrasını sil", 80);
  }
  Tag += kMainMenuTags;
}

void TPipe::RunContextMenuItem(int32_t Tag)
{
  // Tag 0 belongs to separators and submenu titles. The base therefore has to be above 0, or
  // command 0, the delete item, could not be told apart from them.
  if (Tag == 0)
    return;
  const int32_t command = Tag - MenuTagBase;
  if (command < 0)
    return;
  RunCommand(command);
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

void TPipe::RunCommand(int32_t Command)
{
  // The shift distance is asked for before the undo step opens. Cancelling gives 0, and the shift
  // is then skipped.
  double distance = 0;
  if (Command >= 41 && Command <= 44) {
    int32_t cm = 10;
    if (!InputInteger(QStringLiteral("Kayma Mesafesi"), QStringLiteral("cm cinsinden giriniz"), cm))
      cm = 0;
    // Centimetres become millimetres and are then divided by the map scale: 10 cm at a scale of 50
    // gives 100 / 50 = 2 drawing units.
    distance = cm * 10.0 / MapScale;
  }
  // The call must come before the suspension, which would otherwise silence it too.
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  // Null when no segment is selected, so the commands that work on a segment test it first.
  TPipePath* path = GetSelectedPath();
  switch (Command) {
  case 0: DeleteSelection(); break;
  case 41:
  case 42:
  case 43:
  case 44:
    if (distance > 0) {
      // Right is +X, left -X, forward -Y and back +Y; note that the call below takes dy before dx.
      const double dx = Command == 41 ? distance : Command == 42 ? -distance : 0;
      const double dy = Command == 43 ? -distance : Command == 44 ? distance : 0;
      ShiftFromActiveKnot(0, dy, dx);
    }
    break;
  case 45:
    if (path)
      path->SetAsideRight();
    break;
  case 46:
    if (path)
      path->SetAsideLeft();
    break;
  case 47:
    if (path)
      path->ClearAside();
    break;
  case 48: DeleteCounterInstallation(); break;
  case 49: ToggleCounterInnerInIso(); break;
  case 50:
    if (path) {
      int32_t ratio = path->DrawRatio;
      if (InputInteger(QStringLiteral("Hat Çizim Oranı %"), QStringLiteral("Bu hattı izometride bu oranla çiz"),
                       ratio)) {
        // The sign is dropped, so an entry of -50 is stored as 50.
        path->DrawRatio = std::abs(ratio);
        Recalculate(false, false);
      }
    }
    break;
  case 52:
    if (path) {
      // The stored length is in millimetres and the question in metres with two decimals: 1234 is
      // offered as 1.23, and the answer is multiplied by 1000 again.
      double metres = std::round(path->UserLength / 1000.0 * 100.0) / 100.0;
      if (InputFloat(QStringLiteral("Kısaltılmış Gösterim"),
                     QStringLiteral("Hat parçasının gerçek uzunluğunu m cinsinden giriniz"), metres))
        SetSelectedPathUserLength(metres * 1000);
    }
    break;
  case 55: {
    // The rising flue piece comes with the flue's own piece operations.
    if (!GetSelectedBaca())
      break;
    int32_t cm = 60;
    if (InputInteger(QStringLiteral("Boru Uzunluğu"), QStringLiteral("Baca borusu çıkış uzunluğunu cm cinsinden giriniz"),
                     cm))
      Recalculate(false, false);
    break;
  }
  case 53:
  case 56:
  case 68:
  case 57:
  case 58:
  case 84:
  case 86:
    // Flue, ventilation and cascade pieces: their own operations do the work.
    Recalculate(false, false);
    break;
  case 69:
    if (THatLabel* label = GetSelectedHatLabel())
      label->ShowLeader = !label->ShowLeader;
    break;
  case 70:
    if (THatLabel* label = GetSelectedHatLabel())
      SelectPath(label->Path);
    break;
  case 80:
    if (path) {
      path->DeleteDownstream(false);
      Recalculate(true, false);
    }
    break;
  case 83:
    if (path) {
      // A segment fed by a meter or ending at one is sized by the unit design, other segments by
      // the general one. The design locks are cleared after either.
      if (path->FedByCounter || path->EndsAtCounter())
        InUnitDesign();
      else
        AutoDesign();
      ClearDesignLocks();
    }
    break;
  case 88:
    if (path) {
      path->MakeLiveLine();
      MarkLiveLineProject();
      Recalculate(true, false);
    }
    break;
  case 89:
    if (path) {
      // This throws when the segment does not qualify, and then neither the project's flags nor
      // the calculation is touched.
      path->MakeLiveLineStart();
      MarkLiveLineProject();
      Recalculate(true, false);
    }
    break;
  case 40: SplitSelectedPath(); break;
  case 51: RiseOneStorey(); break;
  case 81: RiseAllStoreys(); break;
  default:
    // Numbers with a case of their own never get here; the rest of 1 to 39, and 71, are
    // insertions, including 20 from the main menu.
    if ((Command >= 1 && Command <= 39) || Command == 71)
      RunInsertCommand(Command);
    // The power-line and boiler pieces (59-67, 82, 85, 87) run through
    // their own operations; other numbers do nothing.
    break;
  }
}

// ---------------------------------------------------------------------------
// The menu's smaller commands
// ---------------------------------------------------------------------------

THatLabel* TPipe::GetSelectedHatLabel() const { return dynamic_cast<THatLabel*>(GetSelectedPart()); }

// A segment that is not in this network gets a negative index and leaves the selection as it was;
// Path is dereferenced only after that check. The end knot becomes the active one.
void TPipe::SelectPath(TPipePath* Path)
{
  const int32_t index = IndexOfPath(Path);
  if (index < 0)
    return;
  SelectionKind = pskPath;
  SelectionIndex = index;
  SetActiveKnot(Path->GetEndKnot());
  UpdateExtensionTargets();
}

// Stores a length override in millimetres when it is longer than the segment itself. For a segment
// of 3000, a Length of 5000 is stored, while 2000 leaves the override at 0.
void TPipe::SetPathUserLength(TPipePath* Path, double Length)
{
  if (!Path)
    return;
  // Cleared before the comparison, so an earlier override cannot affect it.
  Path->UserLength = 0;
  if (Path->GetLength() < Length)
    Path->UserLength = Length;
}

void TPipe::SetSelectedPathUserLength(double Length)
{
  TPipePath* path = GetSelectedPath();
  if (!path)
    return;
  // Opens the undo step when the method is called directly; from RunCommand the hook is already
  // suspended and this call adds no second step.
  BeforeChangeHook::Call();
  SetPathUserLength(path, Length);
  Recalculate(false, false);
}

void TPipe::DeleteCounterInstallation()
{
  TCounter* meter = GetSelectedCounter();
  if (!meter)
    return;
  BeforeChangeHook::Call();
  BeforeChangeHook::Suspend quiet;
  // Found before anything is deleted, because this segment becomes the new selection.
  TPipePath* feeding = FindPathEndingAt(meter->GetKnot());
  if (TPipePath* out = meter->GetOutletPath())
    out->DeleteDownstream(false);
  SelectionKind = feeding ? pskPath : pskNone;
  // The index is looked up after the deletion, since removing segments can shift positions in
  // Paths. Without a feeding segment the selection is emptied.
  SelectionIndex = feeding ? IndexOfPath(feeding) : -1;
  Recalculate(true, false);
}

// Lists the valves of Kind 1 in the order of Parts, with "DÜK" before a shop's number and "D"
// before the others, for example "D5". ToggleCounterInnerInIso builds the same text to find a
// meter's own unit, so both must use the same prefixes.
QStringList TPipe::GetConsumptionUnitTexts() const
{
  QStringList list;
  for (const auto& p : Parts)
    if (const auto* v = dynamic_cast<const TVane*>(p.get()); v && v->Kind == 1)
      list << (v->IsShopValve() ? QString::fromUtf8("DÜK") : QStringLiteral("D")) + v->UnitNumber;
  return list;
}

void TPipe::ToggleCounterInnerInIso()
{
  TCounter* meter = GetSelectedCounter();
  if (!meter)
    return;
  // A meter with no outlet segment has nothing to show or hide, so its flag stays as it is.
  TPipePath* out = meter->GetOutletPath();
  if (!out)
    return;
  if (meter->InnerShown) {
    // Hiding asks which other unit's installation this one equals.
    QStringList units = GetConsumptionUnitTexts();
    // The meter's own unit is taken out, so it cannot be declared equal to itself.
    if (const auto* own = meter->Path ? dynamic_cast<const TVane*>(meter->Path->ConsumptionVane) : nullptr)
      units.removeAll((own->IsShopValve() ? QString::fromUtf8("DÜK") : QStringLiteral("D")) + own->UnitNumber);
    QStringList items;
    for (const QString& u : units)
      items << u + QString::fromUtf8(" ile aynı");
    // The number is a position in the filtered list. It preselects the earlier answer, and
    // cancelling the question returns before the meter or the drawing has changed.
    int32_t index = meter->SameAsNumber;
    if (!TUi::Current().SelectOption(QString::fromUtf8("İç Tesisat Gizle"),
                                     QString::fromUtf8("Tesisat hangi diğer birim ile eş?"), items, index))
      return;
    meter->SameAsNumber = index;
    // The range check yields an empty text when no entry was chosen, for instance when there are
    // no other units.
    meter->SameAsText = index >= 0 && index < units.size() ? units[index] : QString();
    meter->InnerShown = false;
    out->SetShownInIso(false, true);
    Recalculate(false, false);
    return;
  }
  meter->InnerShown = true;
  out->SetShownInIso(true, true);
  Recalculate(false, false);
}

// Sets the visibility of this segment and everything after it, along with the parts at each
// segment's end knot. With Flag false the first segment and the parts at its end are left alone.
// Meters are skipped, so a meter at the end of a hidden segment keeps its own setting.
void TPipePath::SetShownInIso(bool Value, bool Flag)
{
  if (!Owner)
    return;
  for (TPipePath* s : Owner->SubtreeOf(this)) {
    if (s == this && !Flag)
      continue;
    for (auto& p : Owner->Parts)
      if (p->GetKnot() == s->GetEndKnot() && !dynamic_cast<TCounter*>(p.get()))
        p->ShowInIso = Value;
    s->Included = Value;
  }
}

// Numbers flat valves upwards from Vane, whose own number must be an integer and stays unchanged.
// Flat valves at its height or above take part if they already have a numeric number; lower ones
// and those with other texts are skipped.
void TPipe::NumberFlatsFrom(TVane* Vane)
{
  if (!Vane || IndexOfPart(Vane) < 0 || !Vane->GetKnot())
    return;
  bool ok = false;
  const int32_t first = Vane->UnitNumber.trimmed().toInt(&ok);
  if (!ok)
    return;
  const TPipeKnot* at = Vane->GetKnot();
  struct TKeyed {
    double Key;
    TVane* Valve;
  };
  std::vector<TKeyed> valves;
  for (auto& p : Parts) {
    auto* v = dynamic_cast<TVane*>(p.get());
    if (!v || v == Vane || !v->IsFlatValve() || !v->GetKnot())
      continue;
    bool numbered = false;
    v->UnitNumber.trimmed().toInt(&numbered);
    const TPipeKnot* k = v->GetKnot();
    if (!numbered || k->Z < at->Z)
      continue;
    // Height outweighs plan distance, so lower valves come first and, at equal height, nearer
    // ones. With Vane at height 0, a valve 200 away on the same level gets key 200, and one 3
    // higher and 5 away gets 30005.
    valves.push_back({k->Z * 10000 + std::hypot(k->X - at->X, k->Y - at->Y), v});
  }
  // Stable, so valves with equal keys keep their order in Parts and the numbering is repeatable.
  std::stable_sort(valves.begin(), valves.end(), [](const TKeyed& A, const TKeyed& B) { return A.Key < B.Key; });
  int32_t number = first;
  for (const TKeyed& k : valves) {
    // Incremented before use: if Vane has number 5, the first valve in the sorted list gets 6. Its
    // unit kind and meter subscriber are reset along with the number.
    k.Valve->UnitNumber = QString::number(++number);
    k.Valve->UnitKindValue = 0;
    ResetMeterSubscriber(*k.Valve);
  }
}

// ---------------------------------------------------------------------------
// Live lines
// ---------------------------------------------------------------------------

bool TPipePath::HasPartOfClass(const QString& Class) const
{
  if (!Owner)
    return false;
  // An empty class name matches any part on this segment.
  for (const auto& p : Owner->Parts)
    if (p->Path == this && (Class.isEmpty() || p->ClassName() == Class))
      return true;
  return false;
}

namespace {

bool CarriesMeter(const TPipePath* S) { return S->HasPartOfClass(QStringLiteral("TCounter")); }

bool MeterOnRiserAfter(const TPipePath* S)
{
  // Looks one step ahead only: a meter counts when it sits on a vertical segment that directly
  // continues S.
  return std::any_of(S->Downstream.begin(), S->Downstream.end(),
                     [](const TPipePath* D) { return D && D->IsVertical() && CarriesMeter(D); });
}

/// Keeps the branches of Parent that lead to meters (their starts marked as
/// entries with Marks) and collects every other downstream segment in Gone.
void KeepMeterBranches(TPipe& Net, TPipePath* Parent, bool Marks, std::vector<TPipePath*>& Gone)
{
  std::vector<TPipePath*> kept;
  // Walks backwards and inserts at the front, so the kept branches end up in their original order.
  for (auto it = Parent->Downstream.rbegin(); it != Parent->Downstream.rend(); ++it) {
    TPipePath* d = *it;
    const bool here = CarriesMeter(d);
    const bool after = MeterOnRiserAfter(d);
    if (here || after) {
      if (Marks)
        MarkEntry(Net, d->GetStartKnot());
      // The meter sits on the riser after d, so d stays and the same sorting is applied to what
      // follows it. Marks is false there because d's start is already the entry, and the riser
      // must not become a second one.
      if (after && !here)
        KeepMeterBranches(Net, d, false, Gone);
      kept.insert(kept.begin(), d);
    } else {
      // The deeper segments are collected before d itself, so MakeLiveLine deletes from the far
      // ends inwards and each end knot can become free in turn.
      KeepMeterBranches(Net, d, Marks, Gone);
      Gone.push_back(d);
    }
  }
  // Relinked before any deletion, so Parent no longer refers to the segments in Gone.
  Parent->Downstream = kept;
}

} // namespace

// Reduces what follows this segment to the branches that lead to meters. KeepMeterBranches first
// sorts the whole subtree and marks the entries; only then are the collected segments deleted, so
// the walk never meets a deleted one.
void TPipePath::MakeLiveLine()
{
  if (!Owner)
    return;
  TPipe& net = *Owner;
  std::vector<TPipePath*> gone;
  KeepMeterBranches(net, this, true, gone);
  for (TPipePath* s : gone) {
    TPipeKnot* end = s->GetEndKnot();
    net.DeletePath(s);
    // An end knot goes only when no segment uses it. A marked knot stays even then, since it is
    // the entry of a kept branch whose feeding segment has just been removed.
    if (end && end != net.RootKnot && end->GetPathCount() == 0 && end->StartMark == 0) {
      // Parts on the knot go before the knot itself. The bound is tested again on each pass
      // because deleting one part may shorten the list by more than one.
      for (size_t i = net.Parts.size(); i-- > 0;)
        if (i < net.Parts.size() && net.Parts[i]->GetKnot() == end)
          net.DeletePart(net.Parts[i].get());
      net.DeleteKnot(end);
    }
  }
  // With nothing left downstream, the device at this segment's end is removed as well.
  if (Downstream.empty() && EndDevice)
    net.DeletePart(EndDevice);
}

// Removes this segment and makes its end knot the entry of what follows. All refusals are thrown
// before the first change, so a rejected call leaves the network as it was.
void TPipePath::MakeLiveLineStart()
{
  if (!Owner)
    return;
  TPipe& net = *Owner;
  if (GetStartKnot()->StartMark)
    throw OXException(QStringLiteral("Zaten canlı hat."));
  if (Downstream.empty())
    throw OXException(QString::fromUtf8("Uç hatta uygulanamaz."));
  if (EndDevice)
    throw OXException(QString::fromUtf8("Cihaza bağlı hatta uygulanamaz."));
  MarkEntry(net, GetEndKnot());
  // Has to stay last: the network owns its segments, so no member of this one may be used after
  // the deletion.
  net.DeletePath(this);
}

// Turns project type 0 into 1 and 2 into 3, while 1 and 3 stay as they are, so repeating the
// command changes nothing more. Other types are kept and do not get the addition project flag.
void TPipe::MarkLiveLineProject()
{
  TOxProjeData* data = ProjectData(*this);
  if (!data)
    return;
  data->AdditionEnabled = 1;
  if (data->ProjectType == 0)
    data->ProjectType = 1;
  else if (data->ProjectType == 2)
    data->ProjectType = 3;
  if (data->ProjectType == 1 || data->ProjectType == 3)
    data->AdditionProject = 1;
}

// Accepts 0 to 8 and ignores other values. The size goes to this segment and to those reached
// after it that have the same line number.
void TPipePath::SetLineDiameterIndex(int32_t Index)
{
  if (!Owner || Index < 0 || Index >= 9)
    return;
  const auto size = static_cast<uint8_t>(Index);
  for (TPipePath* s : Owner->SubtreeOf(this, [this](TPipePath* S) { return S == this || S->LineNo == LineNo; })) {
    // Repeats the walk's condition, so a segment of another line keeps its size even if the walk
    // returns it.
    if (s != this && s->LineNo != LineNo)
      continue;
    s->DiameterIndex = size;
    // A valve at the segment's end carries its own size index, which has to follow the pipe's.
    if (auto* v = dynamic_cast<TVane*>(s->EndFitting))
      v->DN = size;
  }
}

// ---------------------------------------------------------------------------
// Double click and fills
// ---------------------------------------------------------------------------

bool TPipe::EditDialog()
{
  const bool iso = Drawing && Drawing->Isometric();
  if (THatLabel* label = GetSelectedHatLabel()) {
    // Each double click moves to the next quadrant, 1 to 4, and then back to 1.
    label->Quadrant = static_cast<uint8_t>(label->Quadrant >= 4 ? 1 : label->Quadrant + 1);
    return true;
  }
  if (auto* rod = dynamic_cast<TToprak*>(GetSelectedPart())) {
    rod->Orientation = static_cast<uint8_t>(rod->Orientation >= 4 ? 1 : rod->Orientation + 1);
    return false;
  }
  if (auto* c = dynamic_cast<TCihaz*>(GetSelectedPart()); c && c->CascadeSelected)
    return true;
  TPipePath* s = GetSelectedPath();
  if (!s)
    return false;
  // The second region and the riser symbol below react in plan view only; in the isometric view
  // both tests fail.
  if (s->SecondRegionHit && !iso) {
    s->EndSymbolFlipped = !s->EndSymbolFlipped;
    return false;
  }
  if (s->IsVertical() && !iso) {
    const TOxProjeData* data = ProjectData(*this);
    // The symbol has two positions when the project sets ArrowsSouthWest and four otherwise. A
    // stored 3 under the two-position setting also returns to 1.
    const uint8_t last = data && data->ArrowsSouthWest ? 2 : 4;
    s->RiserSymbolPos = static_cast<uint8_t>(s->RiserSymbolPos >= last ? 1 : s->RiserSymbolPos + 1);
    // Vertical segments that directly continue this one on the same floor take the same position,
    // so their symbols stay together.
    for (TPipePath* d : s->Downstream)
      if (d && d->IsVertical() && IsPathOnFloor(d, Net))
        d->RiserSymbolPos = s->RiserSymbolPos;
    return true;
  }
  // A level segment is split at the clicked point: snapped by the storey
  // plan when the snap lies within 24 pixels, then projected onto the
  // segment. The isometric split needs the scheme's drawn lines, which the
  // network does not keep yet; a sloped segment is not split.
  if (iso || !Drawing)
    return false;
  TPipeKnot* a = s->Knot1;
  TPipeKnot* b = s->Knot2;
  if (!a || !b || std::abs(a->Z - b->Z) > 1e-9)
    return false;
  TDoublePoint p = Drawing->MouseDownPoint;
  double pixels = 1.0;
  // Converts a length of 1 world unit to pixels, which gives the scale for the snap test. At 10
  // pixels per unit a snap point 2 units away counts as 20 pixels and is taken; one 3 units away
  // counts as 30 and is not.
  Drawing->WorldToSurfaceLen(pixels);
  if (Net && pixels > 0) {
    double x = p.X, y = p.Y;
    if (Net->NearestSnapPoint(x, y, pixels) && std::hypot(x - p.X, y - p.Y) * pixels < 24) {
      p.X = x;
      p.Y = y;
    }
  }
  const double dx = b->X - a->X, dy = b->Y - a->Y;
  const double length2 = dx * dx + dy * dy;
  // Written as a negated comparison so that NaN is refused along with zero length, before the
  // division by length2.
  if (!(length2 > 0) || !std::isfinite(p.X) || !std::isfinite(p.Y))
    return false;
  // Only a point strictly between the knots splits: one beyond an end would
  // fold the segment back on itself.
  const double t = ((p.X - a->X) * dx + (p.Y - a->Y) * dy) / length2;
  // t is the point's position along the segment, 0 at Knot1 and 1 at Knot2. From (0,0) to (10,0),
  // a click at (4,1) gives t = 40 / 100 = 0.4 and a split at (4,0).
  if (!(t > 0 && t < 1))
    return false;
  const double x = a->X + t * dx, y = a->Y + t * dy;
  // The split picks its own place and takes no point, so the new knot is moved to the computed one
  // afterwards. The coordinates are worked out beforehand from the undivided segment.
  SplitSelectedPath();
  TPipePath* first = GetSelectedPath();
  // If the selected segment still ends at b there is no new knot to move, and going on would drag
  // the original end to the clicked point.
  if (!first || first->Knot2 == b)
    return true;
  first->Knot2->X = x;
  first->Knot2->Y = y;
  Recalculate(false, false);
  return true;
}

void TPipe::SetPlainFill()
{
  for (auto& p : Parts)
    p->PlainFill = true;
  for (auto& s : Paths)
    s->PlainFill = true;
}

void TPipe::SetBrushClear()
{
  const TOxProjeData* data = ProjectData(*this);
  // When the project asks for solid fills in print, the flags set by SetPlainFill are left on.
  if (data && data->SolidFillInPrint)
    return;
  for (auto& p : Parts)
    p->PlainFill = false;
  for (auto& s : Paths)
    s->PlainFill = false;
}
