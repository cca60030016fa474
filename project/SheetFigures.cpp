/*
 * Builds sheet figures in memory so that a caller can measure and shift them as a group before the
 * drawing gets them. Box, Rule, Text and Centred each create a figure for layer 0 and pass it to
 * Keep, which owns it until AddToDrawing moves the whole list out. AddRichTextFigure works
 * differently: it adds its figure to the drawing at once, because the size is known only after a
 * draw.
 */
#include "project/SheetFigures.h"

#include <QImage>
#include <QStringList>
#include <algorithm>

#include "cad/control/TVRDrawing.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TRectangle.h"
#include "cad/figures/TRichText.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "cad/figures/TText.h"

namespace {
/// The Turkish character set of the sheets' texts.
constexpr uint8_t TurkishCharset = 162;
}  // namespace

TFigure* TSheetFigures::Keep(std::unique_ptr<TFigure> Figure)
{
  Figures.push_back(std::move(Figure));
  // The figure lives on the heap, so this pointer stays valid when the vector grows.
  return Figures.back().get();
}

TFigure* TSheetFigures::Box(double X1, double Y1, double X2, double Y2, bool White)
{
  return Keep(std::make_unique<TRectangle>(1, X1, Y1, X2, Y2, psSolid, clBlack, White ? bsSolid : bsClear,
                                           clWhite, D.GetLayer(0), 1, &D));
}

TFigure* TSheetFigures::Rule(double X1, double Y1, double X2, double Y2, int32_t PenWidth)
{
  return Keep(std::make_unique<TLine>(PenWidth, X1, Y1, X2, Y2, psSolid, clBlack, rsNone, D.GetLayer(0), 1, &D));
}

TText* TSheetFigures::Text(const QString& S, double X, double Y, double Height, bool Bold, const QString& Font)
{
  auto t = std::make_unique<TText>(S, X, Y, Height, 0.0, Font, TurkishCharset, clBlack, D.GetLayer(0), 1, &D);
  if (Bold) {
    // The constructor measured the text in the regular style, so the box must be measured again
    // after the change to bold.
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
    // Bold changes the width, so the box is no longer centred. With bounds from 10 to 34 the
    // middle is 22, and for X = 20 the text moves by -2.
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
    // The corners of a figure may come in either order, as with a line drawn leftwards, so they
    // are sorted before they are compared.
    const double l = std::min(r.Left, r.Right), rt = std::max(r.Left, r.Right);
    const double t = std::min(r.Top, r.Bottom), b = std::max(r.Top, r.Bottom);
    // The first figure sets the start value; otherwise the point (0, 0) would count as part of
    // every union.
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
  // The entries are empty after the move, and MoveAll or Bounds would dereference them if they
  // stayed.
  Figures.clear();
}

TRichText* AddRichTextFigure(TVRDrawing& D, const QStringList& Lines, int32_t FontSize, double Y, double& Width,
                             double& Height)
{
  auto figure = std::make_unique<TRichText>(1, 0, 0, 30, Y, psClear, clBlack, bsClear, clWhite, D.GetLayer(0), 1, &D);
  figure->MarkupLines = Lines;
  figure->MarkupSize = FontSize;
  figure->MarkupMode = 1;
  figure->ShowFrame = 0;
  auto* text = static_cast<TRichText*>(D.AddFigure(std::move(figure)));
  if (TVRDrawEngine* engine = D.GetDrawEngine()) {
    // Drawn once on a scratch canvas: the drawing fixes the box to the text.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TPainterCanvas canvas(&scratch);
    // The scratch canvas ends with this block, so the engine must get its earlier canvas back
    // before then.
    TCanvas* previous = engine->GetCanvas();
    engine->SetCanvas(&canvas);
    text->Draw(*engine, false);
    engine->SetCanvas(previous);
  }
  D.RepaintSurface();
  // Read only after the draw, since before it the box still has its provisional size.
  TDoubleRect r{};
  text->GetBoundsRect(r);
  Width = std::abs(r.Left - r.Right);
  Height = std::abs(r.Top - r.Bottom);
  return text;
}

std::unique_ptr<TBlock> ReadSheetTemplate(TVRDrawing& D, const QString& File)
{
  if (File.isEmpty())
    return nullptr;
  std::unique_ptr<TBlock> block = ReadBlockFile(File, D.GetLayer(0), &D);
  if (!block)
    return nullptr;
  // The turn comes before UpdateOutline, so that the outline is worked out from the turned
  // figures.
  block->FlipAxes(block->StoredVertZero, block->StoredHorzZero);
  block->UpdateOutline();
  block->KeepRatio = 1;
  return block;
}
