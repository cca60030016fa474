// Text insertion of the drawing and the common text queries of the selection.
//
// The queries consider texts and note panels. The note panel's class is
// recognised by its name, and its height and font are read from its record
// (its own items follow the base record: 221 height, 181 face name, 21 the
// text colour, 100 to 103 the style bits), so that panels count as soon as
// their class is registered without this file knowing it.

#include <optional>
#include <utility>
#include <vector>

#include "cad/foundation/TClassCast.h"
#include "cad/control/FigureWalk.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TText.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Stream.h"

namespace {

/// The height and font a text-like figure of the selection answers.
struct TTextAttributes {
  double Height = 0;
  TFont Font;
};

/// The note panel's height and font from its record; nothing when the record
/// cannot be read.
std::optional<TTextAttributes> TextPanelAttributes(TFigure* Figure)
{
  try {
    TMemoryStream s;
    Figure->SaveToStream(s);
    s.SetPosition(0);
    QString className, name;
    if (!ReadStringZ(s, className) || !ReadStringZ(s, name))
      return std::nullopt;
    TTextAttributes a;
    // The panel clears the style before it reads its items.
    a.Font.Style = 0;
    bool inClassItems = false;
    TTaggedItem item;
    while (ReadTaggedItem(s, item)) {
      if (!inClassItems) {
        inClassItems = item.Kind == tkString && item.Tag == 180 && item.Text == QStringLiteral("BaseEnd");
        continue;
      }
      // Later items win: the panel's own follow its rectangle's.
      switch (item.Tag) {
      case 221: a.Height = item.DoubleValue; break;
      case 181: a.Font.Name = item.Text; break;
      case 21: a.Font.Color = item.IntValue; break;
      case 100: if (item.BoolValue()) a.Font.Style |= fsBold; break;
      case 101: if (item.BoolValue()) a.Font.Style |= fsItalic; break;
      case 102: if (item.BoolValue()) a.Font.Style |= fsStrikeOut; break;
      case 103: if (item.BoolValue()) a.Font.Style |= fsUnderline; break;
      default: break;
      }
    }
    if (!inClassItems)
      return std::nullopt;
    return a;
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

/// Height and font of a text or note panel; nothing for any other figure.
/// A scan over the selection keeps one: each figure type and class is told
/// apart once.
class TTextAttributesOf {
public:
  std::optional<TTextAttributes> operator()(TFigure* Figure)
  {
    if (auto* text = ClassCast<TText>(Figure)) {
      TTextAttributes a{text->TextHeight, text->Font};
      // The font's colour follows the pen only when the text is drawn; the pen
      // colour is the text's colour.
      if (text->PenColor != clLayerColor)
        a.Font.Color = text->PenColor;
      return a;
    }
    if (IsPanel(Figure->ClassType()))
      return TextPanelAttributes(Figure);
    return std::nullopt;
  }

private:
  bool IsPanel(const TFigureClass& Class)
  {
    for (const auto& [seen, is] : fClasses)
      if (seen == &Class)
        return is;
    const bool is = Class.InheritsFrom(QStringLiteral("TTextPanel"));
    fClasses.emplace_back(&Class, is);
    return is;
  }

  std::vector<std::pair<const TFigureClass*, bool>> fClasses;
};

} // namespace

int32_t TVRDrawing::AddText(int32_t LayerIndex, const QString& Text, double X, double Y, double Angle, double Height,
                            double CharWidth, const QString& FontName, uint8_t Charset, TColor Color, bool Select)
{
  auto text = std::make_unique<TText>(Text, X, Y, Height, CharWidth, FontName, Charset, Color,
                                      InsertionLayer(LayerIndex), 1, this);
  text->ShapeAngle = Angle;
  if (Angle != 0) {
    // The box measured unturned is turned at once, so that the bounds are
    // right before the first drawing rebuilds it.
    const TDoublePoint c1 = text->GetPoint(1);
    for (int32_t i = 2; i <= 4; ++i) {
      text->SetPoint(i, RotatePoint(c1, text->GetPoint(i), Angle));
      text->SetBasePoint(i, text->GetPoint(i));
    }
  }
  TFigure* f = AddFigure(std::move(text));
  return FinishInsert(f, Select);
}

double TVRDrawing::GetCommonTextHeight() const
{
  std::optional<double> common;
  TTextAttributesOf attributesOf;
  for (size_t i = 0; i < fSelection.size(); ++i) {
    PrefetchSelected(fSelection, i, false);
    const std::optional<TTextAttributes> a = attributesOf(fSelection[i]);
    if (!a)
      continue;
    if (!common)
      common = a->Height;
    else if (*common != a->Height)
      return DefaultTextHeight;
  }
  return common ? *common : DefaultTextHeight;
}

TFont TVRDrawing::GetCommonFont() const
{
  std::optional<TTextAttributes> only;
  int32_t count = 0;
  TTextAttributesOf attributesOf;
  for (size_t i = 0; i < fSelection.size(); ++i) {
    PrefetchSelected(fSelection, i, false);
    std::optional<TTextAttributes> a = attributesOf(fSelection[i]);
    if (!a)
      continue;
    // Two texts give the drawing's font even when they share one.
    if (++count > 1)
      return Font;
    only = std::move(a);
  }
  return only ? only->Font : Font;
}
