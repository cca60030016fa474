// Line patterns: shape, records and the drawing of one repeat.

#include "cad/figures/TPattern.h"

#include <cmath>

#include "cad/figures/TFigure.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRGeometry.h"
#include "platform/Cp1254.h"
#include "platform/Stream.h"

namespace {

// Smallest stored sizes, used to refuse counts that the rest of the record
// cannot hold before anything is allocated for them.
constexpr int64_t kMinStrokeBytes = 1 + 16;
constexpr int64_t kMinLegacyStrokeBytes = 1 + 8;
constexpr int64_t kMinObjectBytes = 1 + 4;
constexpr int64_t kPointBytes = 16;

[[noreturn]] void RecordError(const QString& Why)
{
  throw EStreamError(QStringLiteral("Çizgi deseni kaydı bozuk: %1").arg(Why));
}

/// A count read from the record, refused when the bytes left cannot hold
/// that many items of at least ItemBytes each.
uint32_t ReadCount(TStream& Stream, int64_t ItemBytes)
{
  const uint32_t count = Stream.ReadUInt32();
  const int64_t left = Stream.Size() - Stream.Position();
  if (static_cast<int64_t>(count) > left / ItemBytes)
    RecordError(QStringLiteral("sayı kaydın kalanına sığmıyor"));
  return count;
}

TDoublePoint ReadXY(TStream& Stream)
{
  TDoublePoint p;
  p.X = Stream.ReadDouble();
  p.Y = Stream.ReadDouble();
  return p;
}

void WriteXY(TStream& Stream, const TDoublePoint& P)
{
  Stream.WriteDouble(P.X);
  Stream.WriteDouble(P.Y);
}

/// A legacy point: X and Y as tenths in signed 32-bit integers.
TDoublePoint ReadLegacyXY(TStream& Stream)
{
  TDoublePoint p;
  p.X = Stream.ReadInt32() / 10.0;
  p.Y = Stream.ReadInt32() / 10.0;
  return p;
}

TDoublePoint Flat(const TDoublePoint& P) { return TDoublePoint{P.X, P.Y, 0.0}; }

/// Name bytes up to the NUL; a record without a NUL before its end is cut.
QString ReadNulString(TStream& Stream)
{
  QByteArray bytes;
  for (;;) {
    const uint8_t b = Stream.ReadByte();
    if (b == 0)
      break;
    bytes.append(static_cast<char>(b));
  }
  return Cp1254ToQString(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// Placing shape points
// ---------------------------------------------------------------------------

TDoublePoint PlacePatternPoint(const TDoublePoint& P, const TDoublePoint& A, const TDoublePoint& B, double Scale)
{
  // Only X, along the line, stretches with the repeat; the distance across
  // the line is kept. B gives nothing but the direction.
  const TDoublePoint stretched{A.X + P.X * Scale, A.Y + P.Y, 0.0};
  return Flat(RotatePoint(A, stretched, DirectionAngle(A, B)));
}

// ---------------------------------------------------------------------------
// TVectorSegment
// ---------------------------------------------------------------------------

std::unique_ptr<TVectorSegment> TVectorSegment::CreateLine(const TDoublePoint& AEndPoint)
{
  auto s = std::make_unique<TVectorSegment>();
  s->Kind = vskLine;
  s->EndPoint = Flat(AEndPoint);
  return s;
}

std::unique_ptr<TVectorSegment> TVectorSegment::CreateCurve(const TDoublePoint& AEndPoint,
                                                            const TDoublePoint& AControl1,
                                                            const TDoublePoint& AControl2)
{
  auto s = std::make_unique<TVectorSegment>();
  s->Kind = vskCurve;
  s->EndPoint = Flat(AEndPoint);
  s->Control1 = Flat(AControl1);
  s->Control2 = Flat(AControl2);
  return s;
}

std::unique_ptr<TVectorSegment> TVectorSegment::CreateFromStream(TStream& Stream)
{
  auto s = std::make_unique<TVectorSegment>();
  s->Kind = Stream.ReadByte();
  s->EndPoint = ReadXY(Stream);
  // The stored kind byte decides the layout: any value other than 0 carries
  // the two control points, as it is drawn as a curve.
  if (s->IsCurve()) {
    s->Control1 = ReadXY(Stream);
    s->Control2 = ReadXY(Stream);
  }
  return s;
}

std::unique_ptr<TVectorSegment> TVectorSegment::CreateFromLegacyStream(TStream& Stream)
{
  auto s = std::make_unique<TVectorSegment>();
  s->Kind = Stream.ReadByte();
  s->EndPoint = ReadLegacyXY(Stream);
  if (s->IsCurve()) {
    s->Control1 = ReadLegacyXY(Stream);
    s->Control2 = ReadLegacyXY(Stream);
  }
  return s;
}

std::unique_ptr<TVectorSegment> TVectorSegment::Clone() const { return std::make_unique<TVectorSegment>(*this); }

void TVectorSegment::SaveToStream(TStream& Stream) const
{
  Stream.WriteByte(Kind);
  WriteXY(Stream, EndPoint);
  if (IsCurve()) {
    WriteXY(Stream, Control1);
    WriteXY(Stream, Control2);
  }
}

// ---------------------------------------------------------------------------
// TVectorObject
// ---------------------------------------------------------------------------

namespace {

std::unique_ptr<TVectorObject> MakeObject(uint8_t Kind, TDoublePointArr Points)
{
  auto o = std::make_unique<TVectorObject>();
  o->Kind = Kind;
  for (TDoublePoint& p : Points)
    p.Z = 0.0;
  o->Points = std::move(Points);
  return o;
}

}  // namespace

std::unique_ptr<TVectorObject> TVectorObject::CreateLine(const TDoublePoint& P1, const TDoublePoint& P2)
{
  return MakeObject(vokLine, {P1, P2});
}

std::unique_ptr<TVectorObject> TVectorObject::CreateEllipse(const TDoublePoint& Centre, double RX, double RY)
{
  return MakeObject(vokEllipse, {Centre, TDoublePoint{RX, RY, 0.0}});
}

std::unique_ptr<TVectorObject> TVectorObject::CreateCircle(const TDoublePoint& Centre, double Radius)
{
  return MakeObject(vokCircle, {Centre, TDoublePoint{Radius, 0.0, 0.0}});
}

std::unique_ptr<TVectorObject> TVectorObject::CreatePolyline(const TDoublePointArr& APoints)
{
  return MakeObject(vokPolyline, APoints);
}

std::unique_ptr<TVectorObject> TVectorObject::CreatePolygon(const TDoublePointArr& APoints)
{
  return MakeObject(vokPolygon, APoints);
}

std::unique_ptr<TVectorObject> TVectorObject::CreateDot(const TDoublePoint& P) { return MakeObject(vokDot, {P}); }

std::unique_ptr<TVectorObject> TVectorObject::CreateFromStream(TStream& Stream)
{
  auto o = std::make_unique<TVectorObject>();
  o->Kind = Stream.ReadByte();
  const uint32_t count = ReadCount(Stream, kPointBytes);
  o->Points.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    o->Points.push_back(ReadXY(Stream));
  return o;
}

std::unique_ptr<TVectorObject> TVectorObject::Clone() const { return std::make_unique<TVectorObject>(*this); }

void TVectorObject::SaveToStream(TStream& Stream) const
{
  Stream.WriteByte(Kind);
  Stream.WriteUInt32(static_cast<uint32_t>(Points.size()));
  for (const TDoublePoint& p : Points)
    WriteXY(Stream, p);
}

TDoublePointArr TVectorObject::GetDrawPoints(const TDoublePoint& A, const TDoublePoint& B, double Scale) const
{
  TDoublePointArr out;
  out.reserve(Points.size());
  const bool radii = Kind == vokEllipse || Kind == vokCircle;
  for (size_t i = 0; i < Points.size(); ++i) {
    if (radii && i == 1)
      // The X radius stretches with the repeat, the Y radius does not.
      out.push_back(TDoublePoint{Points[i].X * Scale, Points[i].Y, 0.0});
    else
      out.push_back(PlacePatternPoint(Points[i], A, B, Scale));
  }
  return out;
}

void TVectorObject::Draw(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const
{
  const TDoublePointArr p = GetDrawPoints(A, B, Scale);
  // An object stored with fewer points than its kind needs (only a damaged
  // or foreign record gives one) is skipped rather than read past its end.
  switch (Kind) {
  case vokLine:
    if (p.size() >= 2)
      Engine.DrawLine(p[0], p[1]);
    break;
  case vokBezier:
    if (p.size() >= 4)
      Engine.DrawBezierSegment(p[0], p[1], p[2], p[3]);
    break;
  case vokEllipse:
    if (p.size() >= 2)
      Engine.DrawRotatedEllipse(p[0], p[1].X, p[1].Y, DirectionAngle(A, B));
    break;
  case vokCircle:
    if (p.size() >= 2)
      Engine.DrawCircle(p[0], p[1].X);
    break;
  case vokPolyline:
    if (!p.empty())
      Engine.DrawPointList(p, false);
    break;
  case vokPolygon:
    if (!p.empty())
      Engine.DrawPointList(p, true);
    break;
  case vokDot:
    if (!p.empty())
      Engine.DrawDot(p[0]);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// TVector
// ---------------------------------------------------------------------------

TVector::~TVector() = default;

void TVector::AddLineTo(const TDoublePoint& P) { Segments.push_back(TVectorSegment::CreateLine(P)); }

void TVector::AddCurve(const TDoublePoint& EndPoint, const TDoublePoint& Control1, const TDoublePoint& Control2)
{
  Segments.push_back(TVectorSegment::CreateCurve(EndPoint, Control1, Control2));
}

void TVector::AddObject(std::unique_ptr<TVectorObject> Object)
{
  if (Object)
    Objects.push_back(std::move(Object));
}

std::unique_ptr<TVector> TVector::Clone() const
{
  auto v = std::make_unique<TVector>(Offset);
  v->Segments.reserve(Segments.size());
  for (const auto& s : Segments)
    v->Segments.push_back(s->Clone());
  v->Objects.reserve(Objects.size());
  for (const auto& o : Objects)
    v->Objects.push_back(o->Clone());
  return v;
}

void TVector::SaveToStream(TStream& Stream) const
{
  Stream.WriteDouble(Offset);
  Stream.WriteUInt32(static_cast<uint32_t>(Segments.size()));
  for (const auto& s : Segments)
    s->SaveToStream(Stream);
  Stream.WriteUInt32(static_cast<uint32_t>(Objects.size()));
  for (const auto& o : Objects)
    o->SaveToStream(Stream);
}

std::unique_ptr<TVector> TVector::LoadFromStream(TStream& Stream)
{
  auto v = std::make_unique<TVector>(Stream.ReadDouble());
  const uint32_t strokes = ReadCount(Stream, kMinStrokeBytes);
  v->Segments.reserve(strokes);
  for (uint32_t i = 0; i < strokes; ++i)
    v->Segments.push_back(TVectorSegment::CreateFromStream(Stream));
  const uint32_t objects = ReadCount(Stream, kMinObjectBytes);
  v->Objects.reserve(objects);
  for (uint32_t i = 0; i < objects; ++i)
    v->Objects.push_back(TVectorObject::CreateFromStream(Stream));
  return v;
}

std::unique_ptr<TVector> TVector::LoadLegacy(TStream& Stream)
{
  auto v = std::make_unique<TVector>(Stream.ReadInt32() / 10.0);
  const uint32_t strokes = ReadCount(Stream, kMinLegacyStrokeBytes);
  v->Segments.reserve(strokes);
  for (uint32_t i = 0; i < strokes; ++i)
    v->Segments.push_back(TVectorSegment::CreateFromLegacyStream(Stream));
  return v;
}

void TVector::DrawSegments(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const
{
  // Strokes continue from wherever the pen is; the engine has put it at the
  // path's start, and each repeat continues from the end of the previous one.
  for (const auto& s : Segments) {
    const TDoublePoint end = PlacePatternPoint(s->EndPoint, A, B, Scale);
    if (s->IsCurve()) {
      const TDoublePoint c1 = PlacePatternPoint(s->Control1, A, B, Scale);
      const TDoublePoint c2 = PlacePatternPoint(s->Control2, A, B, Scale);
      Engine.BezierTo(c1.X, c1.Y, c2.X, c2.Y, end.X, end.Y);
    } else {
      Engine.LineTo(end);
    }
  }
}

void TVector::DrawObjects(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B, double Scale) const
{
  for (const auto& o : Objects)
    o->Draw(Engine, A, B, Scale);
}

// ---------------------------------------------------------------------------
// TPattern
// ---------------------------------------------------------------------------

TPattern::TPattern(const TVector* AVector, double ALength, double AGap)
    : Gap(AGap), Vector(AVector ? AVector->Clone() : nullptr), Length(ALength)
{
}

TPattern::~TPattern() = default;

std::unique_ptr<TPattern> TPattern::Clone() const
{
  auto p = std::make_unique<TPattern>(Vector.get(), Length, Gap);
  p->Name = Name;
  return p;
}

void TPattern::SaveToStream(TStream& Stream) const
{
  Stream.WriteUInt32(kPatternRecordVersion);
  Stream.WriteDouble(Gap);
  Stream.WriteDouble(Length);
  const QByteArray name = Cp1254FromQString(Name);
  Stream.WriteBuffer(name.constData(), name.size());
  Stream.WriteByte(0);
  // Readers expect a vector part after the name, so a pattern without a
  // shape is written with an empty one rather than as a record that cannot
  // be read back.
  if (Vector)
    Vector->SaveToStream(Stream);
  else
    TVector(0.0).SaveToStream(Stream);
}

void TPattern::LoadFromStream(TStream& Stream)
{
  const int64_t start = Stream.Position();
  if (Stream.ReadUInt32() != kPatternRecordVersion) {
    // Older records have no version: they begin with a double, whose first
    // four bytes are never taken for 100 by the writers of those records.
    Stream.SetPosition(start);
    LoadLegacy(Stream);
    return;
  }
  const double gap = Stream.ReadDouble();
  const double length = Stream.ReadDouble();
  const QString name = ReadNulString(Stream);
  // A record that ends with its name (a pattern written without a shape)
  // reads as a pattern without a vector.
  std::unique_ptr<TVector> vector =
      Stream.Position() < Stream.Size() ? TVector::LoadFromStream(Stream) : nullptr;
  Gap = gap;
  Length = length;
  Name = name;
  Vector = std::move(vector);
}

void TPattern::LoadLegacy(TStream& Stream)
{
  const double gap = Stream.ReadDouble() / 10.0;
  Stream.ReadDouble();  // not used
  double length = Stream.ReadDouble() / 10.0;
  const uint8_t shapeKind = Stream.ReadByte();
  std::unique_ptr<TVector> vector;
  if (shapeKind == 1) {
    vector = TVector::LoadLegacy(Stream);
  } else if (shapeKind == 2) {
    // The shape was stored as a figure: the figure turns itself into pattern
    // objects relative to its zero corner, and is freed afterwards.
    std::unique_ptr<TFigure> figure = TFigure::CreateFromStream(Stream, nullptr, nullptr, 1);
    if (!figure)
      RecordError(QStringLiteral("desen şeklinin şekil sınıfı tanınmıyor"));
    TDoubleRect bounds;
    figure->GetBoundsRect(bounds);
    if (length == 0.0) {
      length = std::fabs(bounds.Right - bounds.Left);
      if (length == 0.0)
        length = 10.0;
    }
    const TDoublePoint origin{figure->HorzZero == vzRight ? bounds.Right : bounds.Left,
                              figure->VertZero == vzTop ? bounds.Bottom : bounds.Top, 0.0};
    vector = std::make_unique<TVector>(0.0);
    figure->AddToVectorShape(origin, vector.get());
  }
  Gap = gap;
  Length = length;
  Vector = std::move(vector);
}

void TPattern::DrawSegmentsAlong(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B,
                                 double Scale) const
{
  if (Vector)
    Vector->DrawSegments(Engine, A, B, Scale);
}

void TPattern::DrawObjectsAlong(TVRDrawEngine& Engine, const TDoublePoint& A, const TDoublePoint& B,
                                double Scale) const
{
  if (Vector)
    Vector->DrawObjects(Engine, A, B, Scale);
}

void TPattern::MoveToStart(TVRDrawEngine& Engine, const TDoublePoint& P) const
{
  Engine.MoveTo(TDoublePoint{P.X, P.Y + (Vector ? Vector->Offset : 0.0), P.Z});
}
