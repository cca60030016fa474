#pragma once
// The figures a sheet builder makes before it hands them to the drawing:
// boxes, rules and texts in sheet coordinates (millimetres, X right, Y
// down), measured with the target drawing's engine, collected in order.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "cad/figures/TFigure.h"
#include "cad/foundation/VRTypes.h"


class TBlock;
class TRichText;
class TText;
class TVRDrawing;

/// Figures of one sheet, owned until they are added to the drawing.
class TSheetFigures {
public:
  explicit TSheetFigures(TVRDrawing& Drawing) : D(Drawing) {}

  /// A rectangle with a black outline; White gives it a solid white brush, else it is clear.
  TFigure* Box(double X1, double Y1, double X2, double Y2, bool White = false);
  TFigure* Rule(double X1, double Y1, double X2, double Y2, int32_t PenWidth = 1);
  /// A text whose box has its top left at (X, Y), Turkish character set.
  TText* Text(const QString& S, double X, double Y, double Height, bool Bold = false,
              const QString& Font = QStringLiteral("Arial"));
  /// A text whose box is centred on (X, Y) (TText::CreateCentered, measured bold when asked).
  TText* Centred(const QString& S, double X, double Y, double Height, bool Bold = false,
                 const QString& Font = QStringLiteral("Arial"));
  /// Width of a figure's bounds.
  static double Width(TFigure* Figure);
  /// Moves every figure collected so far.
  void MoveAll(double DX, double DY);
  /// Union of the bounds of every figure collected; all 0 when there is none.
  TDoubleRect Bounds() const;
  /// Hands every figure to the drawing on layer 0, none selected, in order.
  void AddToDrawing();

  TVRDrawing& D;
  std::vector<std::unique_ptr<TFigure>> Figures;

private:
  TFigure* Keep(std::unique_ptr<TFigure> Figure);
};

/// A rich-text figure of markup Lines in FontSize points appended to D's
/// figure list (no undo record), its box from (0, 0) to (30, Y) before it
/// takes the size of its text by being drawn once; Width and Height get the
/// size of its bounds. Report sheets place it and what follows beside it.
TRichText* AddRichTextFigure(TVRDrawing& D, const QStringList& Lines, int32_t FontSize, double Y, double& Width,
                             double& Height);

/// The block of a template file, turned to D's zero corners, for D's base
/// layer; nullptr when the name is empty or the file holds no block.
/// EStreamError (with the block reader's message) for a damaged file.
std::unique_ptr<TBlock> ReadSheetTemplate(TVRDrawing& D, const QString& File);
