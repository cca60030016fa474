// The DXF reader and its entity model. The whole file is held in memory (a
// memory map where the platform gives one) and walked line by line without
// copying: a line is a view into the data (copied into a 255-character
// buffer only when it holds a lone carriage return), numbers are read with
// std::from_chars, layer names are interned.

#include "cad/control/DxfReader.h"

#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/Ui.h"

// ---------------------------------------------------------------------------
// Errors, matrices, colours
// ---------------------------------------------------------------------------

namespace {
// Appends the place of the error to the message; a negative LineNumber stands for an error that
// belongs to no line, such as the missing ENTITIES section.
QString WithLine(const QString& Message, int64_t LineNumber)
{
  if (LineNumber < 0)
    return Message;
  return Message + QStringLiteral("\r\nError occured at or near line number ") + QString::number(LineNumber);
}

// Matrices here are row-major and multiply row vectors, so offsets sit in elements 12 to 14, not
// in 3, 7 and 11.
constexpr DXF_Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

DXF_Matrix Translation(double X, double Y, double Z)
{
  DXF_Matrix m = kIdentity;
  m[12] = X;
  m[13] = Y;
  m[14] = Z;
  return m;
}

DXF_Point Cross(const DXF_Point& A, const DXF_Point& B)
{
  return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

// Falls back to the Z axis when P has no usable direction, so callers get a unit vector even from
// a zero or overflowing one.
DXF_Point Unit(const DXF_Point& P)
{
  const double l = std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z);
  // Written as !(l > 0) so that a NaN length takes the fallback too.
  if (!(l > 0) || !std::isfinite(l))
    return {0, 0, 1};
  return {P.x / l, P.y / l, P.z / l};
}

// Grows the box in place and never shrinks it, so the values the caller passes in count as part of
// the box. The maximum comes first in the argument list, here and in the UpdateExtents methods.
void Widen(DXF_Point& Max, DXF_Point& Min, const DXF_Point& P)
{
  Max.x = std::max(Max.x, P.x);
  Max.y = std::max(Max.y, P.y);
  Max.z = std::max(Max.z, P.z);
  Min.x = std::min(Min.x, P.x);
  Min.y = std::min(Min.y, P.y);
  Min.z = std::min(Min.z, P.z);
}

constexpr uint32_t kColourTable[13] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0x00FFFF00, 0xFF0000, 0x800080,
                                       0x000000, 0x008080, 0xFF00FF, 0x808000, 0x808080, 0x808080};
} // namespace

DXF_read_exception::DXF_read_exception(const QString& Message, int64_t LineNumber)
    : EStreamError(WithLine(Message, LineNumber))
{
}

// With row vectors the product applies A first and B second: transforming by the result equals
// transforming by A and then by B. Swapping the arguments changes the placement.
DXF_Matrix DXF_Multiply(const DXF_Matrix& A, const DXF_Matrix& B)
{
  DXF_Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k)
        s += A[size_t(i * 4 + k)] * B[size_t(k * 4 + j)];
      r[size_t(i * 4 + j)] = s;
    }
  return r;
}

// Takes P as (x, y, z, 1); the fourth column of M is not used, so M must be affine.
DXF_Point DXF_Transform(const DXF_Point& P, const DXF_Matrix& M)
{
  return {P.x * M[0] + P.y * M[4] + P.z * M[8] + M[12], P.x * M[1] + P.y * M[5] + P.z * M[9] + M[13],
          P.x * M[2] + P.y * M[6] + P.z * M[10] + M[14]};
}

// Numbers past the table wrap round: 14 gives entry 14 % 13 = 1. Negative numbers are clamped
// first because % would keep their sign and index before the table.
uint32_t DXF_ColourValue(int32_t Number) { return kColourTable[(Number < 0 ? 0 : Number) % 13]; }

// Builds the axes of an entity's own coordinate system from its extrusion direction N, which must
// be a unit vector. This is the arbitrary axis rule of DXF: N = (0, 0, 1) gives the identity, N =
// (0, 0, -1) gives X = (-1, 0, 0) and Y = (0, 1, 0), a drawing seen from behind.
DXF_Matrix DXF_AxisMatrix(const DXF_Point& N)
{
  const double limit = 1.0 / 64;
  // A direction close to Z would make the cross product with Z nearly vanish, so world Y is used
  // as the helper there.
  const DXF_Point w = std::fabs(N.x) < limit && std::fabs(N.y) < limit ? DXF_Point{0, 1, 0} : DXF_Point{0, 0, 1};
  const DXF_Point ax = Unit(Cross(w, N));
  const DXF_Point ay = Unit(Cross(N, ax));
  return {ax.x, ax.y, ax.z, 0, ay.x, ay.y, ay.z, 0, N.x, N.y, N.z, 0, 0, 0, 0, 1};
}

// ---------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------

void DXF_Entity::SetAxis(const DXF_Point& A)
{
  // The default axis keeps no matrix, which Combine reads as nothing to apply. The comparison is
  // exact, so a slightly tilted axis does get a matrix.
  Axis = A;
  if (A == DXF_Point{0, 0, 1})
    AxisMatrix.reset();
  else
    AxisMatrix = std::make_unique<DXF_Matrix>(DXF_AxisMatrix(A));
}

// Sets the number and its colour value together so the two can't disagree; negative numbers become
// 0.
void DXF_Entity::SetColourNumber(int32_t Number)
{
  ColourNumber = std::max(Number, 0);
  ColourValue = DXF_ColourValue(ColourNumber);
}

// Joins the entity's own axis system with the placement of whatever contains it. The result may
// point to Placement, to the entity's matrix or to Out, so it must not outlive any of them; null
// means no transformation at all.
const DXF_Matrix* DXF_Entity::Combine(const DXF_Matrix* Placement, DXF_Matrix& Out) const
{
  if (!AxisMatrix)
    return Placement;
  if (!Placement)
    return AxisMatrix.get();
  // Own matrix first, placement second: the points leave the entity's system before the container
  // moves them.
  Out = DXF_Multiply(*AxisMatrix, *Placement);
  return &Out;
}

Block_::Block_(const QByteArray& AName, const DXF_Point& ABase) : Name(AName), Base(ABase)
{
  // Shifts the block so that its base point lands on the origin, where an insertion then places
  // it. A base at the origin needs no matrix.
  if (!(ABase == DXF_Point{}))
    AxisMatrix = std::make_unique<DXF_Matrix>(Translation(-ABase.x, -ABase.y, -ABase.z));
}

// Extents are taken from the stored coordinates; AxisMatrix is not applied here or in the other
// UpdateExtents methods.
void Point_::UpdateExtents(DXF_Point& Max, DXF_Point& Min) const { Widen(Max, Min, Pt); }

void Insert_::SetAxis(const DXF_Point& A)
{
  // Unlike the general SetAxis this builds a matrix even for the default axis, and it reads
  // Rotation, Scale and Pt. Those must be set before the call, and a later change to them needs
  // another call.
  Axis = A;
  DXF_Matrix r = kIdentity;
  r[0] = std::cos(Rotation);
  r[1] = std::sin(Rotation);
  r[4] = -std::sin(Rotation);
  r[5] = std::cos(Rotation);
  DXF_Matrix s = kIdentity;
  s[0] = Scale.x;
  s[5] = Scale.y;
  s[10] = Scale.z;
  AxisMatrix = std::make_unique<DXF_Matrix>(
      DXF_Multiply(DXF_Multiply(DXF_Multiply(r, s), Translation(Pt.x, Pt.y, Pt.z)), DXF_AxisMatrix(A)));
}

void Line_::UpdateExtents(DXF_Point& Max, DXF_Point& Min) const
{
  Widen(Max, Min, Pt);
  Widen(Max, Min, End);
}

void Circle_::UpdateExtents(DXF_Point& Max, DXF_Point& Min) const
{
  // Two opposite corners of the bounding square are enough to widen all sides.
  Widen(Max, Min, {Pt.x + Radius, Pt.y + Radius, Pt.z});
  Widen(Max, Min, {Pt.x - Radius, Pt.y - Radius, Pt.z});
}

// The box of an arc comes from its two end points plus the quarter points (0, 90, 180, 270
// degrees) the walk passes between them.
void Arc_::UpdateExtents(DXF_Point& Max, DXF_Point& Min) const
{
  auto at = [&](double A) { return DXF_Point{Pt.x + Radius * std::cos(A), Pt.y + Radius * std::sin(A), 0}; };
  Widen(Max, Min, at(StartAngle));
  Widen(Max, Min, at(EndAngle));
  // Whole degrees taken modulo 360, so the walk below always reaches its stop angle.
  auto degrees = [](double A) {
    const double d = std::fmod(std::trunc(A * 180 / std::numbers::pi), 360.0);
    // Converting a NaN to an integer is undefined, so an angle that isn't finite counts as 0.
    return std::isfinite(d) ? int32_t(d < 0 ? d + 360 : d) : 0;
  };
  const int32_t s = degrees(StartAngle), e = degrees(EndAngle);
  // The first quarter point strictly after the start: 30 gives 90, 90 gives 180, and 300 gives
  // 360, which wraps to 0. The start itself is already in the box.
  int32_t angle = 90 * ((s + 90) / 90) % 360;
  // The first quarter point at or after the end, where the walk stops without adding it. An arc
  // from 30 to 200 degrees has stop = 90 * (289 / 90) = 270, so 90 and 180 are added.
  const int32_t stop = 90 * ((e + 89) / 90) % 360;
  // Both angles are multiples of 90 below 360, so the stop is at most three steps away; the limit
  // is a backstop. A full turn from 0 to 360 walks 90, 180 and 270.
  for (int32_t steps = 0; angle != stop && steps < 4; ++steps) {
    Widen(Max, Min, at(angle * std::numbers::pi / 180));
    angle = (angle + 90) % 360;
  }
}

void Polyline_::UpdateExtents(DXF_Point& Max, DXF_Point& Min) const
{
  for (const DXF_Point& v : Vertices)
    Widen(Max, Min, v);
}

void Polyline_::ApplyClosingRule()
{
  // An open polyline that ends exactly on its first vertex is turned into a closed one and loses
  // the repeated vertex, so its closing edge isn't stored twice.
  if (!Closed && !Vertices.empty() && Vertices.back() == Vertices.front()) {
    Closed = true;
    Vertices.pop_back();
  }
}

// Takes ownership and files the entity under its class name. Lists are created on first use, so
// they stand in the order in which the classes first appeared on the layer.
void DXF_Layer::AddEntity(std::unique_ptr<DXF_Entity> Entity)
{
  const std::string_view name = Entity->ClassName();
  Entity_List* list = FindList(name);
  if (!list) {
    Lists.push_back(std::make_unique<Entity_List>(Entity->ClassName()));
    list = Lists.back().get();
  }
  // Colour 0 (by block) and 256 (by layer) are replaced with the layer's colour as it stands now.
  // The layer table must therefore be read first. Entities inside a block don't pass through here
  // and keep their numbers.
  if (Entity->ColourNumber == 0 || Entity->ColourNumber == 256)
    Entity->SetColourNumber(ColourNumber);
  list->Entities.push_back(std::move(Entity));
}

Entity_List* DXF_Layer::FindList(std::string_view Name) const
{
  // A plain search is enough because a layer has one list per entity class, not one per entity.
  for (const auto& l : Lists)
    if (std::string_view(l->Name.constData(), size_t(l->Name.size())) == Name)
      return l.get();
  return nullptr;
}

void DXF_Layer::UpdateExtents(DXF_Point& Max, DXF_Point& Min) const
{
  for (const auto& l : Lists)
    for (const auto& e : l->Entities)
      e->UpdateExtents(Max, Min);
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

namespace {

// Longer lines are cut here, not refused; the line buffer and the record texts share this size so
// a whole line fits in either.
constexpr size_t kMaxLine = 255;
// Going over this limit or the next raises an error for the polyline instead of cutting it short.
constexpr size_t kMaxVertices = 8192;
constexpr size_t kMaxFaces = 4096;

/// A text value of a record: at most one line.
struct TRecordText {
  // Neither initialised nor zero-terminated: the first n characters are valid, so read it through
  // View or Bytes.
  char s[kMaxLine];
  uint16_t n = 0;
  void Set(std::string_view V)
  {
    n = uint16_t(std::min(V.size(), kMaxLine));
    std::memcpy(s, V.data(), n);
  }
  std::string_view View() const { return {s, n}; }
  QByteArray Bytes() const { return QByteArray(s, n); }
};

/// The pairs of one entity, table entry, block header or VERTEX.
struct abstract_entity {
  // The fields are named after one use but serve several entities, since DXF reuses its codes: p2
  // is the end of a LINE, the alignment point of a TEXT and the second corner of a face.
  TRecordText text, name, prompt, layer;
  DXF_Point p1, p2, p3, p4;
  // height holds code 40, which is also the radius of a CIRCLE or ARC.
  double elevation = 0, thickness = 0, height = 0;
  double scaleX = 0, scaleY = 0, scaleZ = 0;
  // In degrees, as in the file. angle1 is the start of an ARC or the rotation of an INSERT, angle2
  // the end of an ARC.
  double angle1 = 0, angle2 = 0;
  int32_t colour = 0, attribsFollow = 0, flags = 0;
  // i71 and i72 are the M and N sizes of a polygon mesh; in a polyface face record the four are
  // vertex numbers; i72 is also the justification of a text.
  int32_t i71 = 0, i72 = 0, i73 = 0, i74 = 0;
  DXF_Point extrusion{0, 0, 1};

  // The two records are reused for entity after entity, so a value left over here would show up in
  // the next entity that omits its pair. For texts clearing the length is enough.
  void Reset()
  {
    text.n = name.n = prompt.n = layer.n = 0;
    p1 = p2 = p3 = p4 = {};
    elevation = thickness = height = scaleX = scaleY = scaleZ = angle1 = angle2 = 0;
    colour = attribsFollow = flags = i71 = i72 = i73 = i74 = 0;
    extrusion = {0, 0, 1};
  }
};

double Radians(double Degrees) { return Degrees * std::numbers::pi / 180; }

// Being transparent, it lets the maps be searched with a view into the file without building a
// std::string for each lookup.
struct TStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view V) const { return std::hash<std::string_view>{}(V); }
};

// Walks the data as pairs of a code line and a value line. ReadFile goes through the sections,
// ReadEntity picks a reader per entity, and the record readers gather pairs up to the next code 0,
// which they push back for the caller. The data is borrowed and must outlive the reader.
class DXF_Reader {
public:
  DXF_Reader(const char* Data, size_t Size) : fData(Data), fSize(Size) {}

  bool ReadFile();
  DXF_Point ExtMax, ExtMin;
  std::vector<std::unique_ptr<DXF_Layer>> Layers;

private:
  // --- lines and pairs -------------------------------------------------
  bool ReadLine();
  int32_t NextCode();
  bool Is(int32_t Code, std::string_view Value) const { return fCode == Code && fCur == Value; }
  double ValueAsFloat() const;
  int32_t ValueAsInteger() const;
  void MarkPosition()
  {
    fMarkPos = fPos;
    fMarkLine = fLine;
  }
  // A pushed-back pair belongs to the position being left, so it is dropped; otherwise NextCode
  // would hand it out before reading from the mark.
  void ReturnToMark()
  {
    fPos = fMarkPos;
    fLine = fMarkLine;
    fPushed = false;
    fCode = -2;
  }
  // Sleeps the calling thread; a zero or negative setting turns the pause off.
  static void Pause()
  {
    if (DXF_Services::PauseMilliseconds > 0)
      QThread::msleep(static_cast<unsigned long>(DXF_Services::PauseMilliseconds));
  }

  // --- sections ---------------------------------------------------------
  bool FindSection(std::string_view Name);
  bool SkipSection();
  bool ReadHeader();
  bool ReadPlanPoint(DXF_Point& P);
  bool ReadTables();
  bool ReadLayerTable();
  bool SkipToEndTab();
  bool ReadBlocks();
  bool ReadBlock();
  bool ReadEntities();

  // --- entities ---------------------------------------------------------
  bool ReadEntity(std::string_view EndName, std::unique_ptr<DXF_Entity>& Out, int32_t& LayerIdx);
  bool ReadRecord(abstract_entity& R);
  bool ReadRecordOnLayer(abstract_entity& R, int32_t& LayerIdx);
  void Store(abstract_entity& R);
  std::unique_ptr<DXF_Entity> BuildSimple(std::string_view Name, const abstract_entity& R);
  bool ReadInsert(std::unique_ptr<DXF_Entity>& Out, int32_t& LayerIdx);
  bool ReadPolyline(std::unique_ptr<DXF_Entity>& Out, int32_t& LayerIdx);
  int32_t LayerIndex(std::string_view Name);

  const char* fData;
  size_t fSize;
  size_t fPos = 0;
  int64_t fLine = 0;
  // Points into the data or into fLineBuf. The next ReadLine replaces it, so a value needed longer
  // must be copied.
  std::string_view fCur;
  char fLineBuf[kMaxLine];
  // The code of the current pair; -2 means the end of the data or a line that can't be read as a
  // code.
  int32_t fCode = -2;
  // Set when the current pair has been looked at but not used; NextCode then returns it once more.
  bool fPushed = false;
  size_t fMarkPos = 0;
  int64_t fMarkLine = 0;

  // Layer name to index in Layers. Layers is only appended to while reading, so indexes stay
  // valid.
  std::unordered_map<std::string, int32_t, TStringHash, std::equal_to<>> fLayerIndex;
  // Borrowed pointers: the blocks belong to the entity lists of layer "0".
  std::unordered_map<std::string, const Block_*, TStringHash, std::equal_to<>> fBlocks;
  bool fAnyBlock = false;
  // The block whose contents are being read, or null outside a block; ReadInsert uses it to refuse
  // a block that inserts itself.
  const Block_* fOpenBlock = nullptr;
  // fSub takes the ATTRIB and VERTEX records, so the INSERT or POLYLINE header in fRec is still
  // intact when the entity is built.
  abstract_entity fRec, fSub;
};

bool DXF_Reader::ReadLine()
{
  // Counted before the end test, so an error at the end of the data names the line that was
  // missing.
  ++fLine;
  fCur = {};
  if (fPos >= fSize)
    return false;
  const char* start = fData + fPos;
  const size_t left = fSize - fPos;
  const char* nl = static_cast<const char*>(std::memchr(start, '\n', left));
  if (!nl) {  // a last line without a line break is the end of the file
    fPos = fSize;
    return false;
  }
  fPos += size_t(nl - start) + 1;
  size_t len = size_t(nl - start);
  // Drops the carriage return of a CR LF pair; any other one takes the copying branch below.
  if (len > 0 && start[len - 1] == '\r')
    --len;
  if (std::memchr(start, '\r', len)) {
    size_t n = 0;
    for (size_t i = 0; i < len && n < kMaxLine; ++i)
      if (start[i] != '\r')
        fLineBuf[n++] = start[i];
    fCur = std::string_view(fLineBuf, n);
  } else {
    fCur = std::string_view(start, std::min(len, kMaxLine));
  }
  return true;
}

/// Leading spaces and a sign, then digits and nothing else.
bool ParseInt(std::string_view V, int32_t& Out)
{
  size_t i = 0;
  while (i < V.size() && V[i] == ' ')
    ++i;
  // std::from_chars accepts a minus but no plus, so the plus is stepped over here, and "+-5" is
  // refused explicitly because the rest would parse.
  if (i < V.size() && V[i] == '+') {
    ++i;
    if (i < V.size() && V[i] == '-')
      return false;
  }
  const char* b = V.data() + i;
  const char* e = V.data() + V.size();
  if (b == e)
    return false;
  const auto r = std::from_chars(b, e, Out);
  // An overflowing number sets ec and trailing characters leave ptr short of the end; both count
  // as failure. "  10" gives 10, while "10 " is refused.
  return r.ec == std::errc() && r.ptr == e;
}

// Moves to the next pair, leaving its code in fCode and its value in fCur. Callers treat a
// negative result as the end.
int32_t DXF_Reader::NextCode()
{
  if (fPushed) {
    fPushed = false;
    return fCode;
  }
  // Blank lines are skipped before a code but not before a value, since an empty value is
  // legitimate and skipping it would shift codes and values against each other.
  do {
    if (!ReadLine())
      return fCode = -2;
  } while (fCur.empty());
  int32_t code;
  if (!ParseInt(fCur, code))
    return fCode = -2;
  if (!ReadLine())
    return fCode = -2;
  return fCode = code;
}

double DXF_Reader::ValueAsFloat() const
{
  std::string_view v = fCur;
  size_t i = 0;
  while (i < v.size() && v[i] == ' ')
    ++i;
  if (i < v.size() && v[i] == '+') {
    ++i;
    if (i < v.size() && v[i] == '-')
      throw DXF_read_exception(QStringLiteral("Invalid Floating point conversion"), fLine);
  }
  const char* b = v.data() + i;
  const char* e = v.data() + v.size();
  double d = 0;
  const auto r = std::from_chars(b, e, d);
  // A range error passes this test when the whole text was a number, so that it gets its own
  // message below.
  if (b == e || r.ptr != e || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
    throw DXF_read_exception(QStringLiteral("Invalid Floating point conversion"), fLine);
  // On a range error from_chars leaves d at 0, so ec must be tested as well. isfinite catches
  // "inf" and "nan", which from_chars accepts.
  if (r.ec != std::errc() || !std::isfinite(d))
    throw DXF_read_exception(QStringLiteral("Number out of range (not a finite number)"), fLine);
  return d;
}

int32_t DXF_Reader::ValueAsInteger() const
{
  int32_t v;
  if (!ParseInt(fCur, v))
    throw DXF_read_exception(QStringLiteral("Invalid Integer conversion"), fLine);
  return v;
}

// Reads up to and including ENDSEC; false means the data ended first.
bool DXF_Reader::SkipSection()
{
  for (;;) {
    if (NextCode() < 0)
      return false;
    if (Is(0, "ENDSEC"))
      return true;
  }
}

// Leaves the reader just behind the section's name pair. It returns false on meeting another
// section this reader knows, so the caller must go back to its mark before searching for the next
// one.
bool DXF_Reader::FindSection(std::string_view Name)
{
  for (;;) {
    int32_t code = NextCode();
    if (code < 0)
      return false;
    if (code != 0 || fCur != "SECTION")
      continue;
    // The section's name is expected in the pair right after SECTION.
    code = NextCode();
    if (code < 0)
      return false;
    if (code != 2)
      continue;
    if (fCur == Name)
      return true;
    // A section this reader reads is where it stands; any other is stepped over.
    if (fCur == "HEADER" || fCur == "TABLES" || fCur == "BLOCKS" || fCur == "ENTITIES")
      return false;
    if (!SkipSection())
      return false;
  }
}

// Reads HEADER, TABLES, BLOCKS and ENTITIES in that order; the first three may be absent. Errors
// are shown to the user and give false, but layers read up to then are kept.
bool DXF_Reader::ReadFile()
{
  bool ok = true;
  try {
    static constexpr std::string_view binary = "AutoCAD Binary DXF";
    // Tested before any pair is read, so the user gets this advice and not a complaint about
    // missing sections. The length is capped for files shorter than the mark.
    if (std::string_view(fData, std::min(fSize, binary.size())) == binary)
      throw DXF_read_exception(
          QStringLiteral("Binary DXF files cannot be read; save the drawing as an ASCII DXF file."), -1);
    MarkPosition();
    // When the section isn't there, the search has already run into a later one, so the position
    // goes back to the mark for the next search. The two steps below work the same way.
    if (!(FindSection("HEADER") && ReadHeader())) {
      Pause();
      ReturnToMark();
    }
    MarkPosition();
    if (!(FindSection("TABLES") && ReadTables())) {
      Pause();
      ReturnToMark();
    }
    MarkPosition();
    if (!(FindSection("BLOCKS") && ReadBlocks())) {
      Pause();
      ReturnToMark();
    }
    MarkPosition();
    if (!(FindSection("ENTITIES") && ReadEntities()))
      throw DXF_read_exception(QStringLiteral("No Entities or invalid Entities section in DXF file"), -1);
  } catch (const DXF_read_exception& e) {
    TUi::Current().MessageBox(e.Message(), QStringLiteral("DXF Read Error"), ubOK, icWarning);
    ok = false;
  }
  // A corner still at zero means the header gave no usable extents; both are then widened over the
  // entities, even after a failed read.
  if (ExtMin == DXF_Point{} || ExtMax == DXF_Point{}) {
    Pause();
    for (const auto& l : Layers)
      l->UpdateExtents(ExtMax, ExtMin);
  }
  return ok;
}

bool DXF_Reader::ReadHeader()
{
  for (;;) {
    const int32_t code = NextCode();
    if (code < 0)
      return false;
    if (Is(0, "ENDSEC"))
      return true;
    if (code != 9)
      continue;
    if (fCur == "$EXTMAX") {
      if (!ReadPlanPoint(ExtMax))
        return false;
    } else if (fCur == "$EXTMIN") {
      if (!ReadPlanPoint(ExtMin))
        return false;
    } else if (fCur == "$CECOLOR") {
      // The value is checked and dropped: a malformed colour raises an error, a good one has no
      // effect.
      if (NextCode() == 62)
        ValueAsInteger();
    }
  }
}

// Skips to the code 10 pair for x and takes the pair after it as y whatever its code. The z of P
// is left alone.
bool DXF_Reader::ReadPlanPoint(DXF_Point& P)
{
  for (;;) {
    const int32_t code = NextCode();
    if (code < 0)
      return false;
    if (code == 10)
      break;
  }
  // Kept in a local because the next pair replaces fCur, and so that P stays untouched if the data
  // ends before y.
  const double x = ValueAsFloat();
  if (NextCode() < 0)
    return false;
  P.x = x;
  P.y = ValueAsFloat();
  return true;
}

bool DXF_Reader::ReadTables()
{
  for (;;) {
    if (NextCode() < 0)
      return false;
    if (Is(0, "ENDSEC"))
      return true;
    // Tables without a branch below need no skipping of their own: this loop passes over their
    // pairs.
    if (!Is(0, "TABLE"))
      continue;
    if (NextCode() < 0)
      return false;
    if (Is(2, "LAYER")) {
      if (!ReadLayerTable())
        return false;
    } else if (Is(2, "VPORT")) {
      // Nothing of the viewports is used: the table is passed over up to its end.
      if (!SkipToEndTab())
        return false;
    }
  }
}

bool DXF_Reader::SkipToEndTab()
{
  for (;;) {
    if (NextCode() < 0)
      return false;
    if (Is(0, "ENDTAB"))
      return true;
  }
}

bool DXF_Reader::ReadLayerTable()
{
  // An entry's name is its code-2 pair wherever it stands in the entry; a
  // colour met before the name is kept for it.
  bool inEntry = false;
  // Points to the layer object, not to the vector's slot, so it survives the growth of Layers.
  DXF_Layer* current = nullptr;
  bool pendingColour = false;
  int32_t colour = 0;
  for (;;) {
    const int32_t code = NextCode();
    if (code < 0)
      return false;
    if (code == 0) {
      if (fCur == "ENDTAB")
        return true;
      inEntry = fCur == "LAYER";
      current = nullptr;
      pendingColour = false;
      continue;
    }
    if (!inEntry)
      continue;
    // The first name of an entry counts; a further code 2 pair in it is ignored.
    if (code == 2 && !current) {
      Layers.push_back(std::make_unique<DXF_Layer>(QByteArray(fCur.data(), qsizetype(fCur.size()))));
      // With a repeated name the first layer keeps the index, so entities go to that one.
      fLayerIndex.try_emplace(std::string(fCur), int32_t(Layers.size()) - 1);
      current = Layers.back().get();
      if (pendingColour)
        current->ColourNumber = colour;
    } else if (code == 62) {
      colour = std::max(ValueAsInteger(), 0);
      if (current)
        current->ColourNumber = colour;
      else
        pendingColour = true;
    }
  }
}

// Makes the layer when the name is new, so an entity may name a layer that the table doesn't list.
int32_t DXF_Reader::LayerIndex(std::string_view Name)
{
  const auto it = fLayerIndex.find(Name);
  if (it != fLayerIndex.end())
    return it->second;
  Layers.push_back(std::make_unique<DXF_Layer>(QByteArray(Name.data(), qsizetype(Name.size()))));
  const int32_t index = int32_t(Layers.size()) - 1;
  fLayerIndex.emplace(std::string(Name), index);
  return index;
}

bool DXF_Reader::ReadBlocks()
{
  for (;;) {
    if (NextCode() < 0)
      return false;
    if (Is(0, "ENDSEC"))
      return true;
    if (Is(0, "BLOCK") && !ReadBlock())
      return false;
  }
}

bool DXF_Reader::ReadBlock()
{
  // Filled by the call below but not used: blocks are filed under layer "0" whatever layer they
  // name.
  int32_t layer;
  const bool header = ReadRecordOnLayer(fRec, layer);
  DXF_Layer* zero = Layers[size_t(LayerIndex("0"))].get();
  if (!header)
    return false;
  auto block = std::make_unique<Block_>(fRec.name.Bytes(), fRec.p1);
  const Block_* b = block.get();
  Block_* open = block.get();
  // The list owns the block from here on; b and open remain valid because the object itself
  // doesn't move.
  zero->AddEntity(std::move(block));
  // The first block with a name wins; a later one is stored but inserts don't find it. Registering
  // before the contents are read is what lets ReadInsert recognise a block inserting itself.
  fBlocks.try_emplace(std::string(fRec.name.View()), b);
  fAnyBlock = true;
  fOpenBlock = b;
  for (;;) {
    if (NextCode() < 0) {
      fOpenBlock = nullptr;
      return false;
    }
    if (fCode != 0)
      continue;
    std::unique_ptr<DXF_Entity> e;
    // An entity in a block is stored in the block, so its layer index is not used.
    int32_t l;
    if (ReadEntity("ENDBLK", e, l)) {
      fOpenBlock = nullptr;
      return true;
    }
    if (e)
      open->Entities.push_back(std::move(e));
  }
}

// Each entity has its own try block: a bad one is reported and dropped, and the loop passes over
// its remaining pairs up to the next code 0.
bool DXF_Reader::ReadEntities()
{
  for (;;) {
    if (NextCode() < 0)
      return false;
    if (fCode != 0)
      continue;
    try {
      std::unique_ptr<DXF_Entity> e;
      int32_t layer = 0;
      if (ReadEntity("ENDSEC", e, layer))
        return true;
      if (e)
        Layers[size_t(layer)]->AddEntity(std::move(e));
    } catch (const DXF_read_exception& ex) {
      // This handler must come before the one for EStreamError, the base class. The exception
      // thrown on Cancel leaves the loop and ends in ReadFile, which shows it and returns false.
      if (TUi::Current().MessageBox(ex.Message(), QStringLiteral("DXF read error warning"), ubOKCancel, icNone) ==
          uaCancel)
        throw DXF_read_exception(QStringLiteral("User aborted"), -1);
    } catch (const EStreamError& ex) {
      // Reached by the error about too many ATTRIBs; the user can't cancel here and reading goes
      // on.
      TUi::Current().MessageBox(ex.Message(), QStringLiteral("Vectrune"), ubOK, icNone);
    }
  }
}

// Collects pairs until the next code 0. False means the data ended inside the record.
bool DXF_Reader::ReadRecord(abstract_entity& R)
{
  R.Reset();
  for (;;) {
    const int32_t code = NextCode();
    if (code < 0)
      return false;
    if (code == 0) {
      // That pair starts the next entity, so it is handed back. Its value is still in fCur, which
      // ReadInsert and ReadPolyline rely on to see what follows.
      fPushed = true;
      R.extrusion = Unit(R.extrusion);  // (0, 0, 0) counts as (0, 0, 1)
      return true;
    }
    Store(R);
  }
}

// Files the current pair by its code. A repeated code overwrites the earlier value, and unknown
// codes are ignored.
void DXF_Reader::Store(abstract_entity& R)
{
  switch (fCode) {
  case 1: R.text.Set(fCur); break;
  case 2: R.name.Set(fCur); break;
  case 3: R.prompt.Set(fCur); break;
  case 8: R.layer.Set(fCur); break;
  case 10: R.p1.x = ValueAsFloat(); break;
  case 20: R.p1.y = ValueAsFloat(); break;
  case 30: R.p1.z = ValueAsFloat(); break;
  case 11: R.p2.x = ValueAsFloat(); break;
  case 21: R.p2.y = ValueAsFloat(); break;
  case 31: R.p2.z = ValueAsFloat(); break;
  case 12: R.p3.x = ValueAsFloat(); break;
  case 22: R.p3.y = ValueAsFloat(); break;
  case 32: R.p3.z = ValueAsFloat(); break;
  case 13: R.p4.x = ValueAsFloat(); break;
  case 23: R.p4.y = ValueAsFloat(); break;
  case 33: R.p4.z = ValueAsFloat(); break;
  case 38: R.elevation = ValueAsFloat(); break;
  case 39: R.thickness = ValueAsFloat(); break;
  case 40: R.height = ValueAsFloat(); break;
  case 41: R.scaleX = ValueAsFloat(); break;
  case 42: R.scaleY = ValueAsFloat(); break;
  case 43: R.scaleZ = ValueAsFloat(); break;
  case 50: R.angle1 = ValueAsFloat(); break;
  case 51: R.angle2 = ValueAsFloat(); break;
  case 62: R.colour = std::max(ValueAsInteger(), 0); break;  // a negative number (layer off) reads 0
  case 66: R.attribsFollow = ValueAsInteger(); break;
  case 70: R.flags = ValueAsInteger(); break;
  case 71: R.i71 = ValueAsInteger(); break;
  case 72: R.i72 = ValueAsInteger(); break;
  case 73: R.i73 = ValueAsInteger(); break;
  case 74: R.i74 = ValueAsInteger(); break;
  case 210: R.extrusion.x = ValueAsFloat(); break;
  case 220: R.extrusion.y = ValueAsFloat(); break;
  case 230: R.extrusion.z = ValueAsFloat(); break;
  default: break;
  }
}

bool DXF_Reader::ReadRecordOnLayer(abstract_entity& R, int32_t& LayerIdx)
{
  if (!ReadRecord(R))
    return false;
  LayerIdx = LayerIndex(R.layer.View());
  return true;
}

template <class T>
void FillText(T& E, const abstract_entity& R)
{
  E.SetColourNumber(R.colour);
  E.Pt = R.p1;
  // A second point at the origin counts as not given, since Reset leaves exactly that value; the
  // text is then aligned at its insertion point.
  E.Align = R.p2 == DXF_Point{} ? R.p1 : R.p2;
  E.Height = R.height;
  E.HJustify = R.i72;
  E.Text = R.text.Bytes();
  E.SetAxis(R.extrusion);
}

template <class T>
void FillAttrib(T& E, const abstract_entity& R)
{
  FillText(E, R);
  // Replaces what FillText stored: for attributes Text is the tag (code 2) and Value is the text
  // (code 1).
  E.Text = R.name.Bytes();
  E.Value = R.text.Bytes();
  E.Visible = (R.flags & 1) == 0;
}

void FillFace(Polyline_& E, const abstract_entity& R)
{
  E.SetColourNumber(R.colour);
  E.Closed = true;
  E.Vertices = {R.p1, R.p2, R.p3};
  // A fourth corner equal to the third is the DXF way to write a triangle, so it is left out.
  if (!(R.p3 == R.p4))
    E.Vertices.push_back(R.p4);
}

std::unique_ptr<DXF_Entity> DXF_Reader::BuildSimple(std::string_view Name, const abstract_entity& R)
{
  if (Name == "POINT") {
    auto e = std::make_unique<Point_>();
    e->SetColourNumber(R.colour);
    e->Pt = R.p1;
    e->SetAxis(R.extrusion);
    return e;
  }
  if (Name == "TEXT") {
    auto e = std::make_unique<Text_>();
    FillText(*e, R);
    return e;
  }
  if (Name == "LINE") {
    auto e = std::make_unique<Line_>();
    e->SetColourNumber(R.colour);
    e->Pt = R.p1;
    e->End = R.p2;
    // No axis is set: DXF gives the ends of a LINE in world coordinates, and the same holds for
    // 3DFACE below.
    return e;
  }
  if (Name == "3DFACE") {
    auto e = std::make_unique<Face3D_>();
    FillFace(*e, R);
    return e;
  }
  if (Name == "SOLID") {
    auto e = std::make_unique<Solid_>();
    FillFace(*e, R);
    e->Thickness = R.thickness;
    e->SetAxis(R.extrusion);
    return e;
  }
  if (Name == "CIRCLE" || Name == "ARC") {
    std::unique_ptr<Circle_> e;
    if (Name == "ARC") {
      auto a = std::make_unique<Arc_>();
      a->StartAngle = Radians(R.angle1);
      a->EndAngle = Radians(R.angle2);
      e = std::move(a);
    } else {
      e = std::make_unique<Circle_>();
    }
    e->SetColourNumber(R.colour);
    e->Pt = R.p1;
    e->Radius = R.height;
    e->SetAxis(R.extrusion);
    return e;
  }
  if (Name == "ATTDEF") {
    auto e = std::make_unique<Attdef_>();
    FillAttrib(*e, R);
    e->Prompt = R.prompt.Bytes();
    return e;
  }
  // What is left is ATTRIB. A name added to the list in ReadEntity without a branch above would
  // end up here as an attribute.
  auto e = std::make_unique<Attrib_>();
  FillAttrib(*e, R);
  return e;
}

// True means EndName was reached. False means reading goes on, with Out left empty when the entity
// isn't supported or was dropped.
bool DXF_Reader::ReadEntity(std::string_view EndName, std::unique_ptr<DXF_Entity>& Out, int32_t& LayerIdx)
{
  const std::string_view name = fCur;
  if (name == EndName)
    return true;
  static constexpr std::string_view simple[] = {"POINT", "TEXT", "LINE", "3DFACE", "SOLID",
                                                "CIRCLE", "ARC", "ATTDEF", "ATTRIB"};
  if (name == "INSERT") {
    if (!ReadInsert(Out, LayerIdx))
      throw DXF_read_exception(QStringLiteral("Error reading INSERT entity"), fLine);
    return false;
  }
  if (name == "POLYLINE") {
    if (!ReadPolyline(Out, LayerIdx))
      throw DXF_read_exception(QStringLiteral("Error reading POLYLINE entity"), fLine);
    return false;
  }
  for (std::string_view s : simple) {
    if (name != s)
      continue;
    if (!ReadRecordOnLayer(fRec, LayerIdx))
      throw DXF_read_exception(QStringLiteral("Error reading %1 entity").arg(QLatin1String(s.data(), qsizetype(s.size()))),
                               fLine);
    // Uses s and not name: name may be a view into fLineBuf, which reading the record has
    // overwritten.
    Out = BuildSimple(s, fRec);
    return false;
  }
  return false;  // not read here: its pairs are passed over
}

bool DXF_Reader::ReadInsert(std::unique_ptr<DXF_Entity>& Out, int32_t& LayerIdx)
{
  if (!ReadRecordOnLayer(fRec, LayerIdx))
    return false;
  std::vector<std::unique_ptr<Attrib_>> attribs;
  bool ok = true;
  if (fRec.attribsFollow == 1) {
    for (;;) {
      // ReadRecord has pushed back the code 0 pair behind each ATTRIB, so a different code here
      // means the sequence is broken.
      if (NextCode() != 0) {
        ok = false;
        break;
      }
      if (fCur == "ATTRIB") {
        int32_t l;
        if (!ReadRecordOnLayer(fSub, l)) {
          ok = false;
          break;
        }
        auto a = std::make_unique<Attrib_>();
        FillAttrib(*a, fSub);
        // Keeps one more than the limit, just enough for the size test below to notice the excess
        // while the remaining ATTRIBs are still read past.
        if (attribs.size() <= size_t(Insert_::MaxAttribs))
          attribs.push_back(std::move(a));
      }
      // Not an else: after an ATTRIB record fCur already holds the name of what follows, and
      // NextCode then takes the pushed-back SEQEND.
      if (fCur == "SEQEND") {
        NextCode();
        break;
      }
    }
  }
  auto insert = std::make_unique<Insert_>();
  insert->SetColourNumber(fRec.colour);
  insert->BlockName = fRec.name.Bytes();
  insert->Rotation = Radians(fRec.angle1);
  // Reset leaves missing scales at 0, so 0 is read as the default of 1; otherwise the block would
  // collapse.
  insert->Scale = {fRec.scaleX == 0 ? 1 : fRec.scaleX, fRec.scaleY == 0 ? 1 : fRec.scaleY,
                   fRec.scaleZ == 0 ? 1 : fRec.scaleZ};
  insert->Pt = fRec.p1;
  // Must follow Rotation, Scale and Pt, which go into the matrix.
  insert->SetAxis(fRec.extrusion);
  if (attribs.size() > size_t(Insert_::MaxAttribs))
    throw EStreamError(QStringLiteral("This version only handles %1 ATTRIBs").arg(Insert_::MaxAttribs));
  insert->Attribs = std::move(attribs);
  // Blocks are looked up at once, so a block must be defined before it is inserted. This also
  // rules out longer loops: if B inserts A, A was read earlier and could not have found B.
  const auto it = fAnyBlock ? fBlocks.find(fRec.name.View()) : fBlocks.end();
  if (it == fBlocks.end())
    throw DXF_read_exception(QStringLiteral("Cannot reference an undefined BLOCK\r\n\r\n"
                                            "(File may not have been saved with BLOCKs)"),
                             fLine);
  if (it->second == fOpenBlock)
    throw DXF_read_exception(QStringLiteral("A block cannot insert itself: ") +
                                 QString::fromLatin1(fRec.name.s, fRec.name.n),
                             fLine);
  insert->Block = it->second;
  if (!ok)
    return false;
  Out = std::move(insert);
  return true;
}

// Reads the header, then VERTEX records up to SEQEND, and builds a polygon mesh (flag 16), a
// polyface mesh (flag 64) or a plain polyline.
bool DXF_Reader::ReadPolyline(std::unique_ptr<DXF_Entity>& Out, int32_t& LayerIdx)
{
  if (!ReadRecordOnLayer(fRec, LayerIdx))
    return false;
  const int32_t flags = fRec.flags;
  const bool mesh = (flags & 16) != 0;
  const bool face = !mesh && (flags & 64) != 0;
  std::vector<DXF_Point> vertices;
  std::vector<std::array<int32_t, 4>> faces;
  // Turns the file's vertex numbers, counted from 1 and negative for a hidden edge, into indexes
  // from 0: 3 and -3 both give 2, and an unused 0 gives -1. The 64-bit step keeps the most
  // negative value from overflowing.
  auto index = [](int32_t V) { return int32_t(std::llabs(int64_t(V)) - 1); };
  for (;;) {
    if (NextCode() < 0)
      return false;
    if (Is(0, "VERTEX")) {
      if (!ReadRecord(fSub))
        return false;
      const int32_t vf = fSub.flags;
      bool point = true;
      if (mesh) {
        // A vertex of a polygon mesh must carry flag 64; without it the whole polyline is refused.
        if (!(vf & 64))
          return false;
      } else if (face && !((vf & 64) && (vf & 128))) {
        // In a polyface mesh 64 and 128 together mark a corner point, and 128 alone marks a face
        // that refers to the points by number.
        if (vf & 128) {
          point = false;
          if (faces.size() >= kMaxFaces)
            throw DXF_read_exception(QStringLiteral("Polyface mesh contained more than %1 faces").arg(kMaxFaces),
                                     fLine);
          faces.push_back({index(fSub.i71), index(fSub.i72), index(fSub.i73), index(fSub.i74)});
        } else {
          return false;
        }
      }
      if (point) {
        if (vertices.size() >= kMaxVertices)
          throw DXF_read_exception(QStringLiteral("Polyline contained more than %1 vertices").arg(kMaxVertices),
                                   fLine);
        vertices.push_back(fSub.p1);
      }
    }
    if (!Is(0, "SEQEND"))
      continue;
    // After a VERTEX, SEQEND is the pushed-back pair, so this returns its code 0. When SEQEND was
    // read directly, with no VERTEX before it, this reads the pair behind it, and a code other
    // than 0 gets the polyline refused below.
    const int32_t after = NextCode();
    if (mesh) {
      const int64_t m = fRec.i71, n = fRec.i72;
      // 3 by 4 needs exactly 12 vertices. On a mismatch Out stays empty and the result is still
      // true, so the mesh is dropped without a message. The product is taken in 64 bits to avoid
      // overflow.
      if (m > 0 && n > 0 && m * n == int64_t(vertices.size())) {
        auto e = std::make_unique<Polygon_mesh_>();
        e->SetColourNumber(fRec.colour);
        e->M = int32_t(m);
        e->N = int32_t(n);
        e->ClosedM = (flags & 1) != 0;
        e->ClosedN = (flags & 32) != 0;
        e->Vertices = std::move(vertices);
        Out = std::move(e);
      }
    } else if (face) {
      auto e = std::make_unique<Polyface_mesh_>();
      e->SetColourNumber(fRec.colour);
      e->Vertices = std::move(vertices);
      e->Faces = std::move(faces);
      Out = std::move(e);
    } else {
      auto e = std::make_unique<Polyline_>();
      e->SetColourNumber(fRec.colour);
      e->Closed = (flags & 1) != 0;
      e->Vertices = std::move(vertices);
      // Needs Closed and Vertices in place: a polyline already flagged as closed keeps its
      // vertices as they are.
      e->ApplyClosingRule();
      e->SetAxis(fRec.extrusion);
      Out = std::move(e);
    }
    if (after != 0) {
      Out.reset();
      return false;
    }
    return true;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// DXF_Object
// ---------------------------------------------------------------------------

DXF_Object::DXF_Object(const QByteArray& Bytes, const QString& AName) : Name(AName) { Load(Bytes); }

DXF_Object::~DXF_Object() = default;

// The reader works directly on Bytes, which is needed only during this call, since names and texts
// are copied into the entities.
void DXF_Object::Load(const QByteArray& Bytes)
{
  DXF_Reader reader(Bytes.constData(), size_t(Bytes.size()));
  fRead = reader.ReadFile();
  ExtMax = reader.ExtMax;
  ExtMin = reader.ExtMin;
  // Moving the vector hands over the same layer objects, so the Block pointers held by inserts
  // stay valid as long as these layers live.
  Layers = std::move(reader.Layers);
}
