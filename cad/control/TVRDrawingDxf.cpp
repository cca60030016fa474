// DXF import into the drawing: the loaded DXF drawing's entities become
// lines, polylines, circles, arcs, texts and point figures, centred on the
// page and mirrored by the drawing's zero corners. The conversion is walked
// twice: once counting (refusing a file that would make too many figures or
// nest inserts too deeply), then adding, so it never stops half-way.

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <numbers>
#include <utility>

#include "cad/control/DxfReader.h"
#include "cad/control/TVRDrawing.h"
#include "cad/figures/TLine.h"
#include "platform/Cp1254.h"
#include "platform/Ui.h"

/// One walk over the DXF drawing: counting, or adding figures.
class DXF_Conversion {
public:
  DXF_Conversion(const DXF_Object& O, TVRDrawing* D, bool WithPoints)
      : Obj(O), Drawing(D), Points(WithPoints), VertTop(D && D->VerticalZero() == vzTop),
        HorzRight(D && D->HorizontalZero() == vzRight)
  {
  }

  /// The plan point of a DXF point under a placement; false when it lies
  /// beyond what the drawing can hold (the figure is then left out).
  bool Map(const DXF_Point& P, const DXF_Matrix* M, TDoublePoint& Out) const
  {
    const DXF_Point q = M ? DXF_Transform(P, *M) : P;
    double x = q.x - Obj.XOffset, y = q.y - Obj.YOffset;
    if (Obj.VMirror > 0)
      y = Obj.VMirror - y;
    if (Obj.HMirror > 0)
      x = Obj.HMirror - x;
    Out = DoublePoint(x, y);
    return Fits(x) && Fits(y);
  }
  static bool Fits(double V) { return std::isfinite(V) && std::fabs(V) <= kLimit; }

  /// Counts one figure; false while only counting (nothing to add).
  bool Figure()
  {
    if (++Made > DXF_Object::MaxFigures)
      throw DXF_read_exception(
          QStringLiteral("The DXF file would make more than %1 figures.").arg(DXF_Object::MaxFigures), -1);
    return Drawing != nullptr;
  }
  /// One more entity walked (inserts of empty blocks cost walking too).
  void Step()
  {
    if (++Walked > 4 * DXF_Object::MaxFigures)
      throw DXF_read_exception(QStringLiteral("The DXF file's block inserts repeat too often."), -1);
  }
  /// Enters an insert; false (counting: an error) when inserts nest too deeply.
  bool Enter()
  {
    if (Depth >= DXF_Object::MaxInsertDepth) {
      if (!Drawing)
        throw DXF_read_exception(
            QStringLiteral("The DXF file nests block inserts more than %1 deep.").arg(DXF_Object::MaxInsertDepth),
            -1);
      return false;
    }
    ++Depth;
    return true;
  }
  void Leave() { --Depth; }

  void Polyline(const std::vector<DXF_Point>& Vertices, size_t First, size_t Count, size_t Stride,
                const DXF_Matrix* M, uint32_t Colour, bool Closed)
  {
    TDoublePointArr pts;
    pts.reserve(Count);
    for (size_t i = 0; i < Count; ++i) {
      TDoublePoint p;
      if (!Map(Vertices[First + i * Stride], M, p))
        return;
      pts.push_back(p);
    }
    if (pts.size() < 2 || !Figure())
      return;
    Drawing->AddPolyline(Layer, pts, 1, psSolid, TColor(Colour), rsNone, bsClear, 0, Closed, false);
  }

  void Text(const QByteArray& Value, const DXF_Point& At, double Height, uint32_t Colour, const DXF_Matrix* M)
  {
    TDoublePoint p;
    if (!Map(At, M, p) || !Fits(Height) || !Figure())
      return;
    Drawing->AddText(Layer, Cp1254ToQString(Value), p.X, p.Y, 0, Height, 0, QStringLiteral("Arial"), 0,
                     TColor(Colour), false);
  }

  void Layer_(const DXF_Layer& L)
  {
    for (const auto& list : L.Lists) {
      if (list->Name == "Block_")
        continue;
      for (const auto& e : list->Entities) {
        Step();
        e->AddToDrawing(*this, nullptr);
      }
    }
  }

  static constexpr double kLimit = 1e9;
  const DXF_Object& Obj;
  TVRDrawing* const Drawing;
  const bool Points;
  const bool VertTop, HorzRight;
  int32_t Layer = 0;
  int64_t Made = 0, Walked = 0;
  int32_t Depth = 0;
};

// ---------------------------------------------------------------------------
// Figures of each entity class
// ---------------------------------------------------------------------------

void Block_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  const DXF_Matrix* q = Combine(Placement, m);
  for (const auto& e : Entities) {
    C.Step();
    e->AddToDrawing(C, q);
  }
}

void Point_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  if (!C.Points)
    return;
  DXF_Matrix m;
  TDoublePoint p;
  if (C.Map(Pt, Combine(Placement, m), p) && C.Figure())
    C.Drawing->AddVertex(C.Layer, false, p.X, p.Y);
}

void Text_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  C.Text(Text, Align, Height, ColourValue, Combine(Placement, m));
}

void Attrib_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix*) const
{
  // Only the attribute's own axis: an enclosing insert's placement is not applied.
  if (Visible)
    C.Text(Value, Align, Height, ColourValue, AxisMatrix.get());
}

void Insert_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  const DXF_Matrix* q = Combine(Placement, m);
  for (const auto& a : Attribs)
    a->AddToDrawing(C, q);
  if (!Block || !C.Enter())
    return;
  Block->AddToDrawing(C, q);
  C.Leave();
}

void Line_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  const DXF_Matrix* q = Combine(Placement, m);
  TDoublePoint a, b;
  if (!C.Map(Pt, q, a) || !C.Map(End, q, b) || !C.Figure())
    return;
  // Added like the other figures, without an undo step of its own.
  TVRDrawing& d = *C.Drawing;
  d.AddFigure(C.Layer,
              std::make_unique<TLine>(1, a.X, a.Y, b.X, b.Y, psSolid, TColor(ColourValue), rsNone,
                                      d.InsertionLayer(C.Layer), 1, &d),
              false);
}

void Circle_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  TDoublePoint p;
  if (!C.Map(Pt, Combine(Placement, m), p) || !DXF_Conversion::Fits(Radius) || !C.Figure())
    return;
  C.Drawing->AddCircle(C.Layer, 1, p.X, p.Y, Radius, psSolid, TColor(ColourValue), bsClear, 0, false);
}

void Arc_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  TDoublePoint p;
  if (!C.Map(Pt, Combine(Placement, m), p) || !DXF_Conversion::Fits(Radius) || !C.Figure())
    return;
  double a1 = StartAngle, a2 = EndAngle;
  if (C.VertTop) {
    const double b1 = 2 * std::numbers::pi - a2, b2 = 2 * std::numbers::pi - a1;
    a1 = b1;
    a2 = b2;
  }
  if (C.HorzRight) {
    const double b1 = std::numbers::pi - a2, b2 = std::numbers::pi - a1;
    a1 = b1;
    a2 = b2;
  }
  C.Drawing->AddArc(C.Layer, 1, p.X, p.Y, Radius, a1, a2, psSolid, TColor(ColourValue), bsClear, 0, asOpen, false);
}

void Polyline_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  C.Polyline(Vertices, 0, Vertices.size(), 1, Combine(Placement, m), ColourValue, Closed);
}

void Polygon_mesh_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  const DXF_Matrix* q = Combine(Placement, m);
  if (M <= 0 || N <= 0 || int64_t(M) * N != int64_t(Vertices.size()))
    return;
  for (int32_t row = 0; row < M; ++row)
    C.Polyline(Vertices, size_t(row) * size_t(N), size_t(N), 1, q, ColourValue, ClosedN);
  for (int32_t col = 0; col < N; ++col)
    C.Polyline(Vertices, size_t(col), size_t(M), size_t(N), q, ColourValue, ClosedM);
}

void Polyface_mesh_::AddToDrawing(DXF_Conversion& C, const DXF_Matrix* Placement) const
{
  DXF_Matrix m;
  const DXF_Matrix* q = Combine(Placement, m);
  std::vector<DXF_Point> corners;
  for (const auto& face : Faces) {
    corners.clear();
    // Up to the first missing index; an index beyond the vertices ends the face too.
    for (int32_t index : face) {
      if (index < 0 || size_t(index) >= Vertices.size())
        break;
      corners.push_back(Vertices[size_t(index)]);
    }
    C.Polyline(corners, 0, corners.size(), 1, q, ColourValue, true);
  }
}

// ---------------------------------------------------------------------------
// The whole conversion
// ---------------------------------------------------------------------------

int64_t DXF_Object::CountFigures(bool WithPoints) const
{
  DXF_Conversion c(*this, nullptr, WithPoints);
  for (const auto& l : Layers)
    c.Layer_(*l);
  return c.Made;
}

void DXF_Object::SetOffsets(const TVRDrawing& D)
{
  YOffset = (ExtMax.y + ExtMin.y) / 2 - D.WorkHeight() / 2;
  XOffset = (ExtMax.x + ExtMin.x) / 2 - D.WorkWidth() / 2;
  VMirror = D.VerticalZero() == vzTop ? D.WorkHeight() : 0;
  HMirror = D.HorizontalZero() == vzRight ? D.WorkWidth() : 0;
}

void DXF_Object::ConvertToDrawing(TVRDrawing& D, bool OneLayerPerDxfLayer, bool WithPoints)
{
  SetOffsets(D);
  DXF_Conversion c(*this, &D, WithPoints);
  if (!OneLayerPerDxfLayer)
    c.Layer = D.AddLayer(QStringLiteral("DXFLayer"));
  for (const auto& l : Layers) {
    if (OneLayerPerDxfLayer)
      c.Layer = D.AddLayer(Cp1254ToQString(l->Name));
    c.Layer_(*l);
  }
  if (!OneLayerPerDxfLayer) {
    D.DeselectAll(0);
    D.SelectLayerFigures(c.Layer);
    D.GroupSelection();
  }
}

bool ImportDxfBytes(TVRDrawing& D, const QByteArray& Bytes, const QString& Name, bool OneLayerPerDxfLayer,
                    bool WithPoints)
{
  try {
    DXF_Object dxf(Bytes, Name);
    if (!dxf.Read())
      return false;  // the reader showed why
    // Counted with the offsets the conversion will use, so both walks leave out the same figures.
    dxf.SetOffsets(D);
    dxf.CountFigures(WithPoints);
    const bool repaint = D.AutoRepaint();
    D.SetAutoRepaint(false);
    {
      // One inserted event for the whole import, fired at its end.
      const auto inserted = std::exchange(D.OnObjectInserted, nullptr);
      dxf.ConvertToDrawing(D, OneLayerPerDxfLayer, WithPoints);
      D.OnObjectInserted = inserted;
    }
    if (D.OnObjectInserted)
      D.OnObjectInserted(&D, irCreate);
    D.SetAutoRepaint(repaint);
    D.RepaintSurface();
    return true;
  } catch (const EStreamError& e) {
    TUi::Current().MessageBox(e.Message(), QStringLiteral("DXF Read Error"), ubOK, icWarning);
    return false;
  }
}

bool TVRDrawing::ImportDXF(const QString& FileName, bool OneLayerPerDxfLayer, bool WithPoints)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    TUi::Current().MessageBox(QStringLiteral("Cannot open the DXF file %1").arg(FileName),
                              QStringLiteral("DXF Read Error"), ubOK, icWarning);
    return false;
  }
  const qint64 size = file.size();
  uchar* map = size > 0 ? file.map(0, size) : nullptr;
  const QByteArray bytes = map ? QByteArray::fromRawData(reinterpret_cast<const char*>(map), qsizetype(size))
                               : file.readAll();
  const bool ok = ImportDxfBytes(*this, bytes, QFileInfo(FileName).fileName(), OneLayerPerDxfLayer, WithPoints);
  if (map)
    file.unmap(map);
  return ok;
}
