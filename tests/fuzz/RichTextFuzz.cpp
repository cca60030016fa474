// Rich text (RTF) as the rich-text figure's record and the editor's files
// hold it: read into a document; what was accepted is written again, read
// back with the same text, and drawn in a rich-text figure of the drawing.
#include <QTextDocument>
#include <memory>

#include "cad/control/TVectrune.h"
#include "cad/figures/TRichText.h"
#include "platform/RichText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  const QByteArray bytes = Fuzz::Bytes(Data, Size);
  QTextDocument doc;
  QString error;
  if (!ReadRtf(bytes, doc, &error)) {
    if (error.isEmpty())
      __builtin_trap();  // a refusal always says why
    return 0;
  }
  const QByteArray written = WriteRtf(doc);
  QTextDocument again;
  if (!ReadRtf(written, again) || again.toPlainText() != doc.toPlainText())
    __builtin_trap();  // the writer's output reads back to the same text

  Fuzz::TScene scene;
  auto figure = std::make_unique<TRichText>(1, 2, 2, 60, 40, psSolid, clBlack, bsClear, clWhite,
                                            scene.D->GetLayer(0), 1, scene.D);
  figure->SetRichText(bytes);
  scene.D->AddFigure(std::move(figure));
  Fuzz::Paint(*scene.D);
  return 0;
}
