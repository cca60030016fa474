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
#include "platform/FormatSettings.h"
#include "project/HesapTables.h"
#include "project/ICheckReport.h"

namespace {

QString DnText(int32_t Index)
{
  return IntToStr(PipeDnTable[std::clamp<int32_t>(Index, 0, static_cast<int32_t>(PipeDnTable.size()) - 1)]);
}

/// One run of the checker: the level and what the walk keeps between steps.
class TRuleRun {
public:
  explicit TRuleRun(TPipe& APipe) : Pipe(APipe) {}

  int32_t Run();

private:
  TPipe& Pipe;
  int32_t Level = 0;
  bool Addition = false;
  bool Detached = false;

  void Post(int32_t Code, const QString& Text, void* Object) { ReportCheckLevel(Code, Text, Level, Object); }
  QString Name(int32_t Line) const { return Pipe.GetLineName(Line); }

  void CheckLineVelocities();
  void CheckWayLosses();
  void CheckLineLoads();
  void CheckSegments();
  void CheckSegmentShape(TPipePath& P);
  void CheckSegmentSizes(TPipePath& P);
  void CheckMgAnodes();
};

int32_t TRuleRun::Run()
{
  Pipe.Recalculate(false, false);
  Addition = Pipe.Project && Pipe.Project->IsAdditionProject();
  Detached = Pipe.Project && Pipe.Project->IsDetachedHouse();
  CheckLineVelocities();
  CheckWayLosses();
  CheckLineLoads();
  CheckSegments();
  CheckMgAnodes();
  // The report's level counts what earlier checks of the run posted too.
  return std::max(Level, CheckResultLevel());
}

void TRuleRun::CheckLineVelocities()
{
  for (int32_t line = 1; line <= Pipe.GetMaxLineNumber(); ++line) {
    if (!Pipe.LineExists(line))
      continue;
    const double v = Pipe.GetLineVelocity(line);
    const double limit = LineVelocityLimit(Pipe, line);
    TPipePath* first = GetFirstPathOfLine(Pipe, line);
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
    if (tooFast)
      continue;
    TPipePath* object = way->Lines.empty() ? nullptr : GetFirstPathOfLine(Pipe, way->Lines.front());
    const QString caption = way->GetCaption();
    auto post = [&](double Limit, const char* Middle) {
      if (loss > Limit)
        Post(1510, caption + QString::fromUtf8(Middle) + FloatToStr(Limit) + " mbar limitinin üzerinde", object);
    };
    if (way->Kind == 0) {
      post(1.8, " devresinde toplam kayıp ");
    } else if (way->Kind == 1) {
      if (Pipe.GetLineDomesticVane(way->GetLastLine()))
        post(0.7, " domestic ayrım devresinde toplam kayıp ");
      else if (std::any_of(way->Lines.begin(), way->Lines.end(),
                           [&](int32_t l) { return Pipe.IsSideBuildingLine(l); }))
        post(1.0, " yan bina ayrım devresinde toplam kayıp ");
    } else if (way->Kind == 2 && Addition) {
      // Only a way that no total way already covers from its start.
      const bool covered = std::any_of(Pipe.Ways.begin(), Pipe.Ways.end(), [&](const auto& w) {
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
  for (int32_t line = 1; line <= Pipe.GetMaxLineNumber(); ++line)
    if (Pipe.LineExists(line) && !(Pipe.GetLineFlow(line) > 0))
      Post(1520, Name(line) + " nolu hatta belirlenebilen bir yük yok", GetFirstPathOfLine(Pipe, line));
}

void TRuleRun::CheckSegments()
{
  for (const auto& p : Pipe.Paths) {
    CheckSegmentShape(*p);
    if (p->GetLineName() != QLatin1String("0"))
      CheckSegmentSizes(*p);
  }
}

/// The branch and end rules, which hold for segments without a line name too.
void TRuleRun::CheckSegmentShape(TPipePath& P)
{
  const QString name = P.GetLineName();
  const TPipeKnot* junction = P.GetEndKnot();
  if (P.Downstream.size() > 1) {
    std::vector<const TPipePath*> all{&P};
    all.insert(all.end(), P.Downstream.begin(), P.Downstream.end());
    const bool vertical = std::any_of(all.begin(), all.end(), [](const TPipePath* s) { return s->IsVertical(); });
    const TPipePath* first = nullptr;
    bool bent = false;
    for (const TPipePath* s : all) {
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
      const double a = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) * 180.0 / M_PI;
      if (std::min(a, 180.0 - a) > 5.0)
        bent = true;
    }
    if (vertical && bent)
      Post(1524, name + " nolu hatta aynı noktada hem yatay hem dikey ayrım olamaz.", &P);
  }
  if (P.Downstream.empty() && !GetEndUnitVane(P) && !P.EndDevice)
    Post(1521, name + " nolu hat herhangi bir tüketim elemanı ile sonlandırılmalıdır", &P);
}

/// Sizes, reductions and the appliance lines' sizes.
void TRuleRun::CheckSegmentSizes(TPipePath& P)
{
  const QString name = P.GetLineName();
  if (GetLineRoutingClass(Pipe, P.LineNo) != 0)
    Post(1576, name + " nolu hat mücbir sebep olmadıkça tavandan/açıktan geçmemeli", &P);
  if (P.LineNo <= 0)
    return;
  const bool inUnit = P.FedByCounter;
  if (!inUnit && P.DiameterIndex < 2)
    Post(1574, name + " nolu kolon hattı DN" + DnText(1) + " den büyük tercih edilmelidir", &P);
  const bool widening = P.FittingCounts[0] > 0 && P.ReductionWidens && !FollowsRegulator(P);
  if (widening && inUnit)
    Post(1573, name + " nolu iç tesisat hattında ters redüksiyon (artan çap) kullanılmış", &P);
  if (widening && !inUnit && !P.BoxReduction)
    Post(1574, name + " nolu kolon hattında ters redüksiyon (artan çap) kullanılmış", &P);
  if (P.IsCopper())
    return;
  const TPipePart* device = P.EndDevice;
  const bool waterHeater = dynamic_cast<const TSofben*>(device) != nullptr;
  const bool combi = dynamic_cast<const TKombi*>(device) != nullptr && !waterHeater;
  const bool stove = dynamic_cast<const TSoba*>(device) != nullptr;
  const bool cooker = dynamic_cast<const TOcak*>(device) != nullptr && !dynamic_cast<const TGnCihaz*>(device);
  if (P.DiameterIndex == 0 && combi)
    Post(1572, name + " nolu iç tesisat kombi hattı için DN15 çapı uygun değil", &P);
  if (P.DiameterIndex == 0 && waterHeater)
    Post(1572, name + " nolu iç tesisat şofben hattı için DN15 çapı uygun değil", &P);
  if (P.DiameterIndex > 1 && (combi || waterHeater || stove))
    Post(1573, name + " nolu kombi/şofben/soba hattının DN20 olması bekleniyor.", &P);
  if (P.DiameterIndex > 1 && cooker)
    Post(1573, name + " nolu ocak hattının DN20 veya DN15 olması bekleniyor.", &P);
}

void TRuleRun::CheckMgAnodes()
{
  bool buried = false, anode = false;
  for (const auto& p : Pipe.Paths) {
    if (!p->Buried)
      continue;
    buried = true;
    // The buried run of the same line through single continuations, both ways.
    std::vector<const TPipePath*> run{p.get()};
    for (const TPipePath* up = p->GetFeedingPath();
         up && up->Buried && up->LineNo == p->LineNo && up->GetNextPath() &&
         std::find(run.begin(), run.end(), up) == run.end();
         up = up->GetFeedingPath())
      run.push_back(up);
    for (const TPipePath* down = p->GetNextPath();
         down && down->Buried && down->LineNo == p->LineNo && std::find(run.begin(), run.end(), down) == run.end();
         down = down->GetNextPath())
      run.push_back(down);
    if (std::any_of(run.begin(), run.end(), [](const TPipePath* s) { return s->ShowMgAnode; })) {
      anode = true;
      break;
    }
  }
  if (buried && !anode)
    Post(1574, "Hiçbir gömülü hatta Mg Anot bulunamadı.", nullptr);
}

}  // namespace

int32_t TPipe::CheckInstallationRules() { return TRuleRun(*this).Run(); }
