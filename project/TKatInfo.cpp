/*
 * Ties a storey to its plan figure, derives its levels and names from the stored centimetres, kind
 * and number, and sums or matches the regions of a duplex. SetPlanFigure keeps the owned figure
 * and the Plan pointer in step. The names build on PlainKatName: KatName adds duplex suffixes
 * along the partner chain, CombinedKatName puts further storey numbers in front.
 */
#include "project/TKatInfo.h"

#include "cad/figures/TFigure.h"
#include "project/IPlan.h"
#include "project/ProgramSettings.h"
#include "project/TOxProjeData.h"

TKatInfo::TKatInfo(uint8_t AKind, TOxProjeData* AProject, int32_t AHeight)
    : Kind(AKind), Height(AHeight), Project(AProject)
{
}

TKatInfo::~TKatInfo() = default;

std::unique_ptr<TFigure> TKatInfo::SetPlanFigure(std::unique_ptr<TFigure> Figure)
{
  std::unique_ptr<TFigure> old = std::move(fPlanFigure);
  // Plan points into the figure now held by old, so it is detached while that object still exists.
  if (Plan)
    Plan->SetKat(nullptr);
  Plan = nullptr;
  fPlanFigure = std::move(Figure);
  if (fPlanFigure) {
    // A figure that does not implement IPlan is still owned, but Plan stays null.
    Plan = dynamic_cast<IPlan*>(fPlanFigure.get());
    if (Plan)
      Plan->SetKat(this);
  }
  return old;
}

double TKatInfo::TopLevel() const
{
  if (Kind == kkZemin && Project && Project->AsmaKat)
    return Project->AsmaKat->BottomLevel();
  return ProgramSettings::CmToUnits(TopCm);
}

double TKatInfo::BottomLevel() const { return ProgramSettings::CmToUnits(BottomCm); }

QString TKatInfo::PlainKatName() const
{
  switch (Kind) {
  case kkBodrum: return QString::number(Number) + QStringLiteral(". BODRUM KAT");
  case kkZemin: return QString::fromUtf8("ZEMİN KAT");
  case kkNormal: return QString::number(Number) + QStringLiteral(". NORMAL KAT");
  case kkAsma: return QStringLiteral("ASMA KAT");
  case kkCati: return QString::fromUtf8("ÇATI KAT");
  default: return QString();
  }
}

QString TKatInfo::NameAt(int32_t Depth) const
{
  if (!DublexMark)
    return PlainKatName();
  // A basement keeps its own name and does not follow the chain: "1. BODRUM KAT(ZEMİN DUBLEKS)"
  // with the ground storey as partner.
  if (Kind == kkBodrum) {
    const bool zemin = DublexPartner && DublexPartner->Kind == kkZemin;
    return PlainKatName() + (zemin ? QString::fromUtf8("(ZEMİN DUBLEKS)") : QStringLiteral("(DUBLEKS)"));
  }
  // Partners form chains of a few storeys at most; a damaged chain that
  // loops ends at the plain name.
  const QString partner = DublexPartner && DublexPartner != this && Depth < 8 ? DublexPartner->NameAt(Depth + 1)
                                                                             : PlainKatName();
  // Normal storey 2 paired with an unmarked storey 1 gives "1. NORMAL KAT(DUBLEKS)"; a marked
  // partner brings its own suffix as well.
  return partner + QStringLiteral("(DUBLEKS)");
}

QString TKatInfo::KatName() const { return NameAt(0); }

QString TKatInfo::CombinedKatName() const
{
  // Works on a copy: naming a storey twice gives the same name.
  QString numbers = CombinedNumbers;
  if (numbers.isEmpty())
    return PlainKatName();
  // Drops the closing separator: Number 1 with "2. +3. +" gives "1. +2. +3. NORMAL KAT".
  numbers.chop(3);
  const QString head = QString::number(Number) + QStringLiteral(". +") + numbers;
  switch (Kind) {
  case kkBodrum: return head + QStringLiteral(". BODRUM KAT");
  case kkNormal: return head + QStringLiteral(". NORMAL KAT");
  default: return PlainKatName();
  }
}

namespace {
/// The sum of one measure over the duplex's present regions.
double SumOver(const TDublex& D, double (IPlanRegion::*Measure)())
{
  double sum = 0;
  for (IPlanRegion* r : {D.Region1, D.Region2, D.Region3})
    if (r)
      sum += (r->*Measure)();
  return sum;
}
}  // namespace

double TDublex::GetArea() const { return SumOver(*this, &IPlanRegion::GetArea); }
double TDublex::GetVolume() const { return SumOver(*this, &IPlanRegion::GetVolume); }
double TDublex::GetBuiltArea() const { return SumOver(*this, &IPlanRegion::GetBuiltArea); }
double TDublex::GetNetArea() const { return SumOver(*this, &IPlanRegion::GetNetArea); }

bool TDublex::HasRegion(const IPlanRegion* Region) const
{
  // Null is refused first, since an empty Region3 would match it.
  return Region && (Region == Region1 || Region == Region2 || Region == Region3);
}
