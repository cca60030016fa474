// Block insertion: a block file's block (or a block record in any stream)
// put into the drawing at a point, brought to the drawing's zero corners
// and, as RescaleToMap says, to its map scale. One piece of code for every
// insert: the document's, the tools' and drops (as an edit) and the
// generated sheets' templates (only added).

#include <cmath>

#include "cad/control/VRBlockInsert.h"

#include "cad/control/TVRDrawing.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TLayer.h"
#include "platform/Stream.h"
#include "platform/Ui.h"

TBlock* TVRDrawing::InsertBlockFile(int32_t LayerIndex, const QString& FileName, double X, double Y)
{
  return PlaceBlockFile(*this, LayerIndex, FileName, X, Y, TBlockInsert{});
}

TBlock* TVRDrawing::InsertBlock(int32_t LayerIndex, TStream& Stream, double X, double Y)
{
  return PlaceBlock(*this, LayerIndex, Stream, X, Y, TBlockInsert{});
}

TBlock* PlaceBlockFile(TVRDrawing& D, int32_t LayerIndex, const QString& FileName, double X, double Y,
                       const TBlockInsert& How)
{
  TFileStream file(FileName, fmOpenRead);
  if (!IsBlockStream(file))
    return nullptr;
  TBlock* block = PlaceBlock(D, LayerIndex, file, X, Y, How);
  if (block)
    D.RepaintSurface();
  return block;
}

TBlock* PlaceBlock(TVRDrawing& D, int32_t LayerIndex, TStream& Stream, double X, double Y, const TBlockInsert& How)
{
  TLayer* layer = D.InsertionLayer(LayerIndex);
  // Read whole before anything changes: a damaged record raises here.
  std::unique_ptr<TBlock> read = ReadBlockStream(Stream, layer, &D);
  if (!read)
    return nullptr;
  if (How.AsEdit)
    D.DeselectAll(0);
  read->Layer = layer;
  read->AfterLoad();
  if (How.Prepare)
    How.Prepare(*read);
  if (X == -1 && Y == -1) {
    X = D.WorkWidth() / 2;
    Y = D.WorkHeight() / 2;
  }
  read->FlipAxes(read->StoredVertZero, read->StoredHorzZero);
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  read->GetBounds(maxX, maxY, minX, minY);
  read->Move(X - (minX + maxX) / 2, Y - (minY + maxY) / 2);

  auto* block = static_cast<TBlock*>(D.AddFigure(std::move(read)));
  block->Name = block->BlockName + QString::number(block->Identity);
  block->KeepRatio = 1;

  // Members that share one layer go to the block's.
  bool oneLayer = true;
  for (int32_t i = 1; i < block->MemberCount(); ++i)
    oneLayer = oneLayer && block->GetMember(i)->Layer == block->GetMember(0)->Layer;
  if (oneLayer)
    for (int32_t i = 0; i < block->MemberCount(); ++i)
      block->GetMember(i)->Layer = layer;
  if (!How.AsEdit) {
    D.FigureGeometryChanged(block);
    return block;
  }

  block->Select();
  D.NoteSelection();
  const double stored = block->MapScale;
  const double current = static_cast<double>(D.MapScale());
  if (stored != current && std::isfinite(stored) && stored > 0) {
    bool scale = D.RescaleToMap == rsAlways;
    if (D.RescaleToMap == rsAskUser)
      scale = TUi::Current().MessageBox(
                  QStringLiteral("Vectrune will Rescale the block accoridng to the MapScale differences."),
                  QStringLiteral("Vectrune"), ubYesNo, icQuestion) == uaYes;
    if (scale) {
      TDoublePoint corner;
      block->GetCorner1(corner);
      block->Scale(corner, stored / current, stored / current);
    }
  }
  D.FigureGeometryChanged(block);
  if (D.OnObjectInserted)
    D.OnObjectInserted(&D, irCreate);
  D.PushInsertUndo(block, 0);
  D.NotifyUpdate(1);
  return block;
}
