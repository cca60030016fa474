/*
 * Keeps a layer's data and turns it into tagged items and back. Zero values are not written, so
 * reading relies on the defaults of a fresh layer. Colours, zero offsets, page size and the
 * layer's own figures are not part of the record. Host data passes through the drawing's events as
 * bytes.
 */
#include "cad/figures/TLayer.h"

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRRecords.h"

TLayer::TLayer(const QString& AName) { SetName(AName); }

TLayer::~TLayer()
{
  // In list order, as the layer's contract says.
  for (auto& f : Figures)
    f.reset();
  Figures.clear();
  HostData.reset();
}

void TLayer::SetName(const QString& AName) { Name = AName.left(MaxNameLength); }

void TLayer::SaveToStream(TStream& Stream, TVRDrawing* Drawing)
{
  WriteTaggedString(180, Stream, Name);
  WriteTaggedString(181, Stream, Description);
  WriteTaggedByte(90, Stream, State);
  if (Value1 != 0)
    WriteTaggedInteger(21, Stream, Value1);
  if (Value2 != 0)
    WriteTaggedInteger(22, Stream, Value2);
  if (Value3 != 0)
    WriteTaggedInteger(23, Stream, Value3);
  if (HostData && Drawing && Drawing->OnLayerSaveData) {
    // The handler writes to a buffer first, so that an empty result leaves no item 151 in the
    // record.
    TMemoryStream data;
    Drawing->OnLayerSaveData(Drawing, this, data);
    if (data.Size() > 0)
      WriteTaggedStream(151, Stream, data);
  }
}

std::unique_ptr<TLayer> TLayer::CreateFromStream(TStream& Stream, TVRDrawEngine* AEngine, TVRDrawing* Drawing)
{
  auto layer = std::make_unique<TLayer>(QString());
  layer->Engine = AEngine;
  // Fires before the loop so that the host can prepare the layer before item 151 arrives; items
  // read afterwards overwrite what it set.
  if (Drawing && Drawing->OnLayerInitData)
    Drawing->OnLayerInitData(Drawing, layer.get());
  TTaggedItem item;
  // Items may come in any order, and tags without a case are passed over.
  while (ReadTaggedItem(Stream, item)) {
    switch (item.Tag) {
    case 21: layer->Value1 = item.IntValue; break;
    case 22: layer->Value2 = item.IntValue; break;
    case 23: layer->Value3 = item.IntValue; break;
    case 90: layer->State = item.ByteValue; break;
    case 180: layer->SetName(item.Text); break;
    case 181: layer->Description = item.Text; break;
    case 151:
      if (Drawing && Drawing->OnLayerLoadData) {
        TMemoryStream data(item.Blob);
        Drawing->OnLayerLoadData(Drawing, layer.get(), data);
      }
      break;
    default: break;
    }
  }
  return layer;
}
