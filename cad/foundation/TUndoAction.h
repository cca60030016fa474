#pragma once
// One undo record of a drawing. The drawing fills it and decides what its
// entries mean by kind; the record owns only the figure records (bytes) it
// keeps for kind 0. Figures are never owned here: a figure taken out of the
// drawing stays alive through its undo reference count until the drawing
// releases the record.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/Stream.h"

class TFigure;

/// The kind of change an undo record stands for (stored as a byte).
enum TUndoKind : uint8_t {
  ukModify = 0,   ///< figures modified: Before/After hold their records
  ukInsert = 1,   ///< figures inserted
  ukDelete = 2,   ///< figures deleted
  ukOrder = 3,    ///< drawing order changed: Before/After hold list positions
  ukGroup = 4,    ///< figures grouped: Figures holds the groups
  ukUngroup = 5,  ///< a group dissolved: Figures holds the groups
  ukClip = 6,     ///< pictures clipped: Before holds the clipping figures
  ukUnclip = 7,   ///< clipping removed: Before holds the former clipping figures
  ukReplace = 8   ///< figures replaced: Before holds the new figures
};

/// An entry of the second or third list: a figure (not owned), a position in
/// the figure list, or a figure record (owned).
using TUndoEntry = std::variant<TFigure*, int32_t, std::unique_ptr<TMemoryStream>>;

/// One undoable step of a drawing.
class TUndoAction {
public:
  /// Stores the kind; empty lists, Chain 0.
  explicit TUndoAction(uint8_t Kind);
  TUndoAction(const TUndoAction&) = delete;
  TUndoAction& operator=(const TUndoAction&) = delete;
  /// Releases the lists and the records they own; never the figures.
  ~TUndoAction();

  uint8_t Kind = ukModify;
  /// The figures concerned (not owned).
  std::vector<TFigure*> Figures;
  /// Second list, by kind.
  std::vector<TUndoEntry> Before;
  /// Third list, by kind.
  std::vector<TUndoEntry> After;
  /// 0 alone; 1 undoing goes on to the next older record; 2 redoing goes on to the next newer one.
  int32_t Chain = 0;

  /// The figure at Index of List; nullptr when the entry is not a figure or out of range.
  static TFigure* FigureOf(const std::vector<TUndoEntry>& List, size_t Index);
  /// The position at Index of List; -1 when the entry is not a position or out of range.
  static int32_t PositionOf(const std::vector<TUndoEntry>& List, size_t Index);
  /// The record at Index of List; nullptr when the entry is not a record or out of range.
  static TMemoryStream* RecordOf(const std::vector<TUndoEntry>& List, size_t Index);

  /// True when Figure appears in any list.
  bool Holds(const TFigure* Figure) const;
  /// Replaces every reference to Figure by nullptr, so that nothing dangles
  /// once the drawing frees it (the lists keep their lengths and orders).
  void ForgetFigure(const TFigure* Figure);
};
