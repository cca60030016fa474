#include "project/SheetFigures.h"

#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TText.h"

namespace {
/// The Turkish character set of the sheets' texts.
constexpr uint8_t TurkishCharset = 162;
}  // namespace

TFigure* TSheetFigures::Keep(std::unique_ptr<TFigure> Figure)
{
  Figures.push_back(std::move(Figure));
  return Figures.back().get();
}

TFigure* TSheetFigures::Box(double X1, double Y1, double X2, double Y2, bool White)
{
  return Keep(std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psSolid, clBlack, White ? bsSolid : bsClear,
                                           clWhite, D.GetLayer(0), 1, &D));
}

TFigure* TSheetFigures::Rule(double X1, double Y1, double X2, double Y2)
{
  return Keep(std::make_unique<TLine>(1, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
}

TText* TSheetFigures::Text(const QString& S, double X, double Y, double Height, bool Bold, const QString& Font)
{
  auto t = std::make_unique<TText>(S, X, Y, Height, 0.0, Font, TurkishCharset, clBlack, D.GetLayer(0), 1, &D);
  if (Bold) {
    t->Font.Style = fsBold;
    t->Remeasure();
  }
  return static_cast<TText*>(Keep(std::move(t)));
}

TText* TSheetFigures::Centred(const QString& S, double X, double Y, double Height, bool Bold, const QString& Font)
{
  std::unique_ptr<TText> t =
      TText::CreateCentered(S, Font, X, Y, Height, 0.0, TurkishCharset, clBlack, D.GetLayer(0), 1, &D);
  if (Bold) {
    t->Font.Style = fsBold;
    t->Remeasure();
    TDoubleRect r{};
    t->GetBoundsRect(r);
    t->Move(X - (r.Left + r.Right) / 2, Y - (r.Top + r.Bottom) / 2);
  }
  return static_cast<TText*>(Keep(std::move(t)));
}

double TSheetFigures::Width(TFigure* Figure)
{
  TDoubleRect r{};
  Figure->GetBoundsRect(r);
  return std::abs(r.Right - r.Left);
}

void TSheetFigures::MoveAll(double DX, double DY)
{
  for (auto& f : Figures)
    f->Move(DX, DY);
}

TDoubleRect TSheetFigures::Bounds() const
{
  TDoubleRect out{};
  bool first = true;
  for (const auto& f : Figures) {
    TDoubleRect r{};
    f->GetBoundsRect(r);
    const double l = std::min(r.Left, r.Right), rt = std::max(r.Left, r.Right);
    const double t = std::min(r.Top, r.Bottom), b = std::max(r.Top, r.Bottom);
    if (first) {
      out = {l, t, rt, b};
      first = false;
      continue;
    }
    out.Left = std::min(out.Left, l);
    out.Top = std::min(out.Top, t);
    out.Right = std::max(out.Right, rt);
    out.Bottom = std::max(out.Bottom, b);
  }
  return out;
}

void TSheetFigures::AddToDrawing()
{
  for (auto& f : Figures)
    D.AddFigure(0, std::move(f), false);
  Figures.clear();
}
