#pragma once
// The block file (".vrb"): one TBlock figure record and nothing else. The
// record begins with the class name, so a block file begins with the six
// characters "TBlock". The make-block command writes it with the selected
// figures as the block's members; inserting a block reads it back.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/Stream.h"

class TBlock;
class TFigure;
class TLayer;
class TVRDrawing;

/// The bytes of a block file: Block's record with Figures as its members
/// (the figures are only written, never taken or changed).
QByteArray BlockFileBytes(TBlock& Block, const std::vector<TFigure*>& Figures);
/// Writes the block file at FileName, creating it or replacing it whole: the
/// bytes go to a temporary file beside it that takes its name only after a
/// complete write, so a failed write leaves an existing file as it was.
/// Nothing else is written. EStreamError when the file cannot be written.
void WriteBlockFile(const QString& FileName, TBlock& Block, const std::vector<TFigure*>& Figures);
/// True when the stream's next six bytes are "TBlock" (the position is kept).
bool IsBlockStream(TStream& Stream);
/// Reads the block of a block file's bytes at the stream's position with the
/// layer and drawing (Mode 1): nullptr when they do not begin with "TBlock" or
/// hold a figure of another class; EStreamError for a damaged record.
std::unique_ptr<TBlock> ReadBlockStream(TStream& Stream, TLayer* Layer, TVRDrawing* Drawing);
/// ReadBlockStream of a whole file; EStreamError when it cannot be read.
std::unique_ptr<TBlock> ReadBlockFile(const QString& FileName, TLayer* Layer, TVRDrawing* Drawing);
