#include "platform/Font.h"

#include <QFontDatabase>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace {

struct FaceSubstitute {
  const char* Name;
  const char* Face;
};

// Metric-compatible faces first: text laid out for the Windows face keeps
// its width. Tahoma and Verdana have no metric twin; DejaVu Sans is the
// nearest wide humanist face and holds Turkish and Greek letters.
constexpr std::array<FaceSubstitute, 10> kSubstitutes{{
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Symbol", "DejaVu Sans"},
}};

// Greek letters on the Latin keys of the Symbol face, 'A'..'Z' then 'a'..'z'.
constexpr char16_t kSymbolUpper[26] = {
    u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393', u'\u0397', u'\u0399',
    u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F', u'\u03A0', u'\u0398', u'\u03A1',
    u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9', u'\u039E', u'\u03A8', u'\u0396'};
constexpr char16_t kSymbolLower[26] = {
    u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3', u'\u03B7', u'\u03B9',
    u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF', u'\u03C0', u'\u03B8', u'\u03C1',
    u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9', u'\u03BE', u'\u03C8', u'\u03B6'};

}  // namespace

QString ResolveFontFace(const QString& FaceName)
{
  for (const FaceSubstitute& s : kSubstitutes)
    if (FaceName.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(s.Face);
  return FaceName;
}

void InstallFontSubstitutions()
{
  static std::once_flag once;
  std::call_once(once, [] {
    for (const FaceSubstitute& s : kSubstitutes) {
      const QString name = QString::fromLatin1(s.Name);
      // DejaVu Sans after the first choice: it covers Turkish and Greek when
      // the first choice is missing on a machine.
      QStringList faces{QString::fromLatin1(s.Face)};
      if (faces.front() != QLatin1String("DejaVu Sans")) faces << QStringLiteral("DejaVu Sans");
      QFont::insertSubstitutions(name, faces);
    }
  });
}

bool IsSymbolFont(const QString& FaceName)
{
  return FaceName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

QString SymbolToUnicode(const QString& Text)
{
  QString out = Text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
      c = QChar(kSymbolUpper[u - u'A']);
    else if (u >= u'a' && u <= u'z')
      c = QChar(kSymbolLower[u - u'a']);
  }
  return out;
}

QString TextForFace(const QString& FaceName, const QString& Text)
{
  return IsSymbolFont(FaceName) ? SymbolToUnicode(Text) : Text;
}

int32_t PointSizeToHeight(double Points, int32_t PixelsPerInch)
{
  if (!(Points > 0) || PixelsPerInch <= 0) return 0;
  const double px = std::min(Points * PixelsPerInch / 72.0, 100000.0);
  return -static_cast<int32_t>(std::lround(px));
}

QFont FontToQFont(const TFont& F, int32_t CharExtra)
{
  InstallFontSubstitutions();
  QFont font(ResolveFontFace(F.Name));
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  font.setBold((F.Style & fsBold) != 0);
  font.setItalic((F.Style & fsItalic) != 0);
  font.setUnderline((F.Style & fsUnderline) != 0);
  font.setStrikeOut((F.Style & fsStrikeOut) != 0);
  // INT32_MIN has no absolute value: the limit is taken first.
  int px = F.Height == 0 ? 13 : std::clamp(F.Height, -kMaxFontPixels, kMaxFontPixels);
  px = std::abs(px);
  px = std::clamp(px, 1, kMaxFontPixels);
  font.setPixelSize(px);
  if (F.Height >= 0) {
    // A cell height: the face's ascent plus descent must come out at px.
    const QFontMetrics fm(font);
    const int cell = fm.ascent() + fm.descent();
    if (cell > 0 && cell != px)
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(px) * px / cell))));
  }
  if (F.Width > 0) {
    const QFontMetrics fm(font);
    const int natural = fm.averageCharWidth();
    if (natural > 0)
      font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * F.Width / natural)), 1, 4000));
  }
  if (CharExtra != 0)
    font.setLetterSpacing(QFont::AbsoluteSpacing, std::clamp(CharExtra, -kMaxFontPixels, kMaxFontPixels));
  return font;
}

TTextMetric FontTextMetric(const TFont& Font, int32_t CharExtra)
{
  return QFontTextMetric(FontToQFont(Font, CharExtra));
}

TTextMetric QFontTextMetric(const QFont& font)
{
  const QFontMetrics fm(font);
  TTextMetric m;
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = std::max(0, m.Height - font.pixelSize());
  m.ExternalLeading = std::max(0, fm.leading());
  m.AveCharWidth = fm.averageCharWidth();
  m.MaxCharWidth = fm.maxWidth();
  return m;
}

QTransform FontEscapementTransform(const TFont& Font, double X, double Y)
{
  QTransform t;
  t.translate(X, Y);
  if (Font.Escapement != 0)
    t.rotate(-(Font.Escapement / 10.0));  // Qt turns clockwise on the screen for positive angles
  return t;
}
