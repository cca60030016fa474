#pragma once
// The line figure of one pipe segment on the isometric sheet: a plain line
// that remembers its segment and the distances at which other pipe lines
// cross it, where it is drawn interrupted.

#include <cstdint>
#include <vector>

#include "cad/figures/TLine.h"

class TPipePath;

/// One segment's line of the isometric scheme.
class TOrnaLine : public TLine {
public:
  /// The class object of TOrnaLine.
  class TClass : public TFigureClassOf<TOrnaLine, TLine::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TOrnaLine"), &TLine::StaticClass()) {}
  };
  static const TFigureClass& StaticClass();

  /// The base construction only (the factory reads the rest from a record).
  TOrnaLine(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A line from (X1, Y1) to (X2, Y2) with the given pen, no row ends.
  TOrnaLine(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
            TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  /// The segment's display number, its line number when that is 0.
  int32_t LineNumber = 0;
  /// The segment's index in the network's segment list.
  int32_t SegmentIndex = -1;
  /// The segment (not owned).
  TPipePath* Segment = nullptr;
  /// The line's length on the sheet when it was made.
  double SheetLength = 0;
  /// Distances from the start point at which the line is interrupted, ascending.
  std::vector<double> Breaks;

  /// The line's defaults, no breaks.
  void SetDefaults() override;
  /// Adds a break distance; the list stays ascending whatever the order of the calls.
  void AddBreak(double Distance);
};
