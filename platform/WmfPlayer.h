#pragma once
// Windows metafiles (WMF, placeable or plain) played record by record into
// an enhanced metafile, the conversion the platform makes when it loads one:
// every drawing, mapping, object and clip record the program plays becomes
// its enhanced-metafile twin, in the same logical units, after a prologue
// that maps the picture's box onto the enhanced metafile's frame. Only
// TMetafile uses it; the rest of the program sees enhanced metafiles.

#include <QByteArray>

/// The enhanced-metafile bytes of a Windows metafile; raises EMetafileError
/// for one that cannot be read (truncated, corrupt, no size).
QByteArray WindowsMetafileToEnhanced(const QByteArray& Wmf);
