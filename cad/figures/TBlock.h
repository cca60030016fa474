#pragma once
// A block is a named group that travels in a block file together with the
// map scale and the zero corners of the drawing it was made in, so that it
// can be inserted into another drawing (flipped to that drawing's zero
// corners and rescaled to its map scale).
//
// Record: the group record, then 180 BlockName, 95 VertZero, 96 HorzZero
// (bytes, read into StoredVertZero and StoredHorzZero) and 220 MapScale. A
// legacy item 25 (integer) sets MapScale to its value; other strings of
// 181-219 are read and dropped.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TFigureGrp.h"

/// A named group stored in a block file.
class TBlock : public TFigureGrp {
public:
  /// The class object of TBlock.
  class TClass : public TFigureGrp::TClass {
  public:
    TClass() : TFigureGrp::TClass(QStringLiteral("TBlock"), &TFigureGrp::StaticClass()) {}
    std::unique_ptr<TFigure> NewInstance(TLayer* Layer, uint8_t Mode, TVRDrawing* Drawing) const override;
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TBlock(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// An empty block (Mode 1) with its defaults; MapScale from the drawing when there is one.
  TBlock(TLayer* ALayer, TVRDrawing* ADrawing);

  /// Writes the block record with Figures as its members: the figures stay
  /// where they are (the block neither owns nor changes them). The outline
  /// points are the union of their bounds.
  void SaveToStreamWithMembers(TStream& Stream, const std::vector<TFigure*>& Figures);

  // --- Overrides -------------------------------------------------------------

  void GetTypeName(QString& Text) override;
  /// The group's defaults, then MapScale (1, or the drawing's).
  void SetDefaults() override;
  /// BlockName followed by the decimal Identity; members named anew.
  QString MakeUniqueName() override;
  /// A block with cloned members, the same Angle, LabelText, stored zero
  /// corners, BlockName and MapScale.
  std::unique_ptr<TFigure> Clone() override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  // --- Data -----------------------------------------------------------------

  QString BlockName;
  /// VertZero of the block when it was written.
  uint8_t StoredVertZero = 0;
  /// HorzZero of the block when it was written.
  uint8_t StoredHorzZero = 0;
  /// The map scale of the drawing the block came from.
  double MapScale = 1.0;

private:
  void WriteBlockItems(TStream& Stream);
};
