/*
 * Draws a box with two diagonals in place of an embedded object and carries the object's bytes
 * along unchanged. The bytes come in through SetTag, stay in ObjectData and go out through
 * SaveToStream or Clone; no method here looks inside them. Draw and DrawContentFrame each fill the
 * figure's Region when it has none, and HitTest falls back on that region after the rectangle's
 * own test.
 */
#include "cad/figures/TOLEObject.h"

#include <algorithm>

#include "cad/control/PaintedOutlines.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"

// ---------------------------------------------------------------------------
// Class and construction
// ---------------------------------------------------------------------------

const TFigureClass& TOLEObject::StaticClass()
{
  static const TClass cls;
  return cls;
}

std::unique_ptr<TFigure> TOLEObject::TClass::CreateFromTrace(TVRDrawing*, TLayer*, TFigure*) const { return nullptr; }

TOLEObject::TOLEObject(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing)
    : TRectangle(Class, ALayer, AMode, ADrawing)
{
}

TOLEObject::TOLEObject(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle,
                       TColor APenColor, uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode,
                       TVRDrawing* ADrawing)
    : TRectangle(StaticClass(), APenWidth, X1, Y1, X2, Y2, APenStyle, APenColor, ABrushStyle, ABrushColor, ALayer,
                 ADrawMode, ADrawing)
{
  TOLEObject::SetDefaults();
}

void TOLEObject::SetDefaults()
{
  TRectangle::SetDefaults();
  PointCount = 4;
}

void TOLEObject::GetTypeName(QString& Text) { Text = QStringLiteral("OLEObject"); }

bool TOLEObject::EditDialog() { return false; }

// ---------------------------------------------------------------------------
// Drawing and hit test
// ---------------------------------------------------------------------------

void DrawContentFrame(TFigure& Figure, TVRDrawEngine& Engine)
{
  // Points 1 to 4 are read as the corners, so the figure passed in must have them in that order.
  TDoublePointArr corners;
  for (int32_t i = 1; i <= 4; ++i)
    corners.push_back(Figure.GetPoint(i));
  TRegionHandle region;
  // None leaves the stored region in place, so the frame makes no second one when Draw has already
  // made it.
  if (Figure.Region)
    region = TRegionHandle::None();
  Engine.SetPenMode(pmCopy);
  Engine.DrawStyledPolygon(corners, clRed, 1, psDash, clWhite, bsClear, region, nullptr);
  if (const TRegion* made = region.Get()) {
    Figure.Region = *made;
    painted_outlines::NoteRegionMade(Figure);
  }
}

void TOLEObject::Draw(TVRDrawEngine& Engine, bool Grayed)
{
  // A mode 0 figure leaves before the placeholder is drawn and before a region is asked for here.
  if (Mode == 0) {
    TFigure::Draw(Engine, Grayed);
    return;
  }
  Engine.SetPenMode(pmCopy);
  TDoublePointArr corners;
  for (int32_t i = 1; i <= 4; ++i)
    corners.push_back(GetPoint(i));
  TRegionHandle region;
  if (Region)
    region = TRegionHandle::None();
  // The placeholder: the box in grey with its two diagonals, so that the
  // place of the object stays visible and can be picked.
  const TColor mark = Grayed ? clSilver : clGray;
  Engine.DrawStyledPolygon(corners, mark, 1, psSolid, clWhite, bsClear, region, nullptr);
  if (const TRegion* made = region.Get()) {
    Region = *made;
    painted_outlines::NoteRegionMade(*this);
  }
  // The array counts from 0, so corners[0] is point 1; the diagonals join points 1 to 3 and 2 to
  // 4.
  const TDoublePoint c1 = corners[0], c2 = corners[1], c3 = corners[2], c4 = corners[3];
  Engine.DrawLineWithEndsXY(mark, 1, c1.X, c1.Y, c3.X, c3.Y, psSolid, rsNone, 0, 0, false);
  Engine.DrawLineWithEndsXY(mark, 1, c2.X, c2.Y, c4.X, c4.Y, psSolid, rsNone, 0, 0, false);
}

void TOLEObject::DrawExtras(TVRDrawEngine& Engine)
{
  TRectangle::DrawExtras(Engine);
  if (Mode != 0)
    DrawContentFrame(*this, Engine);
}

bool TOLEObject::HitTest(double X, double Y)
{
  if (TRectangle::HitTest(X, Y))
    return true;
  return PointInOwnRegion(X, Y);
}

// ---------------------------------------------------------------------------
// Copies and record
// ---------------------------------------------------------------------------

std::unique_ptr<TFigure> TOLEObject::Clone()
{
  // The constructor takes only corners 1 and 3 and applies the defaults, so CopyGeometryTo has to
  // follow it. ObjectData is no constructor argument and is assigned separately; QByteArray shares
  // the bytes until one side changes them.
  const TDoublePoint b1 = GetBasePoint(1), b3 = GetBasePoint(3);
  auto copy = std::make_unique<TOLEObject>(PenWidth, b1.X, b1.Y, b3.X, b3.Y, PenStyle, PenColor,
                                           static_cast<uint8_t>(BrushStyle), BrushColor, Layer, Mode, Drawing);
  CopyGeometryTo(*copy);
  copy->ObjectData = ObjectData;
  return copy;
}

void TOLEObject::SaveToStream(TStream& Stream)
{
  TRectangle::SaveToStream(Stream);
  if (!ObjectData.isEmpty())
    WriteTaggedBlob(150, Stream, ObjectData);
}

void TOLEObject::SetTag(uint8_t Tag, const void* Value, int32_t Size)
{
  // The rectangle's items are read too, so that a file round-trips.
  if (Tag != 150) {
    TRectangle::SetTag(Tag, Value, Size);
    return;
  }
  // QByteArray copies Size bytes, zero bytes included, so Value need not outlive the call. The
  // Size > 0 test matters: with a negative size QByteArray would measure the data up to its first
  // zero byte. Null or empty input clears ObjectData.
  ObjectData = Value && Size > 0 ? QByteArray(static_cast<const char*>(Value), Size) : QByteArray();
}
