// Groups and blocks of the drawing: grouping and dissolving the selection,
// their undo steps, and the selection saved as a block file.

#include "cad/control/TVRDrawing.h"

int32_t TVRDrawing::GroupSelection() { return 0; }
void TVRDrawing::UngroupSelection() {}
void TVRDrawing::SaveSelectionAsBlock(const QString&) {}
void TVRDrawing::GroupUndoStep(TUndoAction&, bool) {}
