// Insertion of metafile figures.

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TWMFObject.h"
#include "platform/Metafile.h"

int32_t TVRDrawing::AddMetafile(int32_t LayerIndex, const TMetafile& Metafile, double X, double Y, bool Select)
{
  // Like the other insertions no undo step is recorded: the callers (paste,
  // metafile import) record what they need.
  TFigure* f = AddFigure(TWMFObject::CreateFromMetafile(Metafile, X, Y, InsertionLayer(LayerIndex), 1, this));
  const int32_t identity = FinishInsert(f, Select);
  RepaintSurface();
  return identity;
}
