#pragma once
// The render engine through which every figure, plan, network and sheet is
// drawn. It is bound to one canvas at a time and keeps the pen, brush and
// raster-operation state that its drawing operations share. Drawing
// operations take world coordinates (drawing units) unless their name says
// Device; four conversion callbacks set by the owner turn world values into
// device pixels, so the engine knows nothing of zoom, scroll or projection.
//
// The engine is split over several sources by concern:
//   TVRDrawEngine.cpp        state, binding, conversions, device-context operations
//   TVRDrawEngineStyle.cpp   pens, brushes, raster operations, pen-style lock
// Further drawing operations (lines and shapes, fills, text, pictures, row
// ends, curves, graphs, dimensions, markup text) live in their own sources
// and are declared in the marked sections below.
//
// Region arguments follow one rule (see TRegionHandle): a handle holding 0
// receives a new region that the caller owns; 1 (or a region already held)
// means no region is wanted and the handle is left as it was.

#include <QImage>
#include <functional>
#include <memory>

#include "cad/foundation/VRTypes.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Region.h"

class TVRDrawEngine;

/// World point to device point (or back), in place; Z is an input of isometric projection.
using TPointConvertEvent = std::function<void(double& X, double& Y, double& Z)>;
/// World length to device length (or back), in place.
using TLengthConvertEvent = std::function<void(double& L)>;
/// Fired by a view when it has made its engine: the handler may replace the
/// engine by its own subclass (the old one is freed when replaced).
using TDEngineCreateEvent = std::function<void(TObject* Sender, std::unique_ptr<TVRDrawEngine>& Engine)>;

/// The stateful renderer bound to a canvas; a product engine derives from it.
class TVRDrawEngine {
public:
  /// Unbound: draws on a placeholder canvas of its own until SetCanvas.
  TVRDrawEngine();
  virtual ~TVRDrawEngine();
  TVRDrawEngine(const TVRDrawEngine&) = delete;
  TVRDrawEngine& operator=(const TVRDrawEngine&) = delete;

  // =========================================================================
  // Binding and state
  // =========================================================================

  /// Binds the engine to a canvas (not owned) and clears the pen-style lock.
  /// The current pen is not selected into the new canvas.
  void SetCanvas(TCanvas* ACanvas);
  TCanvas* GetCanvas() const { return Canvas; }
  /// The whole binding of a view in one call, in the order the view passes it:
  /// SetCanvas, then the four callbacks, Printing, BackgroundBitmap and Isometric.
  void Bind(TCanvas* ACanvas, bool APrinting, const QImage* ABackgroundBitmap,
            TLengthConvertEvent ADeviceToWorldLen, TLengthConvertEvent AWorldToDeviceLen,
            TPointConvertEvent ADeviceToWorld, TPointConvertEvent AWorldToDevice, bool AIsometric);

  // Set by the owner when it binds the engine; an unset callback is identity.
  TPointConvertEvent OnWorldToDevice;
  TLengthConvertEvent OnWorldToDeviceLen;
  TPointConvertEvent OnDeviceToWorld;
  TLengthConvertEvent OnDeviceToWorldLen;
  /// The page picture under a print (transparent pictures are laid over it); not owned.
  const QImage* BackgroundBitmap = nullptr;
  /// True while the engine draws to a printer canvas.
  bool Printing = false;
  /// The owner's isometric-view flag, kept for derived engines.
  bool Isometric = false;
  /// The view's clip region of its drawing area; not owned, nullptr when none.
  const TRegion* ClipRegion = nullptr;
  /// Scratch image for printing transparent pictures.
  QImage WorkBitmap;

  // Pen state (read-only outside the pen operations).
  TColor GetPenColor() const { return PenColor; }
  int32_t GetPenWidth() const { return PenWidth; }
  uint8_t GetPenStyle() const { return PenStyle; }
  uint8_t GetPenMode() const { return PenMode; }
  double GetPenWidthScale() const { return PenWidthScale; }
  bool IsPenStyleLocked() const { return PenStyleLocked; }
  /// The pen last made and selected.
  const TCanvasPen& GetPenHandle() const { return PenHandle; }

  // =========================================================================
  // Conversions (each passes the value through when its callback is unset)
  // =========================================================================

  void WorldToDevice(double& X, double& Y, double& Z) const;
  void WorldToDeviceLen(double& L) const;
  void DeviceToWorld(double& X, double& Y, double& Z) const;
  void DeviceToWorldLen(double& L) const;

  /// Device point of a world point (X, Y and Z converted), each coordinate
  /// rounded half away from zero: the rule for points handed to the canvas.
  TPoint WorldToDevicePoint(const TDoublePoint& P) const;
  /// Device point of bare world X and Y (Z = 0), rounded half away from zero.
  TPoint WorldToDevicePointXY(double X, double Y) const;
  /// Device length of a world length, unrounded.
  double DeviceLength(double L) const;
  /// World length of a device length, unrounded.
  double WorldLength(double L) const;

  // =========================================================================
  // Device-context operations (no conversion)
  // =========================================================================

  void BeginPath();
  void EndPath();
  /// The closed path as a region; the caller owns it.
  TRegion PathToRegion();
  /// Intersects the clip region with the closed path.
  void ClipToPath();
  void ResetClip();
  void SaveDC();
  void RestoreDC();
  void SetAlternateFill();
  void SetWindingFill();
  /// Rectangle region of the device corners, each rounded; the caller owns it.
  TRegion CreateDeviceRectRegion(double X1, double Y1, double X2, double Y2);

  // =========================================================================
  // Pens, brushes and raster operations (TVRDrawEngineStyle.cpp)
  // =========================================================================

  /// Makes and selects the pen: AWidth 0 keeps the width, AStyle -1 the
  /// style, AColor clNone the colour. Width 1 or XOR mode make a simple pen,
  /// otherwise a geometric one with square caps and bevel joins.
  void SetPen(int32_t AWidth, int32_t AStyle, TColor AColor);
  /// The pen mode (TPenMode) and with it the canvas raster operation.
  void SetPenMode(uint8_t AMode);
  /// Canvas brush colour unless clNone, brush style unless -1.
  void SetBrush(TColor AColor, int32_t AStyle);
  /// Factor for pen widths (printing); takes effect at the next SetPen.
  void SetPenWidthScale(double AScale);
  /// Sets the style and keeps it through later SetPen calls until unlocked.
  void LockPenStyle(int32_t AStyle);
  void UnlockPenStyle();
  /// Remembers the lock and unlocks, for a stretch drawn in its own styles.
  void SuspendPenStyleLock();
  /// Puts back exactly what SuspendPenStyleLock found.
  void ResumePenStyleLock();
  /// The raster operation of a pen mode (TPenMode ordinal 0-15).
  static TRop2 PenModeToRop2(uint8_t AMode);

  // =========================================================================
  // Pen moves (TVRDrawEngine.cpp)
  // =========================================================================

  /// Canvas pen to the device point of P.
  void MoveTo(const TDoublePoint& P);
  /// Line from the canvas pen position to the device point of P.
  void LineTo(const TDoublePoint& P);
  /// Canvas pen to (Round X, Round Y).
  void MoveToDevice(double X, double Y);
  /// Line to (Round X, Round Y).
  void LineToDevice(double X, double Y);

  // =========================================================================
  // Lines, shapes, markers and regions
  // =========================================================================

  // =========================================================================
  // Fills, gradients and patterns
  // =========================================================================

  // =========================================================================
  // Text and markup text
  // =========================================================================

  // =========================================================================
  // Pictures, metafiles, rich text
  // =========================================================================

  // =========================================================================
  // Row ends, curves and Bezier paths, math graphs, dimensions
  // =========================================================================

protected:
  /// The canvas drawn on: the bound one, or the placeholder.
  TCanvas* Canvas = nullptr;
  bool PenStyleLocked = false;
  bool SavedPenStyleLock = false;
  uint8_t LockedPenStyle = 0;
  TCanvasPen PenHandle;
  TColor PenColor = clBlack;
  int32_t PenWidth = 1;
  uint8_t PenStyle = psSolid;
  uint8_t PenMode = pmCopy;
  double PenWidthScale = 1.0;

private:
  QImage fPlaceholderImage;
  std::unique_ptr<TCanvas> fPlaceholder;
};

/// Makes a view's engine: the default engine, offered to OnCreated, which may
/// put its own subclass in its place. Never answers nullptr (a handler that
/// clears the engine gets the default one back).
std::unique_ptr<TVRDrawEngine> CreateDrawEngine(TObject* Sender, const TDEngineCreateEvent& OnCreated);
