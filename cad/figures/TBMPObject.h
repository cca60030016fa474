#pragma once
// The picture figure: a raster picture held as a 24-bit bitmap inside the
// figure (stored in its record, so a drawing never depends on the picture
// file after insertion), laid into a four-corner box that can be turned,
// scaled, mirrored, flipped, sheared and drawn transparent. A closed figure
// can be handed to the picture as its clip figure; the picture then owns it
// (it is not in the drawing's figure list) and selects, moves, turns,
// scales and stores it with itself, as ClipMode says.
//
// Record: the base record, then 180 FileName, 90 FlippedVertical,
// 91 FlippedHorizontal, 92 Transparent, 93 Skewed, 94 ExtraFlag (flag
// bytes), 150 the picture as a BMP file image and, only with a clip figure,
// 151 the clip figure's whole figure record.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "cad/figures/TFigure.h"
#include "cad/figures/TFigureFactory.h"

/// A raster picture in a four-corner box, with an optional clip figure.
class TBMPObject : public TFigure {
public:
  /// The class object of TBMPObject: shape kind 2, the picture tool.
  class TClass : public TFigureClassOf<TBMPObject, TFigureClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TBMPObject"), &TFigure::StaticClass()) {}
    uint8_t GetShapeKind() const override { return 2; }
    /// The picture tool's trace: a trace picture at the point (no file, no drawing, no layer).
    std::unique_ptr<TFigure> StartTool(TVRDrawing* Drawing, double X, double Y) const override;
    /// Asks for a picture file and makes the picture at the trace's corner 1
    /// (KeepRatio set); nullptr when cancelled or for a metafile.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  /// Resolution taken for pictures that give none (dots per inch).
  static constexpr int32_t DefaultDpi = 180;
  /// The message shown for a file the picture loader rejects.
  static inline const QString InvalidPictureText = QStringLiteral("Not a Valid Picture Format");

  /// The base construction only (the factory reads the rest from a record).
  TBMPObject(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A picture from a file with corner 1 at (X, Y). In mode 1 the file is
  /// read: a missing file gives an empty picture, a file the loader rejects
  /// shows InvalidPictureText and gives a 10 x 10 picture; any other read
  /// error raises EStreamError.
  TBMPObject(const QString& APictureFile, double X, double Y, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// A picture holding a 24-bit copy of Bitmap (180 dots per inch), corner 1 at (X, Y).
  static std::unique_ptr<TBMPObject> CreateFromBitmap(const QImage& Bitmap, double X, double Y, TLayer* ALayer,
                                                      uint8_t AMode, TVRDrawing* ADrawing);
  /// Frees the clip figure after the drawing forgot it.
  ~TBMPObject() override;

  // --- Operations of the picture -------------------------------------------

  /// Sets Transparent and Modified.
  void SetTransparent(bool Flag);
  /// Reverses the pixel rows and toggles FlippedVertical.
  void FlipVertical();
  /// Reverses the pixel columns and toggles FlippedHorizontal.
  void FlipHorizontal();
  /// The four corners become independent (shear instead of turn).
  void Skew();
  /// Hands a closed figure (owned from now on) to the picture as its clip
  /// figure; a clip figure held before is returned to the caller.
  std::unique_ptr<TFigure> SetClipFigure(std::unique_ptr<TFigure> Figure);
  /// Gives the clip figure back to the caller; the picture has none after.
  std::unique_ptr<TFigure> TakeClipFigure();
  /// When the picture is hit at (X, Y): the area of similar colour around
  /// the point (tolerance 0.3) as a new closed polyline of the picture's
  /// layer and drawing (black pen of width 2, clear brush); otherwise nullptr.
  std::unique_ptr<TFigure> TraceAreaAt(double X, double Y);
  /// The outline, in world points, of the area of similar colour around P as
  /// the picture shows on screen; traced at a lower resolution when the
  /// picture on screen is larger than a picture cache may be. Empty without
  /// a drawing, a picture or an area.
  TDoublePointArr TraceAreaOutline(const TDoublePoint& P, double Tolerance);
  /// A clip figure exists and ClipMode is not 0: edits act on the clip figure.
  bool InClipModes() const { return ClipFigure && ClipMode != 0; }
  /// The world size of a picture of the given pixels and resolution, signed
  /// by the zero corners (a millimetre per world unit).
  static void PictureWorldSize(int32_t PixelWidth, int32_t PixelHeight, int32_t Dpi, int32_t AHorzZero,
                               int32_t AVertZero, double& Width, double& Height);

  // --- Overrides of the figure's operations ----------------------------

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  bool IsClosed() override { return true; }
  bool EditDialog() override { return false; }
  bool ToolMouseUp(int32_t ClickCount, double X, double Y) override;
  void BuildOutlinePath(TVRDrawEngine& Engine) override;
  /// The picture inside the outline (two silver diagonals when grayed).
  void DrawFill(TVRDrawEngine& Engine, bool Grayed) override;
  void BuildEditHandles(std::vector<TModPoint*>& List) override;
  void DrawHandles(TVRDrawEngine& Engine, bool Grayed) override;
  void Select() override;
  void Deselect() override;
  void Move(double DX, double DY) override;
  void Rotate(const TDoublePoint& Centre, double AAngle) override;
  void Scale(const TDoublePoint& Origin, double SX, double SY) override;
  /// Mirrors the corners and flips the pixels so the picture reads mirrored.
  void Mirror(const TDoublePoint& A, const TDoublePoint& B) override;
  void GetBounds(double& MaxX, double& MaxY, double& MinX, double& MinY) override;
  bool HitTest(double X, double Y) override;
  std::unique_ptr<TFigure> CreateEditTrace() override;
  void DragHandle(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                  TFigure* Trace) override;
  void CommitHandleDrag(TVRDrawing* ADrawing, TModPoint* Grip, TShiftState Shift, double X, double Y,
                        TFigure* Trace) override;
  std::unique_ptr<TFigure> Clone() override;
  void BuildContextMenu(QMenu* Menu, int32_t& Tag) override;
  void RunContextMenuItem(int32_t Tag) override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;
  void FreeRegion() override;
  void ForgetLayer(const TLayer* ALayer) override;
  void CollectOwnedFigures(std::vector<const TFigure*>& Out) const override;

  // --- Data ----------------------------------------------------------------

  /// The pixels, 24 bits per pixel (nullptr for a trace).
  std::unique_ptr<QImage> Picture;
  /// The turned or sheared copy the engine draws (nullptr for a trace).
  std::unique_ptr<QImage> WorkBitmap;
  /// The picture file's name without its folder; empty for a picture from a bitmap.
  QString FileName;
  uint8_t FlippedVertical = 0;
  uint8_t FlippedHorizontal = 0;
  uint8_t Transparent = 0;
  /// Device pixels per world unit at the last drawing.
  double PixelScale = 0;
  /// The closed figure kept with the picture (owned; not in the figure list).
  std::unique_ptr<TFigure> ClipFigure;
  uint8_t Skewed = 0;
  /// Stored in the record, no other use.
  uint8_t ExtraFlag = 0;
  /// What edits act on while a clip figure exists: 0 the picture, 1 the clip figure, 2 both.
  uint8_t ClipMode = 2;

private:
  /// Corners laid out from corner 1 by the world size of the picture.
  void LayOutCorners(double X, double Y, int32_t Dpi);
  /// A trace picture (mode 0, no bitmaps) through four corners.
  std::unique_ptr<TBMPObject> MakeTrace(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                                        const TDoublePoint& C4) const;
  /// As the trace of a grip drag: follow the grip of the picture that owns it.
  void FollowGrip(const TModPoint& Grip, double X, double Y);
  /// The clip-mode drag: the axis-aligned trace box follows the grip.
  void DragBoxHandle(const TModPoint& Grip, double X, double Y, TFigure& Trace) const;
  /// Bounding-box corners of the figure (clockwise from the top-left).
  void BoundsCorners(TDoublePoint C[4]);

  /// Set on the traces this class makes for its own grip drags.
  bool fGripTrace = false;
};
