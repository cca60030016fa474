// Block insertion: a block file's block (or a block record in any stream)
// put into the drawing at a point, brought to the drawing's zero corners
// and, as RescaleToMap says, to its map scale.

#include <cmath>

#include "cad/control/TVRDrawing.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TLayer.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

TBlock* TVRDrawing::InsertBlockFile(int32_t LayerIndex, const QString& FileName, double X, double Y)
{
  TFileStream file(FileName, fmOpenRead);
  if (!IsBlockStream(file))
    return nullptr;
  TBlock* block = InsertBlock(LayerIndex, file, X, Y);
  if (block)
    RepaintSurface();
  return block;
}

TBlock* TVRDrawing::InsertBlock(int32_t LayerIndex, TStream& Stream, double X, double Y)
{
  TLayer* layer = InsertionLayer(LayerIndex);
  // Read whole before anything changes: a damaged record raises here.
  std::unique_ptr<TBlock> read = ReadBlockStream(Stream, layer, this);
  if (!read)
    return nullptr;
  DeselectAll(0);
  read->Layer = layer;
  read->AfterLoad();
  if (X == -1 && Y == -1) {
    X = WorkWidth() / 2;
    Y = WorkHeight() / 2;
  }
  read->FlipAxes(read->StoredVertZero, read->StoredHorzZero);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  read->GetBounds(maxX, maxY, minX, minY);
  read->Move(X - (minX + maxX) / 2, Y - (minY + maxY) / 2);

  auto* block = static_cast<TBlock*>(AddFigure(std::move(read)));
  block->Name = block->BlockName + QString::number(block->Identity);
  block->Select();
  block->KeepRatio = 1;
  NoteSelection();

  // Members that share one layer go to the block's.
  bool oneLayer = true;
  for (int32_t i = 1; i < block->MemberCount(); ++i)
    oneLayer = oneLayer && block->GetMember(i)->Layer == block->GetMember(0)->Layer;
  if (oneLayer)
    for (int32_t i = 0; i < block->MemberCount(); ++i)
      block->GetMember(i)->Layer = layer;

  const double stored = block->MapScale;
  const double current = static_cast<double>(MapScale());
  if (stored != current && std::isfinite(stored) && stored > 0) {
    bool scale = RescaleToMap == rsAlways;
    if (RescaleToMap == rsAskUser)
      scale = TUi::Current().MessageBox(
                  QStringLiteral("Vectrune will Rescale the block accoridng to the MapScale differences."),
                  QStringLiteral("Vectrune"), ubYesNo, icQuestion) == uaYes;
    if (scale) {
      TDoublePoint corner;
      block->GetCorner1(corner);
      block->Scale(corner, stored / current, stored / current);
    }
  }
  FigureGeometryChanged(block);
  if (OnObjectInserted)
    OnObjectInserted(this, irCreate);
  PushInsertUndo(block, 0);
  NotifyUpdate(1);
  return block;
}
