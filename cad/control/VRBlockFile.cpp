/*
 * Writes a block record to bytes or a file and reads it back, with both readers going through
 * ReadBlockStream, which checks the signature before any figure is created.
 */
#include "cad/control/VRBlockFile.h"

#include <QFileInfo>
#include <cstring>

#include "cad/figures/TBlock.h"

namespace {
// Six characters without a terminating zero, so compare by length, not as a string.
const char kBlockSignature[6] = {'T', 'B', 'l', 'o', 'c', 'k'};
} // namespace

QByteArray BlockFileBytes(TBlock& Block, const std::vector<TFigure*>& Figures)
{
  TMemoryStream s;
  Block.SaveToStreamWithMembers(s, Figures);
  return s.Bytes();
}

void WriteBlockFile(const QString& FileName, TBlock& Block, const std::vector<TFigure*>& Figures)
{
  // A name ending in a slash has an empty file part and is refused like an existing directory.
  const QFileInfo info(FileName);
  if (info.fileName().isEmpty() || info.isDir())
    throw EStreamError(QStringLiteral("\"%1\" bir blok dosyası adı değil.").arg(FileName));
  // The whole record is built first: a figure that cannot be written leaves
  // the file untouched.
  TMemoryStream bytes(BlockFileBytes(Block, Figures));
  bytes.SaveToFile(FileName);
}

bool IsBlockStream(TStream& Stream)
{
  const int64_t pos = Stream.Position();
  char head[6] = {};
  const int64_t n = Stream.Read(head, sizeof head);
  // Restored even after a short read, so the caller can still read the record from its start.
  Stream.SetPosition(pos);
  return n == static_cast<int64_t>(sizeof head) && std::memcmp(head, kBlockSignature, sizeof head) == 0;
}

std::unique_ptr<TBlock> ReadBlockStream(TStream& Stream, TLayer* Layer, TVRDrawing* Drawing)
{
  if (!IsBlockStream(Stream))
    return nullptr;
  std::unique_ptr<TFigure> figure = TFigure::CreateFromStream(Stream, Layer, Drawing, 1);
  // Checked before release(), so a figure of another class is still owned and gets freed on
  // return.
  if (!dynamic_cast<TBlock*>(figure.get()))
    return nullptr;
  return std::unique_ptr<TBlock>(static_cast<TBlock*>(figure.release()));
}

std::unique_ptr<TBlock> ReadBlockFile(const QString& FileName, TLayer* Layer, TVRDrawing* Drawing)
{
  TFileStream file(FileName, fmOpenRead);
  return ReadBlockStream(file, Layer, Drawing);
}
