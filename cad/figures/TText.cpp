#include "cad/figures/TText.h"

#include <QAction>
#include <QMenu>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "cad/control/PaintedOutlines.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigureTool.h"
#include "cad/figures/TModPoint.h"
#include "cad/figures/TFigureRecordItems.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "platform/CanvasText.h"
#include "platform/Cp1254.h"
#include "platform/TextGlyphs.h"
#include "platform/TextPaintCapture.h"
#include "platform/Ui.h"

namespace {
// Path point types as the platform's path data gives them.
constexpr uint8_t kPathClose = 1;
constexpr uint8_t kPathLineTo = 2;
constexpr uint8_t kPathBezierTo = 4;
constexpr uint8_t kPathMoveTo = 6;

constexpr TColor kTraceGreen = 65280;
constexpr TColor kSpacingGripColor = 255;
constexpr uint8_t kSpacingGripShape = 4;
constexpr int32_t kSpacingGripIndex = 4;
/// Width of one character of a text that was never measured, in heights.
constexpr double kUnmeasuredCharWidth = 0.8;

const QString kCaption = QStringLiteral("Açıklama");


/// A text's Angle on Engine's device: Angle when world y 200 lies lower on
/// the device than world y 100, else turned the other way. An unturned text
/// is unturned on every device (whose points are then not mapped: every
/// text out of the view asks at every zoom step).
double DeviceAngle(const TVRDrawEngine& Engine, double Angle)
{
  if (Angle == 0)
    return 0;
  double x1 = 0, y1 = 100, z1 = 0;
  double x2 = 0, y2 = 200, z2 = 0;
  Engine.WorldToDevice(x1, y1, z1);
  Engine.WorldToDevice(x2, y2, z2);
  return y2 > y1 ? Angle : -Angle;
}

void SetStyleBit(TFont& Font, uint8_t Bit, bool On)
{
  Font.Style = static_cast<TFontStyles>(On ? (Font.Style | Bit) : (Font.Style & ~Bit));
}
} // namespace

bool AcceptTypedText(const QString& Value, const QString& Caption)
{
  if (Cp1254CanEncode(Value) && !Value.contains(QChar(0)))
    return true;
  QString message = Cp1254RefusalMessage(Value);
  if (message.isEmpty())
    message = QStringLiteral("Açıklama boş karakter içeremez.");
  TUi::Current().MessageBox(message, Caption, ubOK, icWarning);
  return false;
}

bool ReplaceFirstIgnoringCase(QString& Text, const QString& Search, const QString& Replacement)
{
  if (Search.isEmpty())
    return false;
  const qsizetype at = Text.indexOf(Search, 0, Qt::CaseInsensitive);
  if (at < 0)
    return false;
  Text.replace(at, Search.size(), Replacement);
  return true;
}

bool SetTextProperty(int32_t Id, const QString& AText, bool Flag, int32_t ByteValue, double Value, QString& Text,
                     TFont& Font, double& Height, TColor& PenColor)
{
  switch (Id) {
  case 6: Text = AText; break;
  case 7: Font.Name = AText; break;
  case 8: Height = Value; break;
  case 9: Font.Charset = static_cast<uint8_t>(Round(Value)); break;
  case 10:
    Font.Color = static_cast<TColor>(Round(Value));
    PenColor = Font.Color;
    return false;
  case 11: Font.Style = static_cast<TFontStyles>(ByteValue & 0x0F); break;
  case 12: SetStyleBit(Font, fsBold, Flag); break;
  case 13: SetStyleBit(Font, fsItalic, Flag); break;
  case 14: SetStyleBit(Font, fsUnderline, Flag); break;
  case 15: SetStyleBit(Font, fsStrikeOut, Flag); break;
  default: return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Class
// ---------------------------------------------------------------------------

const TFigureClass& TText::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TText::TClass::StartTool(TVRDrawing*, double X, double Y) const
{
  return std::make_unique<TText>(QString(), X, Y, 1.0, 1.0, QString(), 0, 0, nullptr, 0, nullptr);
}

std::unique_ptr<TFigure> TText::TClass::CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const
{
  if (!Trace)
    return nullptr;
  QString value;
  if (!TUi::Current().InputQuery(kCaption, QStringLiteral("Açıklamayı buraya girin"), value, false))
    return nullptr;
  if (!AcceptTypedText(value, kCaption))
    return nullptr;
  // A tool runs in a drawing; a free trace takes a fresh drawing's defaults.
  const double height = Drawing ? Drawing->DefaultTextHeight : 8.0;
  const TFont font = Drawing ? Drawing->Font : TFont{};
  const TDoublePoint p = Trace->GetPoint(1);
  auto text = std::make_unique<TText>(value, p.X, p.Y, height, 0, font.Name, font.Charset, font.Color, Layer, 1,
                                      Drawing);
  text->Font.Style = font.Style;
  return text;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TText::TText(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(Class, ALayer, AMode, ADrawing)
{
}

TText::TText(const QString& AText, double X, double Y, double AHeight, double ACharWidth, const QString& FaceName,
             uint8_t Charset, TColor Color, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TFigure(StaticClass(), ALayer, AMode, ADrawing)
{
  TText::SetDefaults();
  PenColor = Color;
  Font.Color = Color;
  Text = AText;
  Font.Charset = Charset;
  Font.Name = FaceName;
  TextHeight = AHeight;
  CharWidth = ACharWidth;
  Modified = 1;
  const TDoublePoint p = DoublePoint(X, Y);
  for (int32_t i = 1; i <= 4; ++i) {
    SetPoint(i, p);
    SetBasePoint(i, p);
  }
  if (TVRDrawEngine* engine = DrawingEngine()) {
    engine->MeasureText(TextWidth, TextBoxHeight, Text, Font, TextHeight, CharWidth, CharSpacing);
    LayOutCorners(TextWidth, TextBoxHeight, 0);
    for (int32_t i = 2; i <= 4; ++i)
      SetBasePoint(i, GetPoint(i));
  }
}

TText::~TText() = default;

std::unique_ptr<TText> TText::CreateCentered(const QString& AText, const QString& FontName, double X, double Y,
                                             double ATextHeight, double ACharWidth, uint8_t Charset, TColor Color,
                                             TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
{
  std::unique_ptr<TText> t(new TText(StaticClass(), ALayer, AMode, ADrawing));
  t->SetDefaults();
  t->PenColor = Color;
  t->Text = AText;
  t->Font.Charset = Charset;
  t->Font.Name = FontName;
  t->Font.Color = Color;
  t->TextHeight = ATextHeight;
  t->CharWidth = ACharWidth;
  t->Modified = 1;
  const TDoublePoint p = DoublePoint(X, Y);
  t->SetBasePoint(1, p);
  t->SetPoint(1, p);
  double w = 0, h = 0, sx = 1, sy = 1;
  if (ADrawing) {
    if (TVRDrawEngine* engine = t->DrawingEngine())
      engine->MeasureText(t->TextWidth, t->TextBoxHeight, t->Text, t->Font, t->TextHeight, t->CharWidth,
                          t->CharSpacing);
    w = t->TextWidth;
    h = t->TextBoxHeight;
    sx = t->HorzZero == 1 ? -1 : 1;
    sy = t->VertZero == 1 ? -1 : 1;
  }
  const TDoublePoint c1 = DoublePoint(X - sx * w / 2, Y + sy * h / 2);
  const TDoublePoint c2 = DoublePoint(c1.X + sx * w, c1.Y);
  const TDoublePoint c3 = DoublePoint(c2.X, c2.Y - sy * h);
  const TDoublePoint c4 = DoublePoint(c1.X, c1.Y - sy * h);
  const TDoublePoint corners[4] = {c1, c2, c3, c4};
  for (int32_t i = 1; i <= 4; ++i) {
    t->SetBasePoint(i, corners[i - 1]);
    t->SetPoint(i, corners[i - 1]);
  }
  return t;
}

void TText::SetDefaults()
{
  TFigure::SetDefaults();
  Font = TFont{};
  PointCount = 4;
  ShapeAngle = 0;
  CharSpacing = 0;
  AspectReset = 0;
  Outlined = 0;
  DropOutline();
}

void TText::GetTypeName(QString& TypeName) { TypeName = QStringLiteral("Text"); }

// ---------------------------------------------------------------------------
// The box
// ---------------------------------------------------------------------------

void TText::LayOutCorners(double Width, double Height, double AAngle)
{
  const TDoublePoint c1 = GetPoint(1);
  const double dx = HorzZero == vzRight ? -Width : Width;
  const double dy = VertZero == vzTop ? Height : -Height;
  TDoublePoint c2 = c1, c3 = c1, c4 = c1;
  c2.X += dx;
  c3.X += dx;
  c3.Y += dy;
  c4.Y += dy;
  if (AAngle != 0) {
    c2 = RotatePoint(c1, c2, AAngle);
    c3 = RotatePoint(c1, c3, AAngle);
    c4 = RotatePoint(c1, c4, AAngle);
  }
  SetPoint(2, c2);
  SetPoint(3, c3);
  SetPoint(4, c4);
}

void TText::UpdateBox(TVRDrawEngine* Engine)
{
  if (!Drawing)
    return;
  TVRDrawEngine* engine = Engine ? Engine : DrawingEngine();
  if (TextWidth == 0 || TextBoxHeight == 0) {
    TextBoxHeight = TextHeight;
    TextWidth = static_cast<double>(Text.size()) * TextHeight * kUnmeasuredCharWidth;
  } else if (engine && engine->OnWorldToDeviceLen) {
    // Pixels to world units by the pixel length of 100 world units.
    const double perUnit = engine->DeviceLength(100) / 100;
    if (perUnit != 0 && std::isfinite(perUnit)) {
      TextWidth /= perUnit;
      TextBoxHeight /= perUnit;
    }
  }
  LayOutCorners(TextWidth, TextBoxHeight, ShapeAngle);
  for (int32_t i = 1; i <= 4; ++i)
    SetBasePoint(i, GetPoint(i));
  SetRotationCenter(DoublePoint(-1000, -1000));
}

void TText::Remeasure()
{
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine)
    return;
  engine->MeasureText(TextWidth, TextBoxHeight, Text, Font, TextHeight, CharWidth, CharSpacing);
  LayOutCorners(TextWidth, TextBoxHeight, ShapeAngle);
  for (int32_t i = 1; i <= 4; ++i)
    SetBasePoint(i, GetPoint(i));
}

void TText::UpdateAngle() { ShapeAngle = DirectionAngle(GetPoint(1), GetPoint(2)); }

void TText::FitToBox()
{
  TVRDrawEngine* engine = DrawingEngine();
  if (!engine || !engine->GetCanvas())
    return;
  TCanvas* canvas = engine->GetCanvas();
  const TVRDrawEngine::TSavedTextFont saved{canvas->GetFont(), canvas->GetTextCharacterExtra(),
                                            canvas->GetBkTransparent()};
  // The height is taken from corner 1 to corner 4, the side across the
  // baseline; the diagonal (corner 3) would make the text grow at every drag.
  engine->FitTextToBox(GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), Text, Font, CharSpacing, CharWidth,
                       TextHeight);
  engine->RestoreTextFont(saved);
}

void TText::TextChanged()
{
  Modified = 1;
  // The glyph region and the captured outline show the old text.
  TFigure::FreeRegion();
  DropOutline();
}

void TText::DropOutline()
{
  OutlinePoints.clear();
  OutlineKinds.clear();
  OutlineCount = 0;
}

// ---------------------------------------------------------------------------
// Text operations
// ---------------------------------------------------------------------------

void TText::ReplaceText(const QString& Search, const QString& Replacement)
{
  if (ReplaceFirstIgnoringCase(Text, Search, Replacement))
    TextChanged();
}

bool TText::EditDialog()
{
  QString value = Text;
  if (!TUi::Current().InputQuery(kCaption, QStringLiteral("Yeni Açıklama Girin"), value, false))
    return false;
  if (!AcceptTypedText(value, kCaption))
    return false;
  Text = value;
  TextChanged();
  return true;
}

bool TText::ToolMouseUp(int32_t, double, double) { return true; }

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TText::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  fGrayed = Grayed;
  Font.Color = ResolvedPenColor();
  if (Outlined) {
    if (!Engine.Printing)
      CaptureOutline(Engine);
    TFigure::Draw(Engine, Grayed);
    return;
  }
  Engine.SetPenMode(Mode == 0 ? pmXor : pmCopy);
  // The canvas looks the text's laid-out glyphs up where it found them last.
  canvas_text::TPlaceScope place(Engine.GetCanvas(), fLaidOut);
  // Without a box refit or an aspect reset pending, drawing the text again
  // into a path places the very glyphs this drawing paints: the canvas notes
  // them as it paints, and the text is drawn once.
  std::optional<TTextGlyphs> glyphs = [&]() -> std::optional<TTextGlyphs> {
    if (Mode == 1 && !Modified && !AspectReset && painted_outlines::MayOweRegion(*this)) {
      TTextPaintCapture capture(Engine.GetCanvas());
      BuildOutlinePath(Engine);
      return capture.Take();
    }
    BuildOutlinePath(Engine);
    return std::nullopt;
  }();
  if (!Region && Mode == 1) {
    // The region is the glyph shapes. Drawn by the view's figure walk it is
    // owed as their path, and made when something asks for it; the canvas
    // hands the glyphs over as its shared outline and their transform, so
    // the path is only made then.
    if (painted_outlines::MayOweRegion(*this)) {
      if (!glyphs) {
        bool lost = false;
        {
          TTextPathCapture capture(Engine.GetCanvas());
          PreparePath(Engine);
          glyphs = capture.Take();
          lost = capture.Lost();
        }
        if (lost)
          PreparePath(Engine);
      }
      if (glyphs)
        painted_outlines::KeepGlyphs(*this, Engine, std::move(*glyphs));
      else
        painted_outlines::KeepPath(*this, Engine);
      if (TCanvas* canvas = Engine.GetCanvas())
        canvas->AbortPath();
    } else {
      PreparePath(Engine);
      Region = Engine.PathToRegion();
      painted_outlines::NoteRegionMade(*this);
    }
  }
}

TText::TMeasure::TSize TText::MeasureKey(const TVRDrawEngine& Engine, double ACharWidth, double DeviceAngle) const
{
  TMeasure::TSize key;
  key.Canvas = Engine.GetCanvas();
  key.Pixels = engine_text::Pixels(Engine, DeviceAngle, TextHeight, ACharWidth, CharSpacing);
  return key;
}

bool TText::TMeasure::TSize::SameKey(const TSize& Now) const
{
  return Canvas && Canvas == Now.Canvas && Pixels == Now.Pixels;
}

bool TText::SameMeasuredText(const TMeasure& Kept) const
{
  // Compared where they are: a view's texts are asked at every paint, and
  // copying the text and font of each (two shared strings counted up and
  // down) cost more than the comparison. Strings are mostly the very ones
  // the last drawing kept.
  const TFont& f = Kept.Font;
  return Font.Height == f.Height && Font.Width == f.Width && Font.Escapement == f.Escapement &&
         Font.Style == f.Style && Font.Charset == f.Charset && SameText(Font.Name, f.Name) && SameText(Text, Kept.Text);
}

namespace {
/// The place of the size kept under Key's canvas, device lengths and angle
/// (the latest first), N when none is.
template <class TSize, int N>
int FindKept(const TSize (&Sizes)[N], const TSize& Key)
{
  int at = 0;
  while (at < N && !Sizes[at].SameKey(Key))
    ++at;
  return at;
}
}  // namespace

void TText::KeepMeasure(const TMeasure::TSize& Size)
{
  if (!fMeasure)
    fMeasure = std::make_unique<TMeasure>();
  TMeasure& m = *fMeasure;
  // The sizes of another text or font are dropped; one of the same key is
  // replaced, else the oldest goes. The latest comes first.
  if (!SameMeasuredText(m)) {
    m.Text = Text;
    m.Font = Font;
    m.Font.Color = 0;
    std::fill(std::begin(m.Sizes), std::end(m.Sizes), TMeasure::TSize{});
  } else {
    const int at = std::min(FindKept(m.Sizes, Size), TMeasure::Kept - 1);
    std::rotate(m.Sizes, m.Sizes + at, m.Sizes + at + 1);
  }
  m.Sizes[0] = Size;
}

bool TText::SkipDrawing(TVRDrawEngine& Engine, bool Grayed, std::function<void()>* BeforeMeasuring)
{
  // Only a plain text whose drawing would store nothing but its measured
  // size (its box stays as it is, so the text stays out of the view).
  if (Outlined || Mode != 1 || Modified || AspectReset || Engine.Printing)
    return false;
  // A size kept under the same canvas and whole-pixel font (the last
  // drawing's, or one before it: a zoom back, or a zoom that rounds the
  // font as it was) becomes the latest.
  TMeasure::TSize now = MeasureKey(Engine, CharWidth, DeviceAngle(Engine, ShapeAngle));
  if (fMeasure && SameMeasuredText(*fMeasure)) {
    TMeasure& kept = *fMeasure;
    const int at = FindKept(kept.Sizes, now);
    if (at != TMeasure::Kept) {
      std::rotate(kept.Sizes, kept.Sizes + at, kept.Sizes + at + 1);
      fGrayed = Grayed;
      Font.Color = ResolvedPenColor();
      TextWidth = kept.Sizes[0].Width;
      TextBoxHeight = kept.Sizes[0].Height;
      return true;
    }
  }
  // Its size is not known under these inputs (after a zoom every text's
  // may differ): measured as its drawing measures, by the same font rules
  // (engine_text::Pixels), with the canvas left as the drawing leaves
  // it but no glyphs painted; the glyph region is owed as for a text whose
  // size was known.
  if (!canvas_text::MeasuresAlone(Engine.GetCanvas()))
    return false;
  if (BeforeMeasuring && *BeforeMeasuring)
    std::exchange(*BeforeMeasuring, nullptr)();
  fGrayed = Grayed;
  Font.Color = ResolvedPenColor();
  Engine.SetPenMode(pmCopy);
  engine_text::Measure(Engine, Text, Font, now.Pixels, now.Height, now.Width);
  KeepMeasure(now);
  TextWidth = now.Width;
  TextBoxHeight = now.Height;
  return true;
}

void TText::LayOutAhead(TVRDrawEngine& Engine) const
{
  // As BuildOutlinePath draws it (the font's colour plays no part).
  if (Mode != 1 || (Outlined && Engine.Printing))
    return;
  const double charWidth = AspectReset ? 0.0 : CharWidth;
  const engine_text::TPixels pixels =
      engine_text::Pixels(Engine, DeviceAngle(Engine, ShapeAngle), TextHeight, charWidth, CharSpacing);
  engine_text::LayOut(Engine, Text, Font, pixels);
}

void TText::BuildOutlinePath(TVRDrawEngine& Engine)
{
  if (Mode == 0) {
    TDoublePointArr corners{GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4)};
    TRegionHandle none = TRegionHandle::None();
    Engine.DrawStyledPolygon(corners, kTraceGreen, 1, psDash, clBlack, bsSolid, none, nullptr);
    return;
  }
  if (Outlined && Engine.Printing && OutlineCount > 0) {
    Engine.PolyDraw(OutlinePoints, OutlineKinds, 1, psSolid, clBlack);
    return;
  }
  TFont font = Font;
  if (fGrayed)
    font.Color = clSilver;
  const double angle = DeviceAngle(Engine, ShapeAngle);
  int32_t height = 0, width = 0;
  const double charWidth = AspectReset ? 0.0 : CharWidth;
  Engine.DrawTextAt(GetPoint(1), GetPoint(4), GetPoint(3), angle, Text, font, TextHeight, charWidth, CharSpacing,
                    height, width);
  if (!Engine.Printing) {
    TMeasure::TSize size = MeasureKey(Engine, charWidth, angle);
    size.Height = height;
    size.Width = width;
    KeepMeasure(size);
  }
  AspectReset = 0;
  TextWidth = width;
  TextBoxHeight = height;
  if (Mode == 1 && Modified) {
    UpdateBox(&Engine);
    // A text too small to draw keeps trying at each drawing.
    if (width != 0 && height != 0)
      Modified = 0;
  }
}

void TText::CaptureOutline(TVRDrawEngine& Engine)
{
  TCanvas* canvas = Engine.GetCanvas();
  if (!canvas)
    return;
  PreparePath(Engine);
  const QPainterPath& path = canvas->GetPath();
  DropOutline();
  const int n = path.elementCount();
  OutlinePoints.reserve(static_cast<size_t>(n));
  OutlineKinds.reserve(static_cast<size_t>(n));
  size_t figureStart = 0;
  // The last point of a figure that ends where it began closes it.
  auto closeFigure = [&]() {
    if (OutlineKinds.size() > figureStart + 1) {
      const TDoublePoint& a = OutlinePoints[figureStart];
      const TDoublePoint& b = OutlinePoints.back();
      if (a.X == b.X && a.Y == b.Y)
        OutlineKinds.back() |= kPathClose;
    }
  };
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    uint8_t kind = kPathLineTo;
    switch (e.type) {
    case QPainterPath::MoveToElement:
      closeFigure();
      figureStart = OutlinePoints.size();
      kind = kPathMoveTo;
      break;
    case QPainterPath::LineToElement: kind = kPathLineTo; break;
    case QPainterPath::CurveToElement:
    case QPainterPath::CurveToDataElement: kind = kPathBezierTo; break;
    }
    double x = e.x, y = e.y, z = 0;
    Engine.DeviceToWorld(x, y, z);
    OutlinePoints.push_back(DoublePoint(x, y));
    OutlineKinds.push_back(kind);
  }
  closeFigure();
  OutlineCount = static_cast<int32_t>(OutlinePoints.size());
}

// ---------------------------------------------------------------------------
// Grips, hit test, bounds
// ---------------------------------------------------------------------------

void TText::BuildEditHandles(std::vector<TModPoint*>& List)
{
  if (!Drawing)
    return;
  const size_t first = List.size();
  BuildShapeEditHandles(*this, List);
  for (size_t i = first; i < List.size(); ++i) {
    TModPoint* g = List[i];
    if (g && g->Index == kSpacingGripIndex) {
      g->Color = kSpacingGripColor;
      g->Shape = kSpacingGripShape;
      return;
    }
  }
  // Only the corner grips were made (KeepRatio): the spacing grip is added.
  const TDoublePoint m = MidPoint(GetPoint(2), GetPoint(3));
  List.push_back(Drawing->AddModPoint(this, gkBox, false, false, 0, 0, kSpacingGripIndex, m.X, m.Y, GripSize,
                                      kSpacingGripColor, kSpacingGripShape));
}

void TText::CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                             TFigure* Trace)
{
  if (!Grip)
    return;
  const double before = PointDistance(GetPoint(1), GetPoint(2), true);
  TFigure::CommitHandleDrag(ADrawing, Grip, Shift, X, Y, Trace);
  if (Grip->Index == kSpacingGripIndex) {
    const qsizetype n = Text.size();
    if (n <= 1)
      CharSpacing = 0;
    else
      CharSpacing += (PointDistance(GetPoint(1), GetPoint(2), true) - before) / static_cast<double>(n - 1);
  } else {
    FitToBox();
  }
  TextChanged();
}

bool TText::HitTest(double X, double Y)
{
  if (TFigure::HitTest(X, Y))
    return true;
  return PointInRegionBox(X, Y);
}

void TText::GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY)
{
  TDoublePoint p = GetPoint(1);
  MaxX = MinX = p.X;
  MaxY = MinY = p.Y;
  for (int32_t i = 2; i <= 4; ++i) {
    p = GetPoint(i);
    MaxX = std::max(MaxX, p.X);
    MinX = std::min(MinX, p.X);
    MaxY = std::max(MaxY, p.Y);
    MinY = std::min(MinY, p.Y);
  }
}

// ---------------------------------------------------------------------------
// Copies and transforms
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TText::Clone()
{
  const TDoublePoint b1 = GetBasePoint(1);
  auto copy = std::make_unique<TText>(Text, b1.X, b1.Y, TextHeight, CharWidth, Font.Name, Font.Charset, Font.Color,
                                      Layer, Mode, Drawing);
  for (int32_t i = 1; i <= 4; ++i)
    copy->SetPoint(i, GetPoint(i));
  copy->ShapeAngle = ShapeAngle;
  copy->TextHeight = TextHeight;
  copy->CharSpacing = CharSpacing;
  copy->Font.Style = Font.Style;
  copy->SetRotationCenter(RotationCenter());
  copy->PenColor = PenColor;
  copy->Angle = Angle;
  // What the record keeps a copy keeps too: an outlined, filled text stays so.
  copy->Outlined = Outlined;
  copy->BrushColor = BrushColor;
  copy->BrushStyle = BrushStyle;
  return copy;
}

void TText::Move(double DX, double DY)
{
  TFigure::Move(DX, DY);
  DropOutline();
}

void TText::Rotate(const TDoublePoint& Centre, double AAngle)
{
  // The base rotation clears Modified for its own bookkeeping; a box that was
  // still to be rebuilt must stay marked so.
  const uint8_t wasModified = Modified;
  const bool noWidth = SamePoint(GetPoint(1), GetPoint(2));
  TFigure::Rotate(Centre, AAngle);
  if (noWidth)
    ShapeAngle += AAngle; // corners 1 and 2 coincide and give no direction
  else
    UpdateAngle();
  if (wasModified)
    Modified = 1;
  DropOutline();
}

void TText::Scale(const TDoublePoint& Origin, double SX, double SY)
{
  TFigure::Scale(Origin, SX, SY);
  if (Drawing) {
    if (SX == SY) {
      // A negative factor flips the box, never the height's sign.
      const double f = std::fabs(SX);
      TextHeight *= f;
      CharWidth *= f;
      CharSpacing *= f;
    } else {
      FitToBox();
    }
  }
  TextChanged();
}

// ---------------------------------------------------------------------------
// Properties and popup items
// ---------------------------------------------------------------------------

bool TText::SetPropertyValue(int32_t Id, const QString& AText, bool Flag, int32_t ByteValue, double Value)
{
  // The pen colour is a noted field: it is handed over as a value and written back.
  TColor pen = PenColor;
  const bool changed = SetTextProperty(Id, AText, Flag, ByteValue, Value, Text, Font, TextHeight, pen);
  PenColor = pen;
  if (changed)
    TextChanged();
  return true;
}

void TText::BuildContextMenu(QMenu* Menu, int32_t& NextTag)
{
  MenuTagBase = NextTag;
  if (Menu) {
    Menu->addAction(QStringLiteral("Aspect Ratio"))->setData(NextTag);
    Menu->addAction(QStringLiteral("Default Spacing"))->setData(NextTag + 1);
    QAction* outlined = Menu->addAction(QStringLiteral("Outlined"));
    outlined->setData(NextTag + 2);
    outlined->setCheckable(true);
    outlined->setChecked(Outlined != 0);
  }
  NextTag += 3;
}

void TText::RunContextMenuItem(int32_t Tag)
{
  switch (Tag - MenuTagBase) {
  case 0:
    CharWidth = 0;
    AspectReset = 1;
    break;
  case 1: CharSpacing = 0; break;
  case 2: Outlined = Outlined ? 0 : 1; break;
  default: return;
  }
  TextChanged();
}

// ---------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------

void TText::SaveToStream(TStream& Stream)
{
  TRecordItems items(Stream);
  SaveFigureBaseItems(*this, items, Stream);
  // A string item ends at its NUL: a text is stored up to its first one, so a
  // pasted control character never makes the whole drawing unsavable.
  const qsizetype nul = Text.indexOf(QChar(0));
  items.String(180, nul < 0 ? Text : Text.left(nul));
  const qsizetype faceNul = Font.Name.indexOf(QChar(0));
  items.String(181, faceNul < 0 ? Font.Name : Font.Name.left(faceNul));
  items.Integer(21, PenColor);
  items.Integer(22, BrushColor);
  items.Double(221, TextHeight);
  items.Double(222, CharSpacing);
  items.Double(223, CharWidth);
  items.Double(224, ShapeAngle);
  if (Font.Style & fsBold)
    items.Byte(90, 1);
  if (Font.Style & fsItalic)
    items.Byte(91, 1);
  if (Font.Style & fsStrikeOut)
    items.Byte(92, 1);
  if (Font.Style & fsUnderline)
    items.Byte(93, 1);
  if (Outlined)
    items.Byte(94, 1);
  items.Byte(95, static_cast<uint8_t>(BrushStyle & 0xFF));
  items.Flush();
}

void TText::LoadTags(TStream& Stream)
{
  Font.Style = 0;
  Outlined = 0;
  DropOutline();
  TFigure::LoadTags(Stream);
}

void TText::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  if (!Value) {
    TFigure::SetTag(Tag, Value, Size);
    return;
  }
  auto readInt = [Value]() {
    int32_t v = 0;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  auto readDouble = [Value]() {
    double v = 0;
    std::memcpy(&v, Value, sizeof v);
    return v;
  };
  const bool flag = *static_cast<const uint8_t*>(Value) == 1;
  switch (Tag) {
  case 180: Text = TagString(Value); break;
  case 181: Font.Name = TagString(Value); break;
  case 21: PenColor = readInt(); break;
  case 22: BrushColor = readInt(); break;
  case 221: TextHeight = readDouble(); break;
  case 222: CharSpacing = readDouble(); break;
  case 223: CharWidth = readDouble(); break;
  case 224: ShapeAngle = readDouble(); break;
  case 90: SetStyleBit(Font, fsBold, flag || (Font.Style & fsBold)); break;
  case 91: SetStyleBit(Font, fsItalic, flag || (Font.Style & fsItalic)); break;
  case 92: SetStyleBit(Font, fsStrikeOut, flag || (Font.Style & fsStrikeOut)); break;
  case 93: SetStyleBit(Font, fsUnderline, flag || (Font.Style & fsUnderline)); break;
  case 94: Outlined = flag ? 1 : 0; break;
  case 95: {
    BrushStyle = StyleFromByte(*static_cast<const uint8_t*>(Value));
    break;
  }
  case 20: TextHeight = readInt() / 10.0; break;
  case 220: {
    const double v = readDouble();
    CharWidth = v >= 0 ? v * TextHeight : -v;
    // Two finite values whose product is not.
    if (!std::isfinite(CharWidth))
      throw EStreamError(QStringLiteral("Şekil kaydı bozuk: yazının karakter genişliği sonsuz."));
    break;
  }
  default: TFigure::SetTag(Tag, Value, Size); break;
  }
}
