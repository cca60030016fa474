// The typed command line of the component: a command word and numeric
// parameters that add figures on the current layer or edit the selection.
// Lengths are typed in centimetres or millimetres, page or real-world
// lengths; angles in degrees or radians. A leading ">" or "<" makes a
// parameter (and every later one of the line) relative to the last point.

#include <cmath>
#include <numbers>

#include "cad/control/TVectrune.h"
#include "cad/foundation/VRStrings.h"
#include "platform/FormatSettings.h"
#include "platform/Ui.h"

namespace {

void CommandMessage(const QString& Text) { TUi::Current().MessageBox(Text, QString(), ubOK, icNone); }

const QString WrongCount = QStringLiteral("Wrong Parameter count for the command");
const QString InvalidParameter = QStringLiteral("Invalid parameter");

/// Keywords and their aliases, by the action they take.
enum TLineCommand : uint8_t {
  lcUnknown, lcLine, lcRectangle, lcPolyline, lcPolygon, lcCircle, lcEllipse, lcArc, lcRotate, lcMove,
  lcSelectAll, lcMillimetres, lcCentimetres, lcDegrees, lcRadians, lcPageScale, lcRealScale
};

TLineCommand CommandOfWord(const QString& Word)
{
  // The words must be stored in upper case, because the typed word is raised to upper case before
  // the comparison; "rect", "Rect" and "RECTANGLE" all give lcRectangle. A new alias needs only
  // another row.
  static const std::pair<const char*, TLineCommand> words[] = {
      {"LINE", lcLine},           {"RECTANGLE", lcRectangle}, {"RECT", lcRectangle},     {"POLYLINE", lcPolyline},
      {"POLYGON", lcPolygon},     {"CIRCLE", lcCircle},       {"CIRC", lcCircle},        {"ELLIPSE", lcEllipse},
      {"ELP", lcEllipse},         {"ARC", lcArc},             {"ROTATE", lcRotate},      {"ROT", lcRotate},
      {"MOVE", lcMove},           {"SELECTALL", lcSelectAll}, {"SALL", lcSelectAll},     {"SETMM", lcMillimetres},
      {"MM", lcMillimetres},      {"SETCM", lcCentimetres},   {"CM", lcCentimetres},     {"SETDEG", lcDegrees},
      {"DEG", lcDegrees},         {"SETRAD", lcRadians},      {"RAD", lcRadians},        {"PAGESCALE", lcPageScale},
      {"PSC", lcPageScale},       {"REALSCALE", lcRealScale}, {"RSC", lcRealScale},
  };
  const QString upper = Word.toUpper();
  for (const auto& [word, command] : words)
    if (upper == QLatin1String(word))
      return command;
  return lcUnknown;
}

/// An angle parameter read again from its own text; false (and 0) when it is not a number.
bool ReadAngleText(const QString& Text, double& Value)
{
  if (TryStrToFloat(Text, Value))
    return true;
  // Gives the caller a defined angle of 0 even if it goes on after the failure, as the arc command
  // does.
  Value = 0;
  return false;
}

}  // namespace

double TVectrune::LengthToDrawing(double Value) const
{
  // The steps are independent, so either may apply alone. With both on and a map scale of 100, a
  // typed 250 becomes 2.5 and then 25 drawing millimetres.
  if (CmdRealScale)
    Value /= static_cast<double>(MapScale());
  if (CmdCentimetres)
    Value *= 10;
  return Value;
}

double TVectrune::AngleToRadians(double Value) const
{
  // A typed 90 becomes about 1.5708 under CmdDegrees; otherwise the number is taken as radians
  // already.
  return CmdDegrees ? Value * std::numbers::pi / 180 : Value;
}

void TVectrune::ExecuteCommandLine(const QString& Text)
{
  TStringArray parts;
  // A negative result leaves before parts.front() is read, and also skips the repaint at the end.
  if (SplitCommandLine(Text, parts) < 0)
    return;
  const QString word = parts.front();
  // Two separators in a row (", ") leave an empty parameter: it is skipped.
  std::vector<QString> texts;
  // Starts at 1 because the first part is the command word. Empty parts must go before the numbers
  // are paired, since the position in texts decides whether a number is an X or a Y.
  for (size_t i = 1; i < parts.size(); ++i)
    if (!parts[i].isEmpty())
      texts.push_back(parts[i]);

  // Must be taken before the loop, which overwrites CmdLastPoint. A LINE with two numbers starts
  // here: after a line ending at 10, 0, the numbers 10, 5 draw from (10, 0) to (10, 5).
  const TDoublePoint previous = CmdLastPoint;
  // Declared outside the loop so that a mark carries over to later parameters. Another mark can
  // change the direction, but nothing returns to Absolute within the same line.
  enum { Absolute, Forward, Backward } mark = Absolute;
  std::vector<double> p;
  for (size_t i = 0; i < texts.size(); ++i) {
    QString& t = texts[i];
    if (t.startsWith(QLatin1Char('>'))) {
      mark = Forward;
      t.remove(0, 1);
    } else if (t.startsWith(QLatin1Char('<'))) {
      mark = Backward;
      t.remove(0, 1);
    }
    double value = 0;
    // Text that is not a number counts as 0: an absolute coordinate becomes 0, a relative one
    // stays where it was.
    if (!TryStrToFloat(t, value))
      value = 0;
    // Even positions are X, odd ones Y. CmdLastPoint moves with each parameter, so a relative pair
    // builds on the pair before it: 10, 10, >5, 0 gives 10, 10, 15, 10.
    double& coordinate = i % 2 == 0 ? CmdLastPoint.X : CmdLastPoint.Y;
    if (mark == Forward)
      coordinate += value;
    else if (mark == Backward)
      coordinate -= value;
    else
      coordinate = value;
    p.push_back(coordinate);
  }

  const size_t n = p.size();
  const int32_t layer = ActiveLayer();
  // Converts only when a figure or a move needs the value. CmdLastPoint and p stay in typed units,
  // which is why the two-number line has to convert previous as well.
  auto len = [this, &p](size_t Index) { return LengthToDrawing(p[Index]); };
  auto wrongCount = [] { CommandMessage(WrongCount); };

  switch (CommandOfWord(word)) {
  case lcLine:
    if (n == 4)
      AddLine(layer, DefaultPenWidth, len(0), len(1), len(2), len(3), DefaultPenStyle, DefaultPenColor,
              DefaultRowStyle, true);
    else if (n == 2)
      AddLine(layer, DefaultPenWidth, LengthToDrawing(previous.X), LengthToDrawing(previous.Y), len(0), len(1),
              DefaultPenStyle, DefaultPenColor, DefaultRowStyle, true);
    else
      wrongCount();
    break;
  case lcRectangle:
    if (n == 4)
      AddRectangle(layer, DefaultPenWidth, len(0), len(1), len(2), len(3), DefaultPenStyle, DefaultPenColor,
                   DefaultBrushStyle, DefaultBrushColor, true);
    else
      wrongCount();
    break;
  case lcPolyline:
  case lcPolygon: {
    // Points need complete X, Y pairs. Both words share this code and differ only in the flag that
    // AddPolyline receives for lcPolygon.
    if (n < 2 || n % 2 != 0) {
      wrongCount();
      break;
    }
    TDoublePointArr points;
    for (size_t i = 0; i + 1 < n; i += 2)
      points.push_back(DoublePoint(len(i), len(i + 1)));
    AddPolyline(layer, points, DefaultPenWidth, DefaultPenStyle, DefaultPenColor, DefaultRowStyle, DefaultBrushStyle,
                DefaultBrushColor, CommandOfWord(word) == lcPolygon, true);
    break;
  }
  case lcCircle:
    if (n == 3)
      AddCircle(layer, DefaultPenWidth, len(0), len(1), len(2), DefaultPenStyle, DefaultPenColor, DefaultBrushStyle,
                DefaultBrushColor, true);
    else
      wrongCount();
    break;
  case lcEllipse:
    if (n == 4)
      AddEllipse(layer, DefaultPenWidth, len(0), len(1), len(2), len(3), 0, DefaultPenStyle, DefaultPenColor,
                 DefaultBrushStyle, DefaultBrushColor, true);
    else
      wrongCount();
    break;
  case lcArc: {
    if (n != 4 && n != 5) {
      wrongCount();
      break;
    }
    // The angles are taken as typed, not as relative coordinates.
    double angles[2] = {0, 0};
    // Parameter 3 fills angles[0] and parameter 4 fills angles[1]. One that cannot be read shows a
    // message and counts as 0, and the arc is still added.
    for (size_t i = 3; i < n; ++i)
      if (!ReadAngleText(texts[i], angles[i - 3]))
        CommandMessage(InvalidParameter);
    // A single angle is the end of an arc that starts at 0. In degrees, a fourth number of 90 with
    // no fifth gives an arc from 0 to about 1.5708 radians.
    const double start = n == 4 ? 0 : angles[0];
    const double end = n == 4 ? angles[0] : angles[1];
    AddArc(layer, DefaultPenWidth, len(0), len(1), len(2), AngleToRadians(start), AngleToRadians(end),
           DefaultPenStyle, DefaultPenColor, DefaultBrushStyle, DefaultBrushColor, asOpen, true);
    break;
  }
  case lcRotate: {
    if (n != 1) {
      wrongCount();
      break;
    }
    double angle = 0;
    if (ReadAngleText(texts[0], angle)) {
      // Rounded in the typed unit, before the conversion to radians: 44.6 degrees turns the
      // selection by 45.
      angle = static_cast<double>(Round(angle));
    } else {
      CommandMessage(InvalidParameter);
      angle = p[0];
    }
    TDoubleRect bounds;
    GetSelectionBounds(bounds);
    // The pivot is the middle of the selection's bounds, so the selection turns about its own
    // centre and not about the last point.
    RotateSelection(DoublePoint((bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2),
                    AngleToRadians(angle));
    break;
  }
  case lcMove:
    if (n == 2)
      MoveSelection(len(0), len(1));
    else
      wrongCount();
    break;
  case lcSelectAll:
    if (n == 0)
      SelectLayerFigures(layer);
    else
      wrongCount();
    break;
  // The unit and scale flags belong to the component, not to the line, so they hold for the
  // command lines that follow.
  case lcMillimetres: CmdCentimetres = false; break;
  case lcCentimetres: CmdCentimetres = true; break;
  case lcDegrees: CmdDegrees = true; break;
  case lcRadians: CmdDegrees = false; break;
  case lcPageScale: CmdRealScale = false; break;
  case lcRealScale:
    // Without a number only the flag changes, and the current map scale stays in use.
    if (n == 0) {
      CmdRealScale = true;
    } else if (n == 1) {
      // A scale that is not a whole number is refused and changes nothing.
      int32_t scale = 0;
      if (!TryStrToInt(texts[0], scale)) {
        CommandMessage(InvalidParameter);
        break;
      }
      CmdRealScale = true;
      SetMapScale(scale);
    } else {
      wrongCount();
    }
    break;
  case lcUnknown: CommandMessage(QStringLiteral("Unknown Command")); break;
  }
  // Reached after wrong counts and unknown words too, since those cases only show a message and
  // leave the switch.
  RepaintSurface();
}
