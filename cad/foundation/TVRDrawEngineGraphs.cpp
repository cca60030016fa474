#include "cad/foundation/TVRDrawEngineGraphs.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "platform/FormatSettings.h"

struct TMathExpression::Impl {
  mu::Parser Parser;
  double X = 0;
  bool Valid = false;
};

TMathExpression::TMathExpression(const QString& Expression) : d(new Impl)
{
  try {
    d->Parser.DefineVar("x", &d->X);
    d->Parser.DefineConst("pi", std::numbers::pi);
    d->Parser.DefineConst("e", std::numbers::e);
    // Names are case-insensitive: the parser's are all lower case.
    d->Parser.SetExpr(Expression.toLower().toStdString());
    d->Valid = true;
  } catch (const mu::Parser::exception_type&) {
    d->Valid = false;
  }
}

TMathExpression::~TMathExpression() { delete d; }

bool TMathExpression::Evaluate(double X, double& Value)
{
  if (!d->Valid)
    return false;
  d->X = X;
  try {
    const double v = d->Parser.Eval();
    if (!std::isfinite(v))
      return false;
    Value = v;
    return true;
  } catch (const mu::Parser::exception_type&) {
    return false;
  }
}

namespace {

// Device coordinates are kept far inside the integer range.
int64_t DeviceInt(double V) { return int64_t(std::clamp(std::nearbyint(V), -1e9, 1e9)); }

}  // namespace

void DrawMathGraph(TVRDrawEngine& Engine, const TDoubleRect& R, TColor Color, double OriginX, double OriginY,
                   int32_t PenWidth, int32_t PenStyle, TColor AxisColor, double UnitLength, const QString& Expression,
                   bool ShowTicks, bool ShowLabels, bool PiLabels, double LabelStep)
{
  TCanvas* canvas = Engine.GetCanvas();
  if (!canvas)
    return;
  Engine.SetPen(PenWidth, PenStyle, Color);
  double x1 = R.Left, y1 = R.Top, z1 = 0, x2 = R.Right, y2 = R.Bottom, z2 = 0, ox = OriginX, oy = OriginY, oz = 0;
  Engine.WorldToDevice(x1, y1, z1);
  Engine.WorldToDevice(x2, y2, z2);
  Engine.WorldToDevice(ox, oy, oz);
  const double u = Engine.DeviceLength(UnitLength);
  for (double v : {x1, y1, x2, y2, ox, oy, u})
    if (!std::isfinite(v))
      return;
  const int64_t left = DeviceInt(std::min(x1, x2)), right = DeviceInt(std::max(x1, x2));
  const int64_t top = DeviceInt(std::min(y1, y2)), bottom = DeviceInt(std::max(y1, y2));
  const int64_t originX = DeviceInt(ox), originY = DeviceInt(oy);
  TMathExpression formula(Expression);
  if (right == left)
    return;

  // The rectangle within the clip already set; only its columns are evaluated.
  const TRect box = canvas->GetClipBox();
  const int64_t visLeft = std::max<int64_t>({left, box.Left, 0});
  const int64_t visRight = std::min<int64_t>({right, box.Right, canvas->Width()});
  const int64_t visTop = std::max<int64_t>({top, box.Top, 0});
  const int64_t visBottom = std::min<int64_t>({bottom, box.Bottom, canvas->Height()});
  if (visLeft > visRight || visTop > visBottom)
    return;

  const bool hadClip = canvas->HasClip();
  const TRegion oldClip = canvas->GetClipRegion();
  canvas->ExtSelectClipRegion(TRegion::Rect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)), rcAnd);

  const int64_t d0 = left - originX;
  double value = 0;
  auto yAt = [&](int64_t j) {
    formula.Evaluate(double(j) / u, value);
    return DeviceInt(double(originY) - std::nearbyint(std::clamp(value * u, -1e12, 1e12)));
  };
  // The first column drawn is the first visible one.
  const int64_t jFirst = d0 + (visLeft - left), jLast = d0 + (visRight - left);
  canvas->MoveTo(int32_t(visLeft), int32_t(yAt(jFirst)));
  for (int64_t j = jFirst; j <= jLast; ++j)
    canvas->LineTo(int32_t(left + j - d0), int32_t(yAt(j)));

  Engine.SetPen(PenWidth, PenStyle, AxisColor);
  const TFont oldFont = canvas->GetFont();
  if (ShowLabels) {
    TFont f;
    f.Name = QStringLiteral("Tahoma");
    f.Color = AxisColor;
    f.Charset = 161;
    f.Height = int32_t(DeviceInt(Engine.DeviceLength(4)));
    canvas->SetFont(f);
    canvas->SetBkMode(true);
  }
  if (ShowTicks || ShowLabels) {
    const double step = LabelStep < 1 ? 1 : LabelStep;
    // Walks a half-axis from the origin outward over J in [From, To]: a tick
    // at every multiple of Tick, a label at every non-zero multiple of Label
    // showing J div Unit. Only the part crossing the visible box is walked.
    auto walk = [&](int64_t Tick, int64_t Label, int64_t Unit, int64_t From, int64_t To, auto Place) {
      if (Tick < 1 || To < From)
        return;
      for (int64_t j = (std::max<int64_t>(From, 0) + Tick - 1) / Tick * Tick; j <= To; j += Tick) {
        if (ShowTicks)
          Place(j, true, 0);
        if (ShowLabels && Label >= 1 && Unit >= 1 && j != 0 && j % Label == 0)
          Place(j, false, j / Unit);
      }
    };
    const int64_t unit = DeviceInt(u), label = DeviceInt(u * step);
    for (int sign : {-1, 1}) {  // y upward (up the device is minus), then downward
      const int64_t edge = sign < 0 ? originY - top : bottom - originY;
      const int64_t a = sign * (visTop - originY), b = sign * (visBottom - originY);
      walk(unit, label, unit, std::min(a, b), std::min(std::max(a, b), edge), [&](int64_t j, bool Tick, int64_t N) {
        const int64_t y = originY + sign * j;
        if (Tick) {
          canvas->MoveTo(int32_t(originX - 2), int32_t(y));
          canvas->LineTo(int32_t(originX + 2), int32_t(y));
          return;
        }
        const QString t = IntToStr(sign < 0 ? N : -N);
        canvas->TextOut(int32_t(originX + 4), int32_t(y - canvas->TextExtent(t).cy / 2), t);
      });
    }
    // The x axis counts in units, or with PiLabels ticks every pi/2 and labels in multiples of pi.
    const int64_t m = PiLabels ? DeviceInt(u * std::numbers::pi / 2) : unit;
    const int64_t xLabel = DeviceInt(double(m) * (PiLabels ? step * 2 : step));
    const int64_t xUnit = PiLabels ? DeviceInt(double(m) * 2) : m;
    for (int sign : {1, -1}) {
      const int64_t edge = sign > 0 ? right - originX : originX - left;
      const int64_t a = sign * (visLeft - originX), b = sign * (visRight - originX);
      walk(m, xLabel, xUnit, std::min(a, b), std::min(std::max(a, b), edge), [&](int64_t j, bool Tick, int64_t N) {
        const int64_t x = originX + sign * j;
        if (Tick) {
          canvas->MoveTo(int32_t(x), int32_t(originY - 2));
          canvas->LineTo(int32_t(x), int32_t(originY + 2));
          return;
        }
        QString t = IntToStr(sign > 0 ? N : -N);
        if (PiLabels)
          t += QChar(0x03C0);
        canvas->TextOut(int32_t(x - canvas->TextExtent(t).cx / 2), int32_t(originY + 2), t);
      });
    }
  }
  if (ShowLabels)
    canvas->SetFont(oldFont);
  // The clip that was there before, not none: later figures stay inside the view.
  canvas->SelectClipRegion(hadClip ? &oldClip : nullptr);
}
