#pragma once
// A layer of a drawing: its name, display state, the colours that figures
// with the colour -255 take, three host values, a description and an
// optional host data object that the host writes and reads through the
// drawing's layer events. The drawing stores each layer as a layer record.
//
// Record (tagged items, no end marker): 180 name, 181 description, 90 state,
// 21/22/23 the three values (each only when not 0), 151 host data (only when
// the layer has host data and the drawing's save handler wrote something).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/figures/TNoted.h"
#include "platform/Colors.h"
#include "platform/Stream.h"

class TFigure;
class TVRDrawEngine;
class TVRDrawing;

/// Data that the host keeps with a layer (owned by the layer).
class TLayerHostData {
public:
  virtual ~TLayerHostData() = default;
};

/// Display states of a layer.
enum TLayerState : uint8_t { lsNormal = 0, lsHidden = 1, lsGrayed = 2 };

/// One layer of a drawing.
class TLayer {
public:
  /// Longest layer name; a longer one is cut.
  static constexpr int MaxNameLength = 20;

  /// Name cut to 20 characters; state normal, pen colour 0, brush colour 255.
  explicit TLayer(const QString& AName);
  /// Frees the figures on the layer's own list in order, then the host data.
  ~TLayer();
  TLayer(const TLayer&) = delete;
  TLayer& operator=(const TLayer&) = delete;

  /// Sets the name, cut to 20 characters.
  void SetName(const QString& AName);

  /// Writes the layer record. The drawing's OnLayerSaveData (when Drawing is
  /// given and the layer has host data) fills item 151.
  void SaveToStream(TStream& Stream, TVRDrawing* Drawing);
  /// Reads one layer record (the whole of Stream from its position): a layer
  /// with an empty name bound to Engine; the drawing's OnLayerInitData fires
  /// before the items are read and OnLayerLoadData with item 151's bytes.
  /// EStreamError on damaged data (nothing is returned then).
  static std::unique_ptr<TLayer> CreateFromStream(TStream& Stream, TVRDrawEngine* AEngine, TVRDrawing* Drawing);

  QString Name;
  /// Figures placed on the layer itself (owned). The drawing keeps the
  /// figures of a drawing in its own ordered list; this list is the host's.
  std::vector<std::unique_ptr<TFigure>> Figures;
  /// 0 normal, 1 hidden, 2 grayed.
  TNoted<uint8_t> State{lsNormal};
  /// The drawing's render engine (not owned).
  TVRDrawEngine* Engine = nullptr;
  std::unique_ptr<TLayerHostData> HostData;
  int32_t VertZero = 0;
  int32_t HorzZero = 0;
  /// Pen colour of figures whose pen colour is -255.
  TColor PenColor = 0;
  /// Brush colour of figures whose brush colour is -255.
  TColor BrushColor = 255;
  QString Description;
  int32_t Value1 = 0;
  int32_t Value2 = 0;
  int32_t Value3 = 0;
  /// Page size of the layer in millimetres (0: none); an active layer with a
  /// page size sets the view's work area.
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
};
