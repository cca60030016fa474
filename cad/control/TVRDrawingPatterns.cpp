// The drawing's built-in line patterns.

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TPattern.h"

namespace {

// The names shown to the user (menu captions of the polyline's pattern items).
const char* const kZigZagName = "Zig Zag";
const char* const kFlowerName = "Flower";
const char* const kSinusName = "Sinus";
const char* const kButtonsName = "Buttons";
const char* const kSquareName = "Square";
const char* const kMiniSinusName = "MiniSinus";

TDoublePoint XY(double X, double Y) { return TDoublePoint{X, Y, 0.0}; }

std::shared_ptr<TPattern> MakePattern(const char* Name, const TVector& Shape, double Length, double Gap)
{
  auto pattern = std::make_shared<TPattern>(&Shape, Length, Gap);
  pattern->Name = QString::fromLatin1(Name);
  return pattern;
}

}  // namespace

// Each block draws one period of a pattern that begins at X = 0, and the length given to
// MakePattern is the X extent of that period, such as 4 for a zigzag whose last point is (4, 0).
// The order of the blocks fixes the indexes that GetLinePattern takes.
void TVRDrawing::BuildLinePatterns()
{
  // Clearing first lets a repeated call replace the list instead of doubling it.
  fLinePatterns.clear();
  {
    TVector v(0.0);
    v.AddLineTo(XY(2, 2));
    v.AddLineTo(XY(4, 0));
    fLinePatterns.push_back(MakePattern(kZigZagName, v, 4, 0));
  }
  {
    TVector v(0.0);
    v.AddCurve(XY(3, 0), XY(0, 2), XY(3, 2));
    fLinePatterns.push_back(MakePattern(kFlowerName, v, 3, 0));
  }
  {
    TVector v(0.0);
    v.AddCurve(XY(3, 0), XY(0, 2), XY(3, 2));
    // The second curve is the first moved 3 along X with Y negated, so the length has to span both
    // halves, 6 in all.
    v.AddCurve(XY(6, 0), XY(3, -2), XY(6, -2));
    fLinePatterns.push_back(MakePattern(kSinusName, v, 6, 0));
  }
  {
    TVector v(0.0);
    v.AddObject(TVectorObject::CreateCircle(XY(1.5, 0), 1.5));
    fLinePatterns.push_back(MakePattern(kButtonsName, v, 3, 0.5));
  }
  {
    TVector v(0.0);
    v.AddObject(TVectorObject::CreatePolygon({XY(0, 0), XY(0, 3), XY(3, 3), XY(3, 0)}));
    fLinePatterns.push_back(MakePattern(kSquareName, v, 3, 0.5));
  }
  {
    TVector v(0.0);
    // These are the Sinus points halved, and so is the length, from 6 to 3.
    v.AddCurve(XY(1.5, 0), XY(0, 1), XY(1.5, 1));
    v.AddCurve(XY(3, 0), XY(1.5, -1), XY(3, -1));
    fLinePatterns.push_back(MakePattern(kMiniSinusName, v, 3, 0));
  }
}

int32_t TVRDrawing::GetLinePatternCount() const { return static_cast<int32_t>(fLinePatterns.size()); }

// An index outside the list gives null. The list keeps its share in the pattern, so callers must
// not delete the returned pointer.
TPattern* TVRDrawing::GetLinePattern(int32_t Index) const
{
  return Index >= 0 && Index < GetLinePatternCount() ? fLinePatterns[static_cast<size_t>(Index)].get() : nullptr;
}
