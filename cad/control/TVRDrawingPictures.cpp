// Picture commands of the drawing (flip, transparency, clip figures and their
// undo steps) and the insertion of pictures.

#include "cad/control/TVRDrawing.h"

void TVRDrawing::FlipSelectedBitmaps(bool) {}
void TVRDrawing::SetBitmapTransparent(bool) {}
void TVRDrawing::ClipBitmapByFigure() {}
void TVRDrawing::ReleaseBitmapClips() {}
void TVRDrawing::ClipUndoStep(TUndoAction&, bool) {}
bool TVRDrawing::GetCommonBitmapTransparent() const { return false; }
bool TVRDrawing::GetCommonBitmapClipped() const { return false; }
int32_t TVRDrawing::AddBitmapFile(int32_t, const QString&, double, double, bool, bool) { return 0; }
int32_t TVRDrawing::AddBitmap(int32_t, const QImage&, double, double, bool, bool) { return 0; }
