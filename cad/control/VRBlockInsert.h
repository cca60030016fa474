#pragma once
// Putting a block record into a drawing, for every kind of insert: the
// user's (block files, block tools, dropped blocks) as an edit, and the
// templates of generated sheets, which are only added.

#include <QString>
#include <cstdint>
#include <functional>

class TBlock;
class TStream;
class TVRDrawing;

/// What an insertion does besides reading and placing the block.
struct TBlockInsert {
  /// The user's edit: the selection replaced by the block, the map-scale
  /// rescale as RescaleToMap says, OnObjectInserted, one undo step and the
  /// modified mark. Without it the block is only added.
  bool AsEdit = true;
  /// Runs on the block as read, before it is placed and before the drawing
  /// names its members anew (members are found by their stored names here).
  std::function<void(TBlock&)> Prepare;
};

/// The block record at the stream's position put into D with the centre of
/// its bounds at (X, Y) (the page centre for (-1, -1)), flipped to D's zero
/// corners, named after the block and its identity number, kept in ratio,
/// its members moved to the layer when they all share one. nullptr (nothing
/// changed) when the record is not a block; EStreamError for a damaged one.
TBlock* PlaceBlock(TVRDrawing& D, int32_t LayerIndex, TStream& Stream, double X, double Y, const TBlockInsert& How);
/// PlaceBlock from a block file; nullptr when the file does not begin as a
/// block file. A file that cannot be read raises EStreamError.
TBlock* PlaceBlockFile(TVRDrawing& D, int32_t LayerIndex, const QString& FileName, double X, double Y,
                       const TBlockInsert& How);
