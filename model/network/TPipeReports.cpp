// The boiler reports of the project's sheets: the network picks the boilers,
// runs the calculations their flue, ventilations and power line own, and
// hands back the report lines and figure groups in sheet order.

#include <QStringList>
#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TRectangle.h"
#include "model/devices/TCihaz.h"
#include "model/network/TPipe.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

const QString kNoBoiler = QStringLiteral("Kazan bulunamadı");
const QString kVentilationStandard = QStringLiteral("TS 7363 standardına uygun olarak");

// The pointers are borrowed from Parts, in the order of Parts, so a list may only be used while
// the network keeps those parts. Parts of other types are left out.
std::vector<TKazan*> Boilers(const std::vector<std::unique_ptr<TPipePart>>& Parts)
{
  std::vector<TKazan*> list;
  for (const auto& part : Parts)
    if (auto* boiler = dynamic_cast<TKazan*>(part.get()))
      list.push_back(boiler);
  return list;
}

bool HasHermeticFlue(const TKazan* Boiler)
{
  // Either the appliance or its flue can make the answer true. Flue may be null, which counts as
  // not hermetic.
  return Boiler->IsHermetic() || (Boiler->Flue && Boiler->Flue->Hermetic);
}

/// The condensing appliance uses the flue that came with it.
bool UsesOwnCondensingFlue(const TKazan* Boiler) { return Boiler->IsCondensing && Boiler->MakersFlue; }

/// The flue is sized: not hermetic, not an own condensing flue, and its channel ends in a stack.
bool IsFlueComputed(const TKazan* Boiler)
{
  // A true answer implies that Flue is set, and GetFlueResults dereferences it on that strength.
  return !HasHermeticFlue(Boiler) && !UsesOwnCondensingFlue(Boiler) && Boiler->Flue && Boiler->Flue->HasShaft;
}

/// Moves the figure so that its bounds start at the origin; its width and height.
void MoveToOrigin(TFigure& Figure, double& Width, double& Height)
{
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  Figure.GetBounds(maxX, maxY, minX, minY);
  // Bounds of x 10 to 30 and y -5 to 15 give a move by (-10, 5) and a size of 20 by 20.
  Figure.Move(-minX, -minY);
  Width = maxX - minX;
  Height = maxY - minY;
}

}  // namespace

// Each boiler that is no cascade follower takes exactly one branch: a note why nothing was
// calculated, a calculated report, or the demand for a stack. The order matters, since a hermetic
// flue may have a shaft too.
void TPipe::GetFlueReport(TVRDrawing& D, QStringList& Lines, std::vector<std::unique_ptr<TFigure>>& Figures)
{
  for (TKazan* boiler : Boilers(Parts)) {
    if (boiler->IsCascadeFollower())
      continue;
    if (HasHermeticFlue(boiler)) {
      Lines << QStringLiteral("Hermetik cihaz olduğu için baca hesabı yapılmamıştır.");
    } else if (UsesOwnCondensingFlue(boiler)) {
      Lines << QStringLiteral("Yoğuşmalı cihaz için orjinal baca kullanılmıştır. Hesap yapılmamıştır.");
    } else if (boiler->Flue && boiler->Flue->HasShaft) {
      // The calculation runs before the lines and the figure are taken from the same flue.
      boiler->Flue->CalculateEN13384();
      // Two blank lines set the report off from whatever Lines already holds, the caller's own
      // lines included.
      if (!Lines.isEmpty())
        Lines << QString() << QString();
      Lines << boiler->Flue->ReportLines;
      if (auto figure = boiler->Flue->CreateReportFigure(&D))
        Figures.push_back(std::move(figure));
    } else {
      Lines << QStringLiteral("Kazan baca bağlantı kanalı, baca dikmesi ile sonlanmalıdır.");
    }
  }
}

bool TPipe::GetFlueResults(std::vector<double>& Values)
{
  bool computed = false;
  for (TKazan* boiler : Boilers(Parts)) {
    if (boiler->IsCascadeFollower())
      continue;
    computed = IsFlueComputed(boiler);
    if (!computed)
      continue;
    boiler->Flue->CalculateEN13384();
    const std::vector<double>& results = boiler->Flue->Results;
    // Values keeps its size: three results copied into five places leave the last two as they
    // were, and an empty Values receives nothing.
    std::copy_n(results.begin(), std::min(results.size(), Values.size()), Values.begin());
  }
  return computed;
}

// Reports the first lower and the first upper ventilation met in boiler order; the two may belong
// to different boilers. The caller owns the returned group.
std::unique_ptr<TFigure> TPipe::GetVentilationReport(QStringList& Lines, TVRDrawing* D)
{
  std::unique_ptr<TFigureGrp> outer;
  std::unique_ptr<TFigure> lower, upper;
  // The flags are kept apart from the figures because a section figure may be null, and a
  // ventilation already reported must not be replaced by the next boiler's.
  bool lowerFound = false, upperFound = false;
  // The member pointer selects the calculation for the opening; it has to run before ReportLines
  // is copied.
  auto report = [&](THava& Vent, void (THava::*Calculate)()) {
    Lines << kVentilationStandard;
    (Vent.*Calculate)();
    Lines << Vent.ReportLines;
    return Vent.CreateSectionFigure(D);
  };
  for (TKazan* boiler : Boilers(Parts)) {
    // The group also serves as the sign that a boiler exists: if it is still null after the loop,
    // the no-boiler line is written.
    if (!outer)
      outer = std::make_unique<TFigureGrp>(nullptr, D);
    if (!lowerFound && boiler->LowerVent) {
      lowerFound = true;
      lower = report(*boiler->LowerVent, &THava::CalculateLowerOpening);
    }
    if (!upperFound && boiler->UpperVent) {
      upperFound = true;
      upper = report(*boiler->UpperVent, &THava::CalculateUpperOpening);
      if (lower && upper) {
        // With both sections at the origin, a first width of 50 puts the second at x 55, and one
        // of 20 puts it at 40. Heights of 30 and 20 shift it by 10 in y, so both end at y 30.
        double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        MoveToOrigin(*lower, w1, h1);
        MoveToOrigin(*upper, w2, h2);
        // A narrow first section still leaves the second 40 units from the left.
        upper->Move(w1 >= 35 ? w1 + 5 : 40, h1 - h2);
      }
    }
    if (lowerFound && upperFound)
      break;
  }
  if (!outer) {
    Lines << kNoBoiler;
    return nullptr;
  }
  // Boilers without a section figure give no group and no extra line.
  if (!lower && !upper)
    return nullptr;
  // The loop goes over pointers because the owning pointers cannot be copied into an initializer
  // list.
  for (auto* section : {&lower, &upper})
    if (*section)
      outer->AddFigure(std::move(*section));
  outer->UpdateOutline();
  return outer;
}

// Wanted for the lines alone; the returned figure is destroyed at once.
void TPipe::GetVentilationReport(QStringList& Lines) { GetVentilationReport(Lines, Drawing); }

// Draws the sections without calculating and without writing lines, unlike GetVentilationReport.
// Null means that neither section gave a figure.
std::unique_ptr<TFigure> TPipe::BuildVentilationFigure(TVRDrawing* D)
{
  const std::vector<TKazan*> boilers = Boilers(Parts);
  // The member pointer names the ventilation field, so one search serves both openings.
  auto firstWith = [&](std::unique_ptr<THava> TKazan::*Vent) -> THava* {
    for (TKazan* boiler : boilers)
      if ((boiler->*Vent))
        return (boiler->*Vent).get();
    return nullptr;
  };
  THava* lowerVent = firstWith(&TKazan::LowerVent);
  THava* upperVent = firstWith(&TKazan::UpperVent);
  std::unique_ptr<TFigure> lower = lowerVent ? lowerVent->CreateSectionFigure(D) : nullptr;
  std::unique_ptr<TFigure> upper = upperVent ? upperVent->CreateSectionFigure(D) : nullptr;
  if (!lower && !upper)
    return nullptr;

  auto group = std::make_unique<TFigureGrp>(nullptr, D);
  double w1 = 0, h1 = 0;
  if (lower) {
    MoveToOrigin(*lower, w1, h1);
    group->AddFigure(std::move(lower));
  }
  if (upper) {
    double w2 = 0, h2 = 0;
    MoveToOrigin(*upper, w2, h2);
    // The second section moves only if a first one is in the group. A first width of 50 puts it at
    // x 55, with y left at 0 so that both start at the same y.
    if (group->MemberCount() > 0)
      upper->Move(w1 + 5, 0);
    group->AddFigure(std::move(upper));
  }
  // The outline is refreshed before the bounds are read and once more after the frame has joined.
  // Members spanning 0 to 105 by 0 to 40 get a frame from -8 to 113 by -8 to 48.
  group->UpdateOutline();
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  group->GetBounds(maxX, maxY, minX, minY);
  group->AddFigure(std::make_unique<TRectangle>(1, minX - 8, minY - 8, maxX + 8, maxY + 8, psSolid, clWhite, bsClear,
                                                clWhite, nullptr, 1, D));
  group->UpdateOutline();
  return group;
}

void TPipe::GetVentilationFigures(TVRDrawing& D, std::vector<std::unique_ptr<TFigure>>& Figures)
{
  if (auto figure = BuildVentilationFigure(&D))
    Figures.push_back(std::move(figure));
}

void TPipe::GetEnergyReport(QStringList& Lines)
{
  // Combi boilers are passed over, and the first other boiler with a power line ends the search.
  // The no-boiler line therefore also appears when boilers exist but none of them qualifies.
  for (TKazan* boiler : Boilers(Parts))
    if (!dynamic_cast<TKombiKazan*>(boiler) && boiler->Energy) {
      boiler->Energy->CalculateCrossSection();
      Lines << boiler->Energy->ReportLines;
      return;
    }
  Lines << kNoBoiler;
}
