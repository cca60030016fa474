#pragma once
// The embedded-object figure. An object embedded through the platform's
// object linking has no host here: the figure keeps the object's stored
// bytes exactly as read (never parsed, never run), copies and writes them
// back unchanged, and draws its box with a placeholder mark. It cannot be
// made with the tool or edited.
//
// Record: the rectangle's record, then 150 the object's bytes (32-bit length
// and bytes), written only when there are any.

#include <QByteArray>
#include <cstdint>
#include <memory>

#include "cad/figures/TRectangle.h"

/// An embedded object shown as a placeholder box.
class TOLEObject : public TRectangle {
public:
  class TClass : public TFigureClassOf<TOLEObject, TRectangle::TClass> {
  public:
    TClass() : TFigureClassOf(QStringLiteral("TOLEObject"), &TRectangle::StaticClass()) {}
    /// No object can be inserted here: the tool makes no figure.
    std::unique_ptr<TFigure> CreateFromTrace(TVRDrawing* Drawing, TLayer* Layer, TFigure* Trace) const override;
  };
  static const TFigureClass& StaticClass();

  TOLEObject(const TFigureClass& Class, TLayer* ALayer, uint8_t AMode, TVRDrawing* ADrawing);
  /// The rectangle's construction, then the defaults.
  TOLEObject(int32_t APenWidth, double X1, double Y1, double X2, double Y2, int32_t APenStyle, TColor APenColor,
             uint8_t ABrushStyle, TColor ABrushColor, TLayer* ALayer, uint8_t ADrawMode, TVRDrawing* ADrawing);

  void SetDefaults() override;
  void GetTypeName(QString& Text) override;
  /// There is no object host: nothing runs, false.
  bool EditDialog() override;
  /// Mode 0 the rectangle; otherwise the box with a placeholder cross.
  void Draw(TVRDrawEngine& Engine, bool Grayed) override;
  /// The base extras, then (not for a trace) a red dashed frame.
  void DrawExtras(TVRDrawEngine& Engine) override;
  /// The rectangle's hit test, else inside the region.
  bool HitTest(double X, double Y) override;
  /// The pen, brush, corners, turn and object bytes.
  std::unique_ptr<TFigure> Clone() override;
  void SaveToStream(TStream& Stream) override;
  void SetTag(uint8_t Tag, const void* Value, int32_t Size) override;

  /// The embedded object's stored bytes, kept as read.
  QByteArray ObjectData;
};

/// The red dashed 1-pixel frame of a content box (rich text, embedded
/// object) in copy mode; makes the figure's region when it has none.
void DrawContentFrame(TFigure& Figure, TVRDrawEngine& Engine);
