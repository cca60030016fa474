#pragma once
// Device regions: sets of whole device pixels, built from polygons,
// rectangles, ellipses and paths, combined, tested and bounded. They stand in
// for the platform's region handles; hit tests of figures run on them.
//
// Pixel rule (as for the platform's regions): a rectangle (L, T, R, B) covers
// the pixels L <= x < R, T <= y < B; a polygon covers the pixels whose centre
// lies inside it, under the alternate or winding fill rule.

#include <QPainterPath>
#include <QRegion>
#include <cstddef>
#include <optional>

#include "cad/foundation/VRTypes.h"

enum TRegionFill : uint8_t { rfAlternate, rfWinding };
/// How two regions combine (the platform's codes 1-5).
enum TRegionCombine : uint8_t { rcAnd = 1, rcOr = 2, rcXor = 3, rcDiff = 4, rcCopy = 5 };

/// A device region (a value: copies are cheap and independent).
class TRegion {
public:
  /// The empty region.
  TRegion() = default;
  explicit TRegion(QRegion R) : fRegion(std::move(R)) {}

  /// Polygon of the points (closed implicitly); fewer than 3 points give an empty region.
  static TRegion Polygon(const TPoint* Points, size_t Count, TRegionFill Fill = rfAlternate);
  static TRegion Polygon(const TPointArr& Points, TRegionFill Fill = rfAlternate);
  /// Rectangle (X1, Y1)-(X2, Y2), corners in any order, right and bottom edges excluded.
  static TRegion Rect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  /// Ellipse inscribed in the box (X1, Y1)-(X2, Y2).
  static TRegion Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  /// The area inside a device path (curves flattened), under the path's fill rule.
  static TRegion Path(const QPainterPath& Path);

  bool IsEmpty() const { return fRegion.isEmpty(); }
  /// True when the pixel (X, Y) belongs to the region.
  bool Contains(int32_t X, int32_t Y) const { return fRegion.contains(QPoint(X, Y)); }
  /// Smallest rectangle around the region (right and bottom exclusive); all 0 when empty.
  TRect Bounds() const;
  /// This region becomes A op B (A or B may be this region itself).
  void Combine(const TRegion& A, const TRegion& B, TRegionCombine Op);
  /// This region becomes this op Other.
  void CombineWith(const TRegion& Other, TRegionCombine Op) { Combine(*this, Other, Op); }
  void Offset(int32_t DX, int32_t DY) { fRegion.translate(DX, DY); }
  /// Same pixels.
  bool operator==(const TRegion& Other) const { return fRegion == Other.fRegion; }
  /// Number of pixels covered (for tests and diagnostics).
  int64_t Area() const;

  const QRegion& ToQRegion() const { return fRegion; }

private:
  QRegion fRegion;
};

/// The in-out region argument of drawing operations. It holds 0 (the caller
/// asks for a new region: the operation makes one and the caller owns it from
/// then on), 1 (no region is wanted: the operation leaves it alone) or a region
/// the caller already holds (also left alone).
class TRegionHandle {
public:
  /// Holds 0: the next operation that can make a region makes one here.
  TRegionHandle() = default;
  /// From the raw codes: 0 asks for a region, 1 says none is wanted.
  static TRegionHandle FromCode(int Code) { return Code == 1 ? None() : TRegionHandle(); }
  /// Holds 1: no region wanted.
  static TRegionHandle None()
  {
    TRegionHandle h;
    h.fNoneWanted = true;
    return h;
  }

  /// 0 on entry: an operation should make a region into this handle.
  bool WantsRegion() const { return !fNoneWanted && !fRegion; }
  /// 1: the caller said no region is wanted.
  bool NoneWanted() const { return fNoneWanted; }
  /// A real region is held (neither 0 nor 1).
  bool HasRegion() const { return fRegion.has_value(); }
  /// The raw code: 0, 1, or 2 for a held region.
  int Code() const { return fRegion ? 2 : (fNoneWanted ? 1 : 0); }
  /// The held region, nullptr for 0 and 1.
  const TRegion* Get() const { return fRegion ? &*fRegion : nullptr; }
  TRegion* Get() { return fRegion ? &*fRegion : nullptr; }

  /// Stores R when the handle holds 0 and answers true; otherwise changes nothing.
  bool Offer(TRegion R)
  {
    if (!WantsRegion())
      return false;
    fRegion = std::move(R);
    return true;
  }
  /// Frees the held region and goes back to 0.
  void Reset()
  {
    fRegion.reset();
    fNoneWanted = false;
  }

private:
  std::optional<TRegion> fRegion;
  bool fNoneWanted = false;
};
