#pragma once
// Value types, dynamic arrays, enumerations, event types and the numeric
// conventions shared by the whole CAD library and the application.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------
// Numeric constants. The geometry helpers take pi as 3.141592 and derive the
// other angles from it; results at the edges depend on these exact values.
// ---------------------------------------------------------------------------
inline constexpr double VR_PI = 3.141592;
inline constexpr double VR_HALF_PI = 1.570796;
inline constexpr double VR_THREE_HALF_PI = 4.712388;
inline constexpr double VR_TWO_PI = 6.283184;
inline constexpr double VR_QUARTER_PI = 0.785398;
/// pi / 180 to full precision, for angles given in degrees or tenths of a degree.
inline constexpr double VR_DEGREE = 0.017453292519943295769;
/// `SamePoint`: strict, separately in X and in Y.
inline constexpr double VR_SAME_POINT_TOL = 0.02;
/// `NearlyEqual`: strict.
inline constexpr double VR_SAME_VALUE_TOL = 0.001;
/// `PointNearBezier`: inclusive, in X and in Y.
inline constexpr double VR_CURVE_HIT_TOL = 0.3;
/// `PointOnCircle`, `PointOnEllipse`: squared ratio strictly inside this band.
inline constexpr double VR_CIRCLE_BAND_LOW = 0.9;
inline constexpr double VR_CIRCLE_BAND_HIGH = 1.1;

// ---------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------

/// A point in drawing units; Z is the height, which plan operations ignore.
struct TDoublePoint {
  double X = 0;
  double Y = 0;
  double Z = 0;
  friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};

/// A rectangle in drawing units; normalised when Left <= Right and Top <= Bottom.
struct TDoubleRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  friend bool operator==(const TDoubleRect&, const TDoubleRect&) = default;
};

/// An integer device point.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

/// An integer device rectangle.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TSortItem {
  double Key = 0;
  int32_t Index = 0;
};

/// A language identifier (the rich-text control's language property).
using TLanguage = uint16_t;

// Dynamic arrays: zero-based, value semantics; a function that returns one
// replaces the caller's content.
using TDoublePointArr = std::vector<TDoublePoint>;
using TDoublePointGroup = std::vector<TDoublePointArr>;
using T3DPointArray = std::vector<TDoublePoint>;
using TPointArr = std::vector<TPoint>;
using TDoubleArray = std::vector<double>;
using TStringArray = std::vector<QString>;
/// Element [0] is the name, [1] the value.
using T2DStringArr = std::vector<std::array<QString, 2>>;
using TSortItemArr = std::vector<TSortItem>;

// ---------------------------------------------------------------------------
// Enumerations (ordinal 0 first; the ordinals are stored in records)
// ---------------------------------------------------------------------------
enum TPageLayout : uint8_t { plA0, plA1, plA2, plA3, plA4, plA5, plA6, plB4, plB5, plTabloid, plLetter, plCustom };
enum TPageOrient : uint8_t { poLandscape, poPortrait };
enum TRulerSystem : uint8_t { rsMetric, rsWhitworth };
enum TVertZero : uint8_t { vzBottom, vzTop };
enum THorzZero : uint8_t { vzLeft, vzRight };
enum TArcStyle : uint8_t { asOpen, asPie, asChord };
enum TGridType : uint8_t { grtLine, grtPoint, grtCross };
enum TRowStyle : uint8_t {
  rsNone,
  rsRightSolid,
  rsLeftSolid,
  rsBothSolid,
  rsRightLight,
  rsLeftLight,
  rsBothLight,
  rsLeftCircleRigthSolid,
  rsLeftSolidRightCircle,
  rsLeftCircleRigthLight,
  rsLeftLightRightCircle,
  rsRightCircle,
  rsLeftCircle
};
enum TDetailStyle : uint8_t { dsZoom, dsIsometry };
enum TInsertState : uint8_t { isInsert, isDontInsert, isDelete };
enum TGuideTraces : uint8_t { gtNone, gtNinty, gtThirty, gtFortyFive, gtSixty, gtCustom };

// ---------------------------------------------------------------------------
// Input state and event types (the sender first; coordinates in drawing units)
// ---------------------------------------------------------------------------

/// Keyboard and mouse state of an input event, as a set of flags.
enum TShiftFlag : uint16_t {
  ssShift = 1 << 0,
  ssAlt = 1 << 1,
  ssCtrl = 1 << 2,
  ssLeft = 1 << 3,
  ssRight = 1 << 4,
  ssMiddle = 1 << 5,
  ssDouble = 1 << 6
};
using TShiftState = uint16_t;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

/// The sender or source of an event: the object that raised it, compared by identity.
using TObject = void;

using TMouseTraceEvent = std::function<void(TObject* Sender, TShiftState Shift, double X, double Y)>;
using TMousePushEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, double X, double Y)>;
using TMousePullEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, double X, double Y)>;
using TDropDragEvent = std::function<void(TObject* Sender, TObject* Source, double X, double Y)>;
using TDragTraceEvent = std::function<void(TObject* Sender, TObject* Source, double X, double Y,
                                           TDragState State, bool& Accept)>;
using TDragEndEvent = std::function<void(TObject* Sender, TObject* Target, double X, double Y)>;
using TDragStartEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

// ---------------------------------------------------------------------------
// Rounding. Three rules, one helper each:
//   Round        halves to even (the runtime's default rounding);
//   RoundHalfAway halves away from zero: every drawing value made an integer;
//   Trunc        toward zero.
// ---------------------------------------------------------------------------

/// Halves to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
int64_t Round(double x);
/// x > 0 gives Trunc(x + 0.5), otherwise -Trunc(0.5 - x): 2.5 -> 3, -2.5 -> -3.
int32_t RoundHalfAway(double x);
/// Toward zero.
int64_t Trunc(double x);

// ---------------------------------------------------------------------------
// Comparison helpers
// ---------------------------------------------------------------------------

/// |dX| < 0.02 and |dY| < 0.02; Z is ignored.
bool SamePoint(const TDoublePoint& A, const TDoublePoint& B);
/// |a - b| < 0.001.
bool NearlyEqual(double a, double b);
/// 1 when x > 0, 0 when x = 0, -1 otherwise (NaN included).
int32_t SignOf(double x);
/// min(a, b) <= v <= max(a, b).
bool IsBetween(double v, double a, double b);
/// (a + b - 1) div b, truncating; meant for positive operands.
int32_t CeilDiv(int32_t a, int32_t b);
/// v snapped to the nearest multiple of step when closer than tolerance.
double SnapToMultiple(double v, double step, double tolerance);
/// X and Y truncated toward zero to 4 decimals; Z = 0.
TDoublePoint TruncPoint(const TDoublePoint& P);
