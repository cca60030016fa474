// Insertion of metafile figures.

#include "cad/control/TVRDrawing.h"

int32_t TVRDrawing::AddMetafile(int32_t, const TMetafile&, double, double, bool) { return 0; }
