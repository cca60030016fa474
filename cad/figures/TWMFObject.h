#pragma once
// The metafile figure: an enhanced metafile held inside the figure (stored in
// its record, so a drawing never depends on the metafile's file after
// insertion), drawn stretched into a four-corner box that can be moved,
// turned, mirrored and scaled like any figure.
//
// Record: the base record, then 180 FileName, 90 brush style (byte),
// 20 brush colour, 150 the enhanced-metafile bytes (32-bit length and bytes).

#include <QString>
#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"
#include "platform/Metafile.h"

/// An enhanced metafile in a four-corner box.
class TWMFObject : public TFigure {
public:
  /// The class object of TWMFObject: shape kind 2, a tool that commits at the first click.
  class TClass : public TFigureClassOf<TWMFObject, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TWMFObject"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
    bool IsMetafileKind() const override { return true; }
    /// The tool's trace: an empty metafile figure at the point (mode 0, no drawing, no layer).
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// Asks for a metafile file and makes the figure at the trace's corner 1; nullptr when cancelled.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// The filter of the tool's open dialog.
  static inline const QString FileFilter = QStringLiteral("Windows Metafiles (*.emf;*.wmf)|*.emf;*.wmf");

  /// The base construction only (the factory reads the rest from a record).
  TWMFObject(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// All four corners at (X, Y); in mode 1 the metafile is read from the file
  /// (EMetafileError when it cannot be) and the corners take its world size.
  TWMFObject(const QString& AMetafileFile, double X, double Y, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A figure holding a copy of the metafile, laid out from (X, Y) as above; no file name.
  static std::unique_ptr<TWMFObject> CreateFromMetafile(const TMetafile& AMetafile, double X, double Y,
                                                         TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);

  /// The world size of a metafile (millimetres from its frame), signed by the zero corners.
  static void MetafileWorldSize(const TMetafile& AMetafile, int32_t AHorzZero, int32_t AVertZero, double& Width,
                                double& Height);

  // --- Overrides of the figure's operations ----------------------------

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return true; }
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  /// The box outline (unless pen and brush are both clear), then the metafile.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  bool HitTest(double X, double Y) override;
  std::unique_ptr<TFigure> Clone() override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  /// One item, "Clone As Edit-Objects".
  void BuildContextMenu(QMenu* Menu, int32_t& NextTag) override;
  void RunContextMenuItem(int32_t Tag) override;

  /// Turns a copy of the picture into editable figures on the drawing's
  /// active layer, grouped at the page centre; the figure itself stays.
  /// The group's identity number, 0 when nothing came out.
  int32_t CloneAsEditObjects();

  // --- Data ----------------------------------------------------------------

  /// The metafile file's name without its folder; empty for a metafile given in memory.
  QString FileName;
  /// The picture (always present).
  std::unique_ptr<TMetafile> Metafile;

private:
  /// Corners laid out from (X, Y) by the world size of the metafile.
  void LayOutCorners(double X, double Y);
};
