#pragma once
// Selecting the area of similar colour around a pixel of a 24-bit picture
// (the magic wand) and walking the border of a selection mask into a chain
// of pixel positions. The picture figure traces areas of its picture with
// these two steps.

#include <QImage>
#include <cstdint>
#include <vector>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

/// A grid of flags indexed [x][y]: Width columns of Height cells, one vector behind it.
class tbool2darray {
public:
  tbool2darray() = default;
  tbool2darray(int32_t AWidth, int32_t AHeight) { SetSize(AWidth, AHeight); }
  /// Every cell cleared; a negative size counts as 0.
  void SetSize(int32_t AWidth, int32_t AHeight);
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  bool Inside(int32_t X, int32_t Y) const { return X >= 0 && Y >= 0 && X < fWidth && Y < fHeight; }
  /// The cell (X, Y); the caller keeps X and Y inside.
  uint8_t& operator()(int32_t X, int32_t Y) { return fCells[static_cast<size_t>(X) * fHeight + Y]; }
  uint8_t operator()(int32_t X, int32_t Y) const { return fCells[static_cast<size_t>(X) * fHeight + Y]; }
  /// Number of set cells.
  int64_t CountSet() const;

private:
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  std::vector<uint8_t> fCells;
};

/// The work queue of one fill: pixel positions still to examine.
struct TMagicWandQueue {
  std::vector<int32_t> X;
  std::vector<int32_t> Y;
  /// Index of the next entry to examine.
  size_t Next = 0;
};

/// Marks in Mask every pixel 4-connected to the seed through pixels whose
/// red, green and blue each differ from Colour by at most 150 x Tolerance.
/// The seed itself is marked only when a marked neighbour reaches it again.
/// Nothing happens when the seed lies outside the bitmap or the mask is
/// smaller than the bitmap. The queue grows as the fill's frontier needs.
void MagicWandFill(const QImage& Bitmap, int32_t SeedX, int32_t SeedY, TColor Colour, double Tolerance,
                   tbool2darray& Mask);

/// The pixels and the colour bounds one fill compares against.
struct TMagicWandSource {
  /// A Format_RGB888 bitmap.
  TMagicWandSource(const QImage& Bitmap, TColor Colour, double Tolerance);
  const uchar* Bits = nullptr;
  qsizetype Stride = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t R = 0, G = 0, B = 0;
  double Limit = 0;
};

/// Examines the four neighbours of (X, Y) in the order right, left, down, up:
/// each one inside the bitmap, not yet marked and similar to Colour is marked
/// and queued. Bitmap must be Format_RGB888.
void MagicWandStep(const QImage& Bitmap, int32_t X, int32_t Y, TColor Colour, double Tolerance,
                   tbool2darray& Mask, TMagicWandQueue& Queue);
/// The same step against a source prepared once for the whole fill.
void MagicWandStep(const TMagicWandSource& Source, int32_t X, int32_t Y, tbool2darray& Mask, TMagicWandQueue& Queue);

/// Walks the border of the marked area into Outline (mask positions): the
/// first border cell in row order is the start, the walk steps to the first
/// border neighbour not yet walked. Closed tells whether the walk ended next
/// to its start. The outermost rows and columns of the mask are never border.
void TraceMaskOutline(const tbool2darray& Mask, TPointArr& Outline, bool& Closed);
