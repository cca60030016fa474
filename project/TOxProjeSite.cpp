// The site plan: the building's outline from above at a small scale with
// the service box and its connection, the door number, a schematic front
// elevation of the storeys and a ring of walls around the building whose
// bottom wall carries the street name. The figures live in VaziyetFigures;
// the site-plan window and the merged sheet place copies of them.

#include <algorithm>
#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "project/INetwork.h"
#include "project/IPipeParts.h"
#include "project/IPlan.h"
#include "project/TOxProje.h"

namespace {

constexpr uint8_t TurkishCharset = 162;
/// The scale denominator the site plan starts at.
constexpr double StartScale = 250;
/// The narrowest outline on the sheet, mm.
constexpr double SmallestWidth = 25;
/// The height of a storey to be added later, cm.
constexpr int32_t FutureStoreyHeight = 300;

/// A rectangle with its corners ordered.
TDoubleRect BoundsOf(TFigure& Figure)
{
  TDoubleRect r{};
  Figure.GetBoundsRect(r);
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

/// The figures a site-plan group collects, made on the project's drawing.
class TSiteFigures {
public:
  explicit TSiteFigures(TVRDrawing* Drawing) : D(Drawing) {}

  std::unique_ptr<TPolyline> Polyline(const TDoublePointArr& Points, bool Closed, TColor Color, int32_t Width,
                                      int32_t Style = psSolid) const
  {
    return std::make_unique<TPolyline>(Points, Width, Style, Color, bsClear, clWhite, rsNone, Closed, nullptr, 1,
                                       D);
  }
  /// The polyline's segments join Group (locked when asked).
  static void BreakInto(TFigureGrp& Group, TPolyline& Line, bool Lock)
  {
    if (Lock) {
      Line.Locked = 1;
      Line.HandlesLocked = 1;
    }
    TFigureOwnedList pieces;
    Line.BreakIntoSegments(pieces);
    for (auto& piece : pieces) {
      if (Lock) {
        piece->Locked = 1;
        piece->HandlesLocked = 1;
      }
      Group.AddFigure(std::move(piece));
    }
  }
  std::unique_ptr<TText> Text(const QString& S, double X, double Y, double Height, const QString& Font) const
  {
    return std::make_unique<TText>(S, X, Y, Height, 0.0, Font, TurkishCharset, clBlack, nullptr, 1, D);
  }
  std::unique_ptr<TLine> Line(double X1, double Y1, double X2, double Y2, int32_t Width) const
  {
    return std::make_unique<TLine>(Width, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, nullptr, 1, D);
  }

  TVRDrawing* D;
};

/// The five corners of the band (L, Top) - (R, Bottom), open at the start point.
TDoublePointArr Band(double L, double R, double Bottom, double Top)
{
  return {DoublePoint(L, Bottom), DoublePoint(R, Bottom), DoublePoint(R, Top), DoublePoint(L, Top),
          DoublePoint(L, Bottom)};
}

}  // namespace

double TOxProje::SitePlanDenominator(double Scale, double Width)
{
  if (Width >= SmallestWidth)
    return Scale;
  // The largest multiple of 50 at which the building is at least 25 mm wide;
  // never below 50, so that a sliver of an outline cannot make it 0.
  const double stepped = 50 * std::trunc(Scale * Width / 1250);
  return std::max(stepped, 50.0);
}

void TOxProje::BuildVaziyetFigures()
{
  // 1-3. A fresh start with current summary texts and region shapes.
  ClearVaziyetFigures();
  UpdateSummaryTexts(true);
  double S = StartScale;
  for (TKatInfo* kat : Kats)
    if (kat->ShownInProject && kat->Plan)
      kat->Plan->RenewRegionShapes();
  TitleText = FloorSummaryText();
  const bool roofOnTop = !Kats.empty() && Kats.back()->Kind == kkCati;

  // 4. The reference storey.
  auto hasOutline = [](TKatInfo* kat) {
    return kat && kat->ShownInProject && kat->Plan && !kat->Plan->OutlinePolygons().empty();
  };
  TKatInfo* reference = hasOutline(ZeminKat) ? ZeminKat : nullptr;
  for (TKatInfo* kat : Kats)
    if (!reference && hasOutline(kat))
      reference = kat;
  if (!reference)
    return;

  // 5. The building outline at 1/S.
  const TSiteFigures make(Cad);
  auto outline = std::make_unique<TFigureGrp>(nullptr, Cad);
  const TDoublePoint origin = DoublePoint(0, 0);
  for (const TDoublePointArr& polygon : reference->Plan->OutlinePolygons()) {
    auto line = make.Polyline(polygon, true, clBlack, 2);
    line->Scale(origin, 50 / S, 50 / S);
    TSiteFigures::BreakInto(*outline, *line, true);
  }
  outline->UpdateOutline();
  TDoubleRect bounds = BoundsOf(*outline);

  // 6. A narrow building gets a larger scale.
  const double stepped = SitePlanDenominator(S, bounds.Right - bounds.Left);
  if (stepped != S) {
    outline->Scale(origin, S / stepped, S / stepped);
    S = stepped;
    outline->UpdateOutline();
    bounds = BoundsOf(*outline);
  }
  const double L = bounds.Left, T = bounds.Top, R = bounds.Right, B = bounds.Bottom;

  // 7. The service box, its texts and its connection.
  IServiceBox* box = (!AdditionProject && Pipe && Pipe->HasStart()) ? Pipe->ServiceBox() : nullptr;
  if (box) {
    box->UpdateDrawnPosition();
    const TDoublePointArr corners = box->GetCorners();
    if (corners.size() >= 2) {
      auto frame = make.Polyline(corners, true, clRed, 2);
      frame->Scale(origin, 50 / S, 50 / S);
      const TDoubleRect r = BoundsOf(*frame);
      TSiteFigures::BreakInto(*outline, *frame, true);
      const QString texts[] = {box->GetModelName(), box->GetPressureText(), box->GetOutletText()};
      for (int i = 0; i < 3; ++i)
        AddVaziyetFigure(make.Text(texts[i], r.Left, r.Bottom + 0.5 + i, 1.0, QStringLiteral("Tahoma")));
    }
    for (const TDoublePointArr& run : {box->GetConnectionPoints(), Pipe->GetServiceLineRoute()}) {
      if (run.size() < 2)
        continue;
      auto line = make.Polyline(run, false, clRed, 2);
      line->Scale(origin, 50 / S, 50 / S);
      TSiteFigures::BreakInto(*outline, *line, true);
    }
  }

  // 8. The outline group and the door number.
  outline->UpdateOutline();
  const TDoubleRect groupBounds = BoundsOf(*outline);
  AddVaziyetFigure(std::move(outline));
  AddVaziyetFigure(TText::CreateCentered(QStringLiteral("NO: ") + KapiNo.trimmed(), QStringLiteral("Tahoma"),
                                         (L + R) / 2, (T + B) / 2, 2.5, 0.0, TurkishCharset, clBlack, nullptr, 1,
                                         Cad));

  // 9. The elevation, standing 25 above the outline.
  auto elevation = std::make_unique<TFigureGrp>(nullptr, Cad);
  const double E0 = T - 25;
  const int32_t lowest = Kats.empty() ? 0 : Kats.front()->BottomCm;
  const double yf = E0 - (FrontGroundLevel - lowest) * 10.0 / S;
  const double yb = E0 - (BackGroundLevel - lowest) * 10.0 / S;
  elevation->AddFigure(make.Line(R, yf, R + 20, yf, 1));
  for (int i = 0; i < 20; ++i)
    elevation->AddFigure(make.Line(R + 1 + i, yf, R + i, yf + 2, 1));
  elevation->AddFigure(make.Text(QStringLiteral("0,0"), R + 2, yf - 5, 2.5, QStringLiteral("Tahoma")));
  elevation->AddFigure(make.Line(L, yb, L - 20, yb, 1));
  for (int i = 0; i < 20; ++i)
    elevation->AddFigure(make.Line(L - i, yb, L - 1 - i, yb + 2, 1));
  elevation->AddFigure(make.Text(QStringLiteral("0,0"), L - 20, yb - 5, 2.5, QStringLiteral("Tahoma")));

  const double J = PlanScaleIndex == 1 ? 1.3 : 2.5;
  const double K = PlanScaleIndex == 1 ? 1.0 : 2.0;
  const QString verdana = QStringLiteral("Verdana");
  double E = E0;
  TDoubleRect current = groupBounds;
  auto band = [&](double h, int32_t Width, int32_t Style) {
    auto line = make.Polyline(Band(current.Left, current.Right, E, E - h), false, clBlack, Width, Style);
    TSiteFigures::BreakInto(*elevation, *line, false);
  };
  for (TKatInfo* kat : Kats) {
    if (kat->Kind == kkCati)
      continue;
    const double h = kat->Height * 10.0 / S;
    const std::vector<TDoublePointArr> polygons =
        kat->Plan ? kat->Plan->OutlinePolygons() : std::vector<TDoublePointArr>();
    for (const TDoublePointArr& polygon : polygons) {
      auto scaled = make.Polyline(polygon, true, clBlack, 2);
      scaled->Scale(origin, 50 / S, 50 / S);
      current = BoundsOf(*scaled);
      band(h, 2, psSolid);
    }
    if (polygons.empty())
      band(h, 2, psSolid);
    elevation->AddFigure(make.Text(kat->KatName().trimmed(), current.Left + 2, E - h + K, J, verdana));
    elevation->AddFigure(make.Text(kat->UnitsText.trimmed(), current.Left + 2, E - h + K + 3, J, verdana));
    E -= h;
  }
  if (roofOnTop)
    VaziyetValue = 0;
  for (int32_t n = 1; n <= VaziyetValue; ++n) {
    const double h = FutureStoreyHeight * 10.0 / S;
    band(h, 1, psDot);
    elevation->AddFigure(make.Text(QStringLiteral("Ek Kat ") + QString::number(n), current.Left + 2, E - h + K, J,
                                   verdana));
    E -= h;
  }
  const double Lc = current.Left, Rc = current.Right, N = E;
  if (VaziyetValue == 0)
    elevation->AddFigure(make.Polyline(
        {DoublePoint(Lc, N), DoublePoint((Lc + Rc) / 2, N - 8), DoublePoint(Rc, N)}, false, clBlack, 2));
  if (roofOnTop) {
    auto ridge = make.Line((3 * Lc + Rc) / 4, N - 4, (Lc + 3 * Rc) / 4, N - 4, 2);
    elevation->AddFigure(std::move(ridge));
    const QString units = CatiKat ? CatiKat->UnitsText.trimmed() : QString();
    elevation->AddFigure(make.Text(QStringLiteral("ÇATI KATI(") + units + QStringLiteral(")"),
                                   (3 * Lc + Rc) / 4 - 1, N - 3, J, verdana));
  }
  elevation->UpdateOutline();
  AddVaziyetFigure(std::move(elevation));

  // 10-11. The site outline: a ring of walls 10 outside, the street on its bottom wall.
  if (std::unique_ptr<TFigure> figure = NewPlanFor(nullptr)) {
    IPlan* site = dynamic_cast<IPlan*>(figure.get());
    site->SetDefaultWallThicknesses(8.0, 8.0, 8.0);
    site->PrepareAsSiteOutline();
    const double l = current.Left - 10, t = current.Top - 10, r = current.Right + 10, b = current.Bottom + 10;
    site->AddWallPolyline({DoublePoint(l, t), DoublePoint(r, t), DoublePoint(r, b), DoublePoint(l, b),
                           DoublePoint(l, t)});
    site->Refresh();
    site->SetShowRoomLabels(false);
    site->SetBottomWallCaption(Sokak);
    AddVaziyetFigure(std::move(figure));
  }

  // 12.
  SitePlanScale = S;
}

void TOxProje::PlaceVaziyetFigures(TVRDrawing& D, bool Editable, double X0, double H)
{
  // 1. The common bounds.
  bool first = true;
  TDoubleRect all{};
  for (const auto& figure : VaziyetFigures) {
    const TDoubleRect r = BoundsOf(*figure);
    all = first ? r
                : TDoubleRect{std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
                              std::max(all.Bottom, r.Bottom)};
    first = false;
    if (Editable)
      if (IPlan* plan = dynamic_cast<IPlan*>(figure.get()))
        ActiveNet = plan;
  }
  if (first)
    return;

  // 2-3. Copies moved to the left edge and the bottom of the page.
  const double dx = X0 + 25 - all.Left, dy = H - 25 - all.Bottom;
  IPlan* copyPlan = nullptr;
  for (const auto& figure : VaziyetFigures) {
    std::unique_ptr<TFigure> copy = figure->Clone();
    if (!copy)
      continue;
    auto* compass = dynamic_cast<TCompass*>(copy.get());
    if (!compass || !compass->IsAnchored())
      copy->Move(dx, dy);
    IPlan* plan = dynamic_cast<IPlan*>(copy.get());
    const int32_t layer = Editable && (plan || compass) ? 2 : 0;
    if (plan)
      copyPlan = plan;
    D.AddFigure(layer, std::move(copy), false);
  }

  // 4-5. The site outline copy draws as an outline on D.
  if (copyPlan) {
    copyPlan->PrepareAsSiteOutline();
    copyPlan->SetShowRoomLabels(false);
    copyPlan->BindToDrawing(this, &D);
  }
  if (Editable)
    ActiveNet = copyPlan;
}
