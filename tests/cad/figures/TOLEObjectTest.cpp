// The embedded-object placeholder: its record keeps the object's bytes
// exactly (and writes none when there are none), it draws a placeholder box,
// cannot be made or edited, and copies keep the bytes; notes in groups give
// way to metafile figures.
#include <gtest/gtest.h>

#include <QImage>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TOLEObject.h"
#include "cad/figures/TTextPanel.h"
#include "cad/figures/TWMFObject.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "tests/cad/figures/EllipseTestSupport.h"
#include "tests/platform/EmfFixture.h"

namespace {

std::unique_ptr<TOLEObject> Placeholder()
{
  return std::make_unique<TOLEObject>(1, 20, 20, 120, 80, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
}

} // namespace

TEST(TOLEObject, RecordKeepsTheObjectBytesAndWritesNoneWhenEmpty)
{
  RegisterFigureClass(TOLEObject::StaticClass());
  auto f = Placeholder();
  QString type;
  f->GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("OLEObject"));
  // The rectangle's record ends the record of an empty object.
  const QByteArray rectangleTail = Bytes().U8(90, bsClear).I32(20, clWhite).U8(91, 0).U8(92, 1).U8(93, 1).U8(94, 0).B;
  EXPECT_TRUE(RecordOf(*f).endsWith(rectangleTail));

  // Any bytes, NULs and all, come back unchanged and are never looked into.
  const QByteArray blob("\xD0\xCF\x11\xE0\x00\x01{\\rtf1}\xFF", 13);
  const QByteArray stored = RecordOf(*f) + Bytes().Blob(150, blob).B;
  auto back = ReadRecord(stored);
  auto* o = dynamic_cast<TOLEObject*>(back.get());
  ASSERT_TRUE(o);
  EXPECT_EQ(o->ObjectData, blob);
  EXPECT_EQ(RecordOf(*o), stored);
  auto copy = o->Clone();
  EXPECT_EQ(dynamic_cast<TOLEObject&>(*copy).ObjectData, blob);

  // A record whose object item is empty writes none.
  auto empty = ReadRecord(RecordOf(*f) + Bytes().Blob(150, QByteArray()).B);
  EXPECT_TRUE(RecordOf(*empty).endsWith(rectangleTail));
  // The rectangle's items come back too.
  auto red = Placeholder();
  red->BrushStyle = bsSolid;
  red->DimEdge14 = 1;
  auto redBack = ReadRecord(RecordOf(*red));
  EXPECT_EQ(redBack->BrushStyle, bsSolid);
  EXPECT_EQ(RecordOf(*redBack), RecordOf(*red));
}

TEST(TOLEObject, DrawsAPlaceholderAndCannotBeMadeOrEdited)
{
  auto f = Placeholder();
  ellipse_test::ImageBench b;
  f->Draw(b.Engine, false);
  b.Flush();
  EXPECT_TRUE(b.InkNear(70, 20));   // the top edge
  EXPECT_TRUE(b.InkNear(70, 50));   // the diagonals cross in the middle
  EXPECT_TRUE(b.IsWhite(40, 70));   // no fill
  EXPECT_TRUE(f->Region.has_value());
  EXPECT_FALSE(f->EditDialog());
  TRectangle trace(1, 0, 0, 10, 10, psDash, clLime, bsClear, clWhite, nullptr, 0, nullptr);
  EXPECT_EQ(TOLEObject::StaticClass().CreateFromTrace(nullptr, nullptr, &trace), nullptr);
  // A turned copy keeps its corners.
  f->Rotate(DoublePoint(0, 0), 0.3);
  auto copy = f->Clone();
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(copy->GetPoint(i), f->GetPoint(i).X, f->GetPoint(i).Y);
}

TEST(TFigureGrpPanels, ReplacePanelsByMetafileFitsTheMetafileEvenlyAndEmptiesTheNote)
{
  RegisterFigureClass(TWMFObject::StaticClass());
  TVectrune d;
  TLayer* layer = d.GetLayer(0);
  auto g = std::make_unique<TFigureGrp>(layer, &d);
  // A note 40 wide and 10 high centred on (120, 105), one in a nested group,
  // and a note with another text.
  auto note = std::make_unique<TTextPanel>(DoublePoint(100, 100), &d, 1, layer, DoublePoint(140, 110));
  note->Text = QStringLiteral("<imza>");
  TTextPanel* raw = note.get();
  g->AddFigure(std::move(note));
  auto other = std::make_unique<TTextPanel>(DoublePoint(0, 0), &d, 1, layer, DoublePoint(10, 10));
  other->Text = QStringLiteral("<imza2>");
  TTextPanel* otherRaw = other.get();
  g->AddFigure(std::move(other));
  auto inner = std::make_unique<TFigureGrp>(layer, &d);
  auto nested = std::make_unique<TTextPanel>(DoublePoint(0, 0), &d, 1, layer, DoublePoint(20, 20));
  nested->Text = QStringLiteral("<imza>");
  TTextPanel* nestedRaw = nested.get();
  inner->AddFigure(std::move(nested));
  g->AddFigure(std::move(inner));

  // A metafile 20 x 20 mm: the note's height (10) limits the scale to 0.5.
  TMetafile mf;
  mf.LoadFromBytes(TEmfBuilder(2000, 2000).Finish());
  const int32_t before = d.FigureCount();
  g->ReplacePanelsByMetafile(QStringLiteral("<imza>"), mf);
  ASSERT_EQ(d.FigureCount(), before + 2);
  EXPECT_TRUE(raw->Text.isEmpty());
  EXPECT_TRUE(nestedRaw->Text.isEmpty());
  EXPECT_EQ(otherRaw->Text, QStringLiteral("<imza2>"));
  auto* pic = dynamic_cast<TWMFObject*>(d.GetFigure(before));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->Layer, layer);
  double maxX, maxY, minX, minY;
  pic->GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(maxX - minX, 10, 1e-9);
  EXPECT_NEAR(maxY - minY, 10, 1e-9);
  EXPECT_NEAR((maxX + minX) / 2, 120, 1e-9);
  EXPECT_NEAR((maxY + minY) / 2, 105, 1e-9);
  // The nested note (20 x 20) takes the metafile at full size.
  auto* pic2 = dynamic_cast<TWMFObject*>(d.GetFigure(before + 1));
  ASSERT_TRUE(pic2);
  pic2->GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(maxX - minX, 20, 1e-9);
  EXPECT_NEAR((maxX + minX) / 2, 10, 1e-9);
}
