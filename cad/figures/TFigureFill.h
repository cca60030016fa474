#pragma once
// The fill object of a closed figure: what the figure's own fill kinds
// (hatches, gradients, tiled patterns, pictures) build and keep between
// drawings. The figure owns it; it is never stored, only rebuilt from the
// figure's fill settings. The change-detecting setters invalidate only what a
// new value really changes, so an unchanged figure is drawn from what was
// built before.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "cad/foundation/VRTypes.h"
#include "platform/Colors.h"

class TFigure;
class TFigureGrp;
class TVRDrawEngine;

/// Most members a hatch group may get; a hatch that needs more draws only its back colour.
constexpr int64_t kMaxHatchMembers = 100000;
/// Most pixels of one tile bitmap; a larger tiled fill is drawn with a texture brush instead.
constexpr int64_t kMaxTileBitmapPixels = 4'000'000;

/// The built fill of a figure (owned by the figure).
class TFigureFill {
public:
  /// Kind and sub-kind, the spacing (the tile scale code is the spacing
  /// rounded); ForeColor from the figure's brush colour, BackColor clNone,
  /// a solid line of width 1, Dirty.
  TFigureFill(TFigure* AFigure, uint8_t SubKind, uint8_t AKind, double Spacing);
  ~TFigureFill();
  TFigureFill(const TFigureFill&) = delete;
  TFigureFill& operator=(const TFigureFill&) = delete;

  /// Dirty on; the hatch group and both bitmaps freed.
  void Invalidate();
  /// Frees what was built and builds what Kind needs; Dirty cleared for kinds 0-4.
  void Rebuild();
  /// Moves the hatch members with the figure.
  void Move(double DX, double DY);
  /// Nothing: bitmaps are rebuilt from the new bounds, a hatch keeps its
  /// members until the next invalidation.
  void Rotate() {}
  void Scale() {}
  /// Draws the fill inside the clip the figure set (rebuilds first when Dirty).
  void Draw(TVRDrawEngine& Engine, bool Grayed);

  // --- Change-detecting setters ------------------------------------------

  /// A new kind, or a new sub-kind of the same kind (not compared for kinds
  /// 0 and 1), stores the sub-kind and invalidates.
  void SetKind(uint8_t AKind, uint8_t SubKind);
  /// Kind 4 with picture 25 and Name; invalidates unless that is already so.
  void SetPictureFile(const QString& Name);
  /// Recolours the hatch members; invalidates a gradient.
  void SetForeColor(TColor Color);
  /// Invalidates a gradient.
  void SetBackColor(TColor Color);
  /// Invalidates a hatch.
  void SetHatchSpacing(double Spacing);
  /// Invalidates a tiled fill.
  void SetTextureScale(int32_t Code);
  /// Restyles the hatch members.
  void SetLineStyle(uint8_t Style, int32_t Width);

  /// How many times Rebuild ran (what the tests count).
  int32_t RebuildCount() const { return fRebuildCount; }
  /// Pixels per world unit of a tiled fill for a scale code: 6 for 1 and
  /// less, 4 for 2, 3 for 3 and more.
  static int32_t TilePixelsPerUnit(int32_t Code);
  /// The 128 x 128 tile of a picture file that cannot be read: a black cross
  /// of two 2-pixel lines from corner to corner on white.
  static QImage MissingPictureTile();
  /// The picture of a regular file, read through an allocation limit; a null
  /// image for a file that is missing, not a regular file, or unreadable.
  static QImage LoadPictureTile(const QString& FileName);

  TFigure* Figure = nullptr;  ///< the filled figure (not owned)
  double HatchSpacing = 2.0;
  int32_t TextureScale = 2;
  uint8_t Kind = 0;
  uint8_t HatchKind = 0;
  uint8_t GradientKind = 0;
  uint8_t TextureIndex = 0;
  QString PictureFile;
  TColor ForeColor = clBlack;
  TColor BackColor = clNone;
  std::unique_ptr<TFigureGrp> HatchGroup;
  uint8_t LineStyle = 0;
  int32_t LineWidth = 1;
  QImage GradientBitmap;
  QImage TileBitmap;
  /// A tiled fill too large for one bitmap: the tile alone, laid with a brush.
  QImage BrushTile;
  bool Dirty = true;

private:
  void StoreSubKind(uint8_t SubKind);
  uint8_t SubKindOf() const;
  void BuildHatchGroup();
  void BuildGradient();
  void BuildTiles();
  void DrawTilesWithBrush(TVRDrawEngine& Engine, const TDoubleRect& Bounds);

  int32_t fRebuildCount = 0;
  double fTileWidth = 0;   ///< world bounds times pixels per unit, for the brush path
  double fTileHeight = 0;
};
