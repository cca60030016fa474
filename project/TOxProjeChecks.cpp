// The checks a project passes before it is saved, printed or sent to the gas
// company: firm and project data, the site plan, colliding labels on the
// plans and on the isometric scheme, the printed size, the stairwell's
// ventilation, the exterior door, undefined rooms and units, stairs and the
// detached-house marking, then the plans' and the network's own rules. Each
// finding goes to the check report by its code.

#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Ui.h"
#include "project/ICheckReport.h"
#include "project/INetwork.h"
#include "project/IPlan.h"
#include "project/OxConstants.h"
#include "project/TOxProje.h"

namespace {

/// The warning checks of the catalogue this file posts to; the others are errors.
bool IsWarningCheck(int32_t Code)
{
  // A code that is not listed here counts as an error: 1211 raises the level to 1, while 1210
  // raises it to 2. A new warning code used in this file must therefore be added here as well.
  return Code == 1211 || Code == 1240 || Code == 1312 || Code == 1315 || Code == 1810;
}

/// Posts the finding and raises Level by the check's kind, also when no
/// report is installed (a run without a report must not pass as clean).
void Post(int32_t Code, const QString& Text, int32_t& Level, void* Object = nullptr)
{
  ReportCheckLevel(Code, Text, Level, Object);
  // Taking the maximum means a later warning cannot lower an earlier error: a level of 2 stays 2
  // when 1240 is posted.
  Level = std::max(Level, IsWarningCheck(Code) ? 1 : 2);
}

// The text is taken by value, so the caller's string keeps its blanks. Tabs and line breaks are
// not removed.
QString WithoutBlanks(QString Text) { return Text.remove(QLatin1Char(' ')); }

/// Posts 1240 for every pair of colliding labels; Prefix and Suffix frame the two descriptions.
int32_t CheckLabelPairs(const std::vector<TLabelBox>& Labels, const QString& Prefix)
{
  int32_t level = 0;
  // Two line labels with the same name count as one line and are not compared. Other labels get
  // "AA" or "BB" by their place in the pair, so two of them never look equal and are always
  // tested.
  auto nameOf = [](const TLabelBox& Label, bool First) {
    if (Label.Kind == TLabelBox::LineLabel)
      return Label.Name;
    return First ? QStringLiteral("AA") : QStringLiteral("BB");
  };
  auto describe = [](const TLabelBox& Label) {
    return Label.Kind == TLabelBox::LineLabel ? Label.Name + QStringLiteral(" nolu hat etiketi") : Label.Description;
  };
  // Shrinking a copy lets neighbouring labels overlap slightly at their edges without a finding,
  // and leaves Label.Box as it was. Line labels get the smaller allowance, 0.5 against 1.5.
  auto boxOf = [](const TLabelBox& Label) {
    TDoubleRect r = Label.Box;
    ShrinkDoubleRect(r, Label.Kind == TLabelBox::LineLabel ? 0.5 : 1.5);
    return r;
  };
  for (size_t i = 0; i < Labels.size(); ++i) {
    const TLabelBox& a = Labels[i];
    if (a.Skip)
      continue;
    const TDoubleRect ra = boxOf(a);
    if (DoubleRectIsPoint(ra))
      continue;
    // Starting after i visits each pair once and never pairs a label with itself: four labels give
    // at most six comparisons.
    for (size_t j = i + 1; j < Labels.size(); ++j) {
      const TLabelBox& b = Labels[j];
      if (b.Skip || nameOf(a, true) == nameOf(b, false))
        continue;
      const TDoubleRect rb = boxOf(b);
      if (DoubleRectIsPoint(rb) || !DoubleRectsIntersect(ra, rb))
        continue;
      // There is one finding per pair, so a label that collides with three others is reported
      // three times. The object handed to the report is that of the first label in the pair.
      Post(1240, Prefix + describe(a) + QStringLiteral(" ile ") + describe(b) +
                     QStringLiteral(" çakışıyor. Lütfen düzeltiniz."),
           level, a.Object);
    }
  }
  return level;
}

}  // namespace

// ---------------------------------------------------------------------------
// The whole run
// ---------------------------------------------------------------------------

int32_t TOxProje::RunChecks()
{
  int32_t level = 0;
  // 1. Nothing laid yet: one finding and nothing else.
  if (!Pipe || !Pipe->HasStart() || !Pipe->HasSegments()) {
    // Code 1200 is an error, so this path returns 2. Leaving here also guarantees that Pipe is not
    // null when its rules are run in the last step.
    Post(1200, QString(), level);
    return level;
  }
  // For an addition project the landing, exterior door and single-unit marking checks are skipped,
  // while the storeys' unit texts become mandatory.
  const bool addition = AdditionProject != 0;

  // 2. The printed length against the widest paper.
  if (PrintLength > 890) {
    // The rounding affects only the message, as the limit is tested on the unrounded length. A
    // length of 925 gives 92.5 and is shown as 92 cm; 935 gives 93.5 and is shown as 94 cm.
    const double cm = std::nearbyint(PrintLength / 10.0);  // halves to even
    Post(1205,
         QStringLiteral("Projenizin baskı genişliği(") + QString::number(cm, 'f', 0) +
             QStringLiteral(" cm) en büyük kağıt genişliğini (90 cm) aşmaktadır. Lütfen baskı ölçeğini küçültünüz "
                            "veya projenizi tadil ediniz"),
         level);
  }

  // 3. Data, site plan and labels.
  level = std::max(level, CheckProjectInfo());
  level = std::max(level, CheckVaziyet());
  // A null storey asks for all storeys in one call.
  level = std::max(level, CheckPlanLabelClashes(nullptr));
  // Both the callback and the drawing it returns may be null; the isometric labels are then not
  // compared and nothing is reported.
  if (IsoCheckDrawing)
    if (TVRDrawing* iso = IsoCheckDrawing())
      level = std::max(level, CheckIsoLabelClashes(*iso));

  // 4-5. Every storey: unit lists, the plans' rules, the door, the stairwell.
  bool door = false;
  // piped and vented collect over all storeys and are judged after the loop. ventedBelow describes
  // just the last shown storey passed, so the loop has to follow the order of Kats.
  bool piped = false, vented = false, ventedBelow = false;
  IPlan* lastPlan = nullptr;
  IPlanRegion* lastLanding = nullptr;
  // The last entry of Kats is treated as the top storey, where the stairwell's opening to the
  // outside is decided.
  TKatInfo* top = Kats.empty() ? nullptr : Kats.back();
  for (TKatInfo* kat : Kats) {
    if (addition && kat->Kind != kkBodrum && kat->UnitsText.trimmed().isEmpty())
      Post(1211, kat->KatName() + QStringLiteral(" için vaziyet planı daire bilgisi katlar sayfasından girilmelidir."),
           level);
    const bool shown = kat->ShownInProject && kat->Plan;
    if (shown) {
      level = std::max(level, kat->Plan->CheckPlanRules());
      if (!door)
        door = kat->Plan->HasBuildingDoor();
    }
    // This must stay below the plan rules and the door search, which also run for addition
    // projects.
    if (addition)
      continue;
    if (shown) {
      IPlanRegion* landing = kat->Plan->FindLandingRoom();
      // This result does not settle the matter by itself: it counts when the landing is on the top
      // storey, or when the top storey has no landing and this is the shown storey before it. A
      // gas alarm counts on any shown storey.
      const bool ventedOut = landing && (landing->HasRoofVent() || landing->VentedToOutside(false));
      if (landing) {
        piped = piped || landing->HasPipeThrough();
        vented = vented || landing->HasGasAlarm();
        // Overwritten at each landing found, so a finding names the last one in storey order.
        lastPlan = kat->Plan;
        lastLanding = landing;
        if (kat == top)
          vented = vented || ventedOut;
      } else if (kat == top) {
        // The stairwell may end below the top plan. With landings on the first two of three
        // storeys and a roof vent on the second, the third takes over that vent and the building
        // passes.
        vented = vented || ventedBelow;
      }
      // A shown storey without a landing resets this to false, so an opening further down does not
      // carry past it. A storey that is not shown leaves the value unchanged.
      ventedBelow = ventedOut;
    } else if (kat == top) {
      // The top storey cannot be examined when it is not shown, so ventilation is assumed and 1810
      // is not posted.
      vented = true;
    }
  }
  // The finding needs a pipe through at least one landing, and it is posted once for the whole
  // building, not per storey.
  if (!addition && piped && !vented && lastPlan && lastLanding)
    Post(1810,
         lastPlan->PlanName() + QStringLiteral(" planında ") + lastLanding->GetCaption() +
             QStringLiteral(" mahallinde kolon havalandırması bulunmalıdır."),
         level);

  // 6. The building's exterior door.
  if (!addition && !door)
    Post(1315, QStringLiteral("Projede hiç bir katta bina dış kapısı bulunamadı."), level);

  // 7-8. Undefined rooms and units, missing stairs.
  std::vector<IPlan*> shownPlans;
  for (TKatInfo* kat : Kats)
    if (kat->ShownInProject && kat->Plan)
      shownPlans.push_back(kat->Plan);
  // Rooms are checked over all plans first, so their findings come before those for units and
  // stairs. Each plan reports at most the one room returned by the search, which is passed along
  // as the finding's object.
  for (IPlan* plan : shownPlans)
    if (IPlanRegion* room = plan->FindUndefinedRoom(true)) {
      Post(1220, plan->PlanName() + QStringLiteral(" planında tanımsız mahal"), level, room);
      if (Cad)
        Cad->RepaintSurface();
    }
  for (IPlan* plan : shownPlans) {
    if (plan->HasUndefinedUnit())
      Post(1230, plan->PlanName() + QStringLiteral(" planında tanımsız birim"), level);
    // Stairs are demanded only where a landing exists in a building of several storeys that is not
    // marked as detached.
    if (Kats.size() > 1 && !Mustakil && plan->FindLandingRoom() && !plan->HasStairs())
      Post(1222, plan->PlanName() + QStringLiteral(" planında merdiven tanımlı değil"), level);
  }

  // 9. The detached-house marking.
  const int32_t units = FlatCount() + ShopCount() + BoilerRoomCount();
  // Flats, shops and boiler rooms are added up, so a detached house with one flat and one boiler
  // room has 2 and is reported. A count of zero triggers neither finding.
  if (Mustakil && units > 1)
    Post(1536, QStringLiteral("Müstakil binalarda en fazla bir birim için tüketim ağzı olabilir"), level);
  else if (!addition && !Mustakil && units == 1)
    Post(1536, QStringLiteral("Bir tüketim ağzı olduğundan proje Müstakil olarak işaretlenmelidir"), level);

  // 10. The network's own rules.
  if (Pipe->HasStart())
    level = std::max(level, Pipe->CheckInstallationRules());
  // The result is the highest level met, not a sum or a count of findings.
  return level;
}

// ---------------------------------------------------------------------------
// Firm and project data
// ---------------------------------------------------------------------------

int32_t TOxProje::CheckProjectInfo()
{
  int32_t level = 0;
  auto empty = [](const QString& S) { return S.trimmed().isEmpty(); };
  // The condition states what is missing, so true posts the finding. All the checks run regardless
  // of earlier ones, which lets the user see every gap in one pass.
  auto need = [&](bool Missing, int32_t Code, const char* Text) {
    if (Missing)
      Post(Code, QString::fromUtf8(Text), level);
  };
  need(empty(Unvan), 1310, "Firma İsmi girilmemiş");
  need(empty(Adres), 1310, "Firma Adresi girilmemiş");
  need(empty(Telefon), 1310, "Firma Telefonu girilmemiş");
  need(empty(MobilTel), 1310, "Firma Cep Telefonu girilmemiş");
  need(empty(FirmaKodu), 1310, "Firma Yeterlilik No girilmemiş");
  need(empty(VDairesi), 1310, "Firma Vergi D. girilmemiş");
  need(empty(VNo), 1310, "Firma Vergi No girilmemiş");
  need(RegionCode == 9000 || RegionCode == 0, 1310,
       "Şartname bölgesi seçilmemiş. Lütfen Yardım/Hakkında formundan bu seçimi yapınız.");
  need(empty(ProjeAdi), 1311, "Bina Proje Adı girilmemiş");
  need(empty(TesisatNo), 1311, "Servis Hattı Kayıt No girilmemiş");
  // A number whose first dash is its last character is also treated as not entered: "1234-" is
  // missing, while "1234-5" is accepted.
  const QString igabis = IgabisNo.trimmed();
  const bool noIgabis = igabis.isEmpty() || igabis == QLatin1String("0") ||
                        (igabis.contains(QLatin1Char('-')) && igabis.indexOf(QLatin1Char('-')) == igabis.size() - 1);
  need(ProjectType == 0 && noIgabis, 1311, "Proje bilgilerinde İGABİS no girilmemiş.");
  // The value 255 stands for a box pressure that has not been chosen, and it matters only for
  // addition projects.
  need(AdditionProject && MainProjectBoxPressure == 255, 1311,
       "Proje bilgilerinde Sıfır Proje Kutu Basıncı seçilmemiş.");
  need(!AdditionProject && NoQuakeSystemByPermit && empty(RuhsatNo), 1311,
       "Proje bilgilerinde bina ruhsat no girilmemiş.");
  need(empty(Ilce), 1311, "Bina İlçe girilmemiş");
  need(empty(Mahalle), 1311, "Bina Mahalle girilmemiş");
  need(empty(Sokak), 1311, "Bina Sokak girilmemiş");
  need(empty(KapiNo), 1311, "Bina Kapı No girilmemiş");
  need(empty(Yapan), 1311, "Yapan Mühendis girilmemiş");
  need(empty(MuhendisKodu), 1311, "Müh. Kayıt No girilmemiş");
  need(empty(MuhendisSicilNo), 1311, "Müh. Sicil No girilmemiş");
  // A reason is required for types 2 and 3, the two that ProjectKindTitle names as technical
  // modifications.
  need(TadilatAciklama.isEmpty() && (ProjectType == 2 || ProjectType == 3), 1311, "Teknik tadilat sebebi girilmemiş");
  need(SummaryAreaText.isEmpty() || SummaryAreaText == QLatin1String("0"), 1311, "Toplam alan girilmemiş");
  // Only when the gas company was asked: a project never queried has nothing to differ from.
  if (AbysHeatingType != AbysNotQueried && AbysHeatingType != HeatingType)
    Post(1312,
         QStringLiteral("ABYSden alınan ısınma tipi(") +
             (AbysHeatingType != 0 ? QStringLiteral("MERKEZİ") : QStringLiteral("BİREYSEL")) +
             QStringLiteral(") ile projenizde yer alan ısınma tipi farklı"),
         level);
  need(SummaryCapacityText.isEmpty() || SummaryCapacityText == QLatin1String("0"), 1311,
       "Toplam kapasite girilmemiş.  Proje bilgileri bina kısmına giriniz");
  need(BolgeNo == 0, 1311, "Bolge no tanımlı değil. Bina bilgilerini tekrar sorgulayınız");
  need(SeflikNo == 0, 1311, "Şeflik no tanımlı değil. Bina bilgilerini tekrar sorgulayınız");
  return level;
}

// ---------------------------------------------------------------------------
// Site plan
// ---------------------------------------------------------------------------

int32_t TOxProje::CheckVaziyet()
{
  int32_t level = 0;
  // 1. Present.
  if (VaziyetFigures.empty())
    BuildVaziyetFigures();
  // Still empty after the attempt to build it. The later steps compare the figures and their
  // title, so the check ends here with a single error.
  if (VaziyetFigures.empty()) {
    Post(1210, QStringLiteral("Vaziyet planı düzenlenmemiş"), level);
    return level;
  }

  // 2. Built from the current storeys.
  QString current = WithoutBlanks(FloorSummaryText());
  const QString built = WithoutBlanks(TitleText);
  // For a project version below the program's build, a title without colons is accepted too.
  // Colons are taken only from the current text, so "A:3" then matches a stored "A3".
  if (current != built && ProjeVersiyon < OxSettings::Global().ProgramBuild)
    current.remove(QLatin1Char(':'));
  if (current != built)
    Post(1210, QStringLiteral("Vaziyet planını tekrar güncellemeniz gerekmektedir"), level);

  // 3. Streets on the site outline.
  int32_t streets = 0;
  bool ownStreet = false;
  // The list holds figures of several kinds; those that are not plans have no wall captions and
  // are passed over.
  for (const auto& figure : VaziyetFigures)
    if (IPlan* plan = dynamic_cast<IPlan*>(figure.get()))
      for (const QString& caption : plan->WallCaptions()) {
        const QString name = caption.trimmed();
        if (name.isEmpty())
          continue;
        ++streets;
        ownStreet = ownStreet || SameTextOrFirstWord(name, Sokak);
      }
  if (streets < 2)
    Post(1211, QStringLiteral("UYARI:Vaziyet planında en az ") + QString::number(2) +
                   QStringLiteral(" sokak belirtilmelidir"),
         level);
  // This is an error, whereas too few streets is a warning. A site plan without any captions gets
  // both.
  if (!ownStreet)
    Post(1210, QStringLiteral("Proje bilgilerinde yer alan sokak vaziyet planında bulunmuyor"), level);

  // 4. Unit counts of the storeys against the project's.
  const QString fromStoreys = QStringLiteral("(%1+%2)").arg(FlatsFromUnitTexts()).arg(ShopsFromUnitTexts());
  // A text that is not a whole number converts to 0, so an empty count is compared as zero.
  int32_t flats = DaireCountText.trimmed().toInt();
  int32_t shops = DukkanCountText.trimmed().toInt();
  // Prospective units are taken off before the comparison: 10 flats of which 2 are prospective are
  // compared as 8.
  if (!AdditionProject) {
    flats -= ProspectiveFlatCount();
    shops -= ProspectiveShopCount();
  }
  const QString fromProject = QStringLiteral("(%1+%2)").arg(flats).arg(shops);
  // Both sides are compared as text of the form "(8+1)". The comparison is left out for status 2
  // and for any heating type other than 0.
  if (fromStoreys != fromProject && Status() != 2 && HeatingType == 0)
    Post(1211,
         QStringLiteral("Vaziyet planı ") + fromStoreys + QStringLiteral(" ile proje içersindeki ") + fromProject +
             QStringLiteral(" BBS değerleri uyumsuz."),
         level);
  return level;
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

int32_t TOxProje::CheckPlanLabelClashes(TKatInfo* Kat)
{
  // The call repeats itself per storey, so labels on different storeys are never compared with one
  // another.
  if (!Kat) {
    int32_t level = 0;
    for (TKatInfo* kat : Kats)
      level = std::max(level, CheckPlanLabelClashes(kat));
    return level;
  }
  if (!Kat->Plan)
    return 0;
  // Network labels and the plan's own labels share one list, so collisions between the two kinds
  // are found as well.
  std::vector<TLabelBox> labels;
  if (Pipe)
    labels = Pipe->PlanLabelBoxes(Kat->Plan);
  for (TLabelBox& label : Kat->Plan->InfoLabelBoxes())
    labels.push_back(std::move(label));
  return CheckLabelPairs(labels, Kat->KatName() + QStringLiteral(": "));
}

int32_t TOxProje::CheckIsoLabelClashes(TVRDrawing& C)
{
  if (!Pipe)
    return 0;
  // The sheet is built just to be measured. This list owns the figures until the function returns,
  // which keeps them alive while their labels are compared.
  std::vector<std::unique_ptr<TFigure>> list;
  double width = 0, height = 0;
  BuildIsoSheetFigures(C, list, DoublePoint(0, 0), width, height);
  C.SetActiveLayer(2);
  std::vector<TLabelBox> labels;
  for (const auto& figure : list) {
    auto* group = dynamic_cast<TFigureGrp*>(figure.get());
    TLabelBox label;
    if (!group || !Pipe->IsoLabelOf(*group, label))
      continue;
    // IsoLabelOf decides whether the group is a label and fills in its details; the box is set
    // from the group's bounds afterwards.
    group->GetBoundsRect(label.Box);
    labels.push_back(label);
  }
  return CheckLabelPairs(labels, QStringLiteral("İzometrik şemada "));
}

// ---------------------------------------------------------------------------
// Loose segments
// ---------------------------------------------------------------------------

bool TOxProje::RemoveLooseSegments()
{
  // False means that nothing was deleted, whether there was nothing to delete or the user
  // declined.
  if (!Pipe || !Pipe->HasLooseSegments())
    return false;
  const TUiAnswer answer = TUi::Current().MessageBox(
      QStringLiteral("Tesisatınızda yükle sonlandırılmamış tek parça hat(lar) var.Bunları sileyim mi?"),
      QStringLiteral("Uyarı"), ubOKCancel, icWarning);
  // Any answer other than OK, including closing the question, leaves the network untouched.
  if (answer != uaOK)
    return false;
  Pipe->DeleteLooseSegments();
  return true;
}
