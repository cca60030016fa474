// The metafile figure: its record byte for byte and refused damage, loading
// metafile files, drawing on a real image, copies and the tool.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/figures/TModPoint.h"

#include "cad/control/TVectrune.h"
#include "cad/figures/TWMFObject.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "tests/TestEnv.h"
#include "tests/platform/EmfFixture.h"
#include "tests/platform/WmfFixture.h"
#include "ToolDriver.h"
#include "RecordBytes.h"

namespace {

// The qualified call skips the override, so the bytes end where the metafile figure's own items
// would begin. Tests append those items by hand.
QByteArray BaseRecordOf(TFigure& F)
{
  TMemoryStream s;
  F.TFigure::SaveToStream(s);
  return s.Bytes();
}

// The bytes keep the machine's own order: on a little-endian host 0x123456 goes out as 56 34 12
// 00.
void Put32(QByteArray& B, uint32_t V) { B.append(reinterpret_cast<const char*>(&V), 4); }

// The file is closed when f leaves scope, so the data can be read back as soon as the caller has
// the path. A file of the same name is replaced.
QString WriteFile(const QString& Name, const QByteArray& Data)
{
  const QString path = TestEnv::Root() + QStringLiteral("/") + Name;
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(Data);
  return path;
}

// The figure belongs to no layer or drawing. The local metafile is gone on return, so the figure
// has to hold its own data.
std::unique_ptr<TWMFObject> Sample()
{
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf());
  return TWMFObject::CreateFromMetafile(mf, 0, 0, nullptr, 1, nullptr);
}

// Corners run round the box, which makes points 1 and 3 opposite: tests read the size from those
// two. Points count from 1, the array from 0, and the base points are kept equal to the points.
void PlaceBox(TFigure& F, double X1, double Y1, double X2, double Y2)
{
  const TDoublePoint c[4] = {DoublePoint(X1, Y1), DoublePoint(X2, Y1), DoublePoint(X2, Y2), DoublePoint(X1, Y2)};
  for (int i = 0; i < 4; ++i) {
    F.SetPoint(i + 1, c[i]);
    F.SetBasePoint(i + 1, c[i]);
  }
}

class WMFObjectTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The tool test finds the class by its name, which works only for a registered class.
    RegisterFigureClass(TWMFObject::StaticClass());
    Drawing.resize(800, 600);
    Drawing.SetAutoRepaint(false);
  }
  TVectrune Drawing;
};

} // namespace

TEST_F(WMFObjectTest, DefaultsAndClassQueries)
{
  auto f = Sample();
  EXPECT_EQ(f->PointCount, 4);
  EXPECT_EQ(f->KeepRatio, 1);
  EXPECT_EQ(f->PenWidth, 1);
  EXPECT_EQ(f->PenColor, 0);
  EXPECT_EQ(f->BrushColor, 0xC0C0C0);
  EXPECT_EQ(f->BrushStyle, bsClear);
  EXPECT_EQ(f->PenStyle, psClear);
  EXPECT_TRUE(f->IsMetafileKind());
  QString name;
  f->GetTypeName(name);
  EXPECT_EQ(name, QStringLiteral("WMFObject"));
  EXPECT_EQ(TWMFObject::StaticClass().GetShapeKind(), 2);
}

// The items are compared as one hex string, so their order counts as much as their values: 180,
// 90, 20, then 150 with the metafile last.
TEST_F(WMFObjectTest, RecordIsTheBaseRecordThenTheMetafileItems)
{
  auto f = Sample();
  f->FileName = QStringLiteral("a.emf");
  f->BrushColor = 0x123456;
  const QByteArray emf = SampleEmf();
  QByteArray want = BaseRecordOf(*f);
  // Appending the literal stops before its terminator, so the zero that ends the name is added
  // separately.
  want.append(char(180)).append("a.emf").append('\0');
  want.append(char(90)).append(char(1));
  want.append(char(20));
  Put32(want, 0x123456);
  want.append(char(150));
  // The length counts the metafile bytes alone, without the tag or the length itself.
  Put32(want, uint32_t(emf.size()));
  want.append(emf);
  EXPECT_EQ(RecordOf(*f).toHex(), want.toHex());

  // Saving what was read must give the same bytes again, which also catches an item that the
  // reader drops.
  auto back = ReadRecord(want);
  auto* read = dynamic_cast<TWMFObject*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FileName, QStringLiteral("a.emf"));
  EXPECT_EQ(read->BrushColor, 0x123456);
  EXPECT_EQ(read->Metafile->Bytes(), emf);
  EXPECT_EQ(RecordOf(*read).toHex(), want.toHex());
}

TEST_F(WMFObjectTest, DamagedMetafileItemsRefuseTheRecord)
{
  auto f = Sample();
  const QByteArray good = RecordOf(*f);
  const QByteArray emf = SampleEmf();
  // The byte 150 may also occur inside the metafile, so the search runs backwards from the first
  // length byte. In a 300-byte record with a 100-byte metafile it starts at 196 and must stop at
  // 195, five bytes before the data ends its header.
  const int at = good.lastIndexOf(char(150), good.size() - emf.size() - 4);
  ASSERT_EQ(at, good.size() - emf.size() - 5);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  std::vector<Case> cases;
  {
    QByteArray b = good;  // the length claims more than the record holds
    const uint32_t lie = uint32_t(emf.size()) + 1000;
    std::memcpy(b.data() + at + 1, &lie, 4);
    cases.push_back({"length past the end", b});
  }
  // The stored length stays as it was while 30 of the bytes it promises are gone.
  cases.push_back({"cut inside the metafile", good.left(good.size() - 30)});
  {
    QByteArray b = good;  // a metafile whose rectangle record claims a huge size
    const int rect = b.indexOf(QByteArray::fromHex("2b000000180000000a000000"));
    // A missing pattern gives -1 and fails here too, so the patch below can only land inside the
    // metafile.
    ASSERT_GT(rect, at);
    // This is the high byte of the little-endian size after the record type: 0x00000018 becomes
    // 0x40000018.
    b[rect + 7] = char(0x40);
    cases.push_back({"corrupt metafile", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inside a record even a corrupt metafile is reported as a stream error, while the file
    // constructor throws EMetafileError.
    EXPECT_THROW(ReadRecord(c.bytes), EStreamError);
  }
}

TEST_F(WMFObjectTest, FileIsReadAndTheBoxTakesTheMetafilesSize)
{
  const QString path = WriteFile(QStringLiteral("pic.emf"), SampleEmf());
  TWMFObject f(path, 2, 3, Drawing.GetLayer(0), 1, &Drawing);
  // Only the file's name is kept, without its folder.
  EXPECT_EQ(f.FileName, QStringLiteral("pic.emf"));
  EXPECT_EQ(f.Metafile->Bytes(), SampleEmf());
  // 10000 hundredths of a millimetre = 100 world units each way, from corner 1.
  EXPECT_EQ(f.GetPoint(1).X, 2);
  EXPECT_EQ(f.GetPoint(1).Y, 3);
  // The absolute value checks the size alone and leaves open on which side of corner 1 the box
  // extends.
  EXPECT_NEAR(std::fabs(f.GetPoint(3).X - 2), 100, 1e-9);
  EXPECT_NEAR(std::fabs(f.GetPoint(3).Y - 3), 100, 1e-9);

  const QString wmf = WriteFile(QStringLiteral("old.wmf"), QByteArray::fromHex("d7cdc69a0000000000000a000a00a005000000000000"));
  EXPECT_THROW(TWMFObject(wmf, 0, 0, nullptr, 1, nullptr), EMetafileError);
  EXPECT_THROW(TWMFObject(TestEnv::Root() + QStringLiteral("/none.emf"), 0, 0, nullptr, 1, nullptr), EMetafileError);
}

TEST_F(WMFObjectTest, WindowsMetafileFileIsKeptByteForByteInTheRecord)
{
  const QByteArray wmf = SampleWmf();
  const QString path = WriteFile(QStringLiteral("pic.wmf"), wmf);
  TWMFObject f(path, 2, 3, Drawing.GetLayer(0), 1, &Drawing);
  EXPECT_EQ(f.FileName, QStringLiteral("pic.wmf"));
  // 50 x 30 mm.
  EXPECT_NEAR(std::fabs(f.GetPoint(3).X - 2), 50, 1e-9);
  EXPECT_NEAR(std::fabs(f.GetPoint(3).Y - 3), 30, 1e-9);

  const QByteArray record = RecordOf(f);
  // The expected tail is tag, length and the untouched file bytes. A metafile converted on loading
  // would not match it.
  QByteArray item(1, char(150));
  Put32(item, uint32_t(wmf.size()));
  item.append(wmf);
  EXPECT_TRUE(record.endsWith(item));
  auto back = ReadRecord(record);
  auto* read = dynamic_cast<TWMFObject*>(back.get());
  ASSERT_NE(read, nullptr);
  // The kind of metafile has to be recognised again from the stored bytes.
  EXPECT_TRUE(read->Metafile->FromWindowsMetafile());
  EXPECT_EQ(RecordOf(*read).toHex(), record.toHex());
  auto copy = f.Clone();
  EXPECT_TRUE(RecordOf(*copy).endsWith(item));
}

TEST_F(WMFObjectTest, DrawsOnlyTheMetafileWithTheDefaultClearPenAndBrush)
{
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  TPainterCanvas canvas(&image);
  TVRDrawEngine engine;
  engine.SetCanvas(&canvas);
  // World Y grows upwards and device Y downwards: the box's world Y of 200 lands on row 0 and its
  // 100 on row 100.
  engine.OnWorldToDevice = [](double&, double& Y, double&) { Y = 200 - Y; };
  auto f = Sample();
  PlaceBox(*f, 0, 200, 100, 100);  // device (0,0)-(100,100)
  f->Draw(engine, false);
  auto at = [&](int X, int Y) { return FromQRgb(image.pixel(X, Y)); };
  EXPECT_EQ(at(25, 25), clLime);
  EXPECT_EQ(at(70, 80), clRed);
  EXPECT_EQ(at(50, 0), clWhite);   // no outline along the top edge
  EXPECT_EQ(at(99, 50), clWhite);  // nor the right edge
  EXPECT_TRUE(f->Region.has_value());

  // With a pen the box is outlined as well.
  image.fill(Qt::white);
  f->PenStyle = psSolid;
  // The first drawing left a region behind; dropping it lets the second one start without it.
  f->FreeRegion();
  f->Draw(engine, false);
  // The outline is black because PenColor is still the default 0.
  EXPECT_EQ(at(50, 0), clBlack);
}

TEST_F(WMFObjectTest, CloneHoldsAnIndependentCopy)
{
  auto f = Sample();
  f->FileName = QStringLiteral("x.emf");
  PlaceBox(*f, 1, 9, 5, 2);
  auto c = f->Clone();
  auto* copy = dynamic_cast<TWMFObject*>(c.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->FileName, f->FileName);
  EXPECT_EQ(copy->GetPoint(3).X, 5);
  // Were the metafile shared between the two figures, clearing it here would empty the copy as
  // well.
  f->Metafile->Clear();
  EXPECT_EQ(copy->Metafile->Bytes(), SampleEmf());
}

TEST_F(WMFObjectTest, ToolAsksForAFileAndPlacesTheMetafileAtTheClick)
{
  TScriptedUi ui;
  TScopedUi scoped(ui);
  const QString path = WriteFile(QStringLiteral("tool.emf"), SampleEmf());
  // The answer must be queued before the click, because the click itself opens the prompt.
  ui.QueueFileName(path);
  TToolDriver driver(Drawing);
  ASSERT_TRUE(driver.SetTool(QStringLiteral("TWMFObject")));
  TFigure* f = driver.Click(5, 7);
  auto* m = dynamic_cast<TWMFObject*>(f);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetPoint(1).X, 5);
  EXPECT_EQ(m->GetPoint(1).Y, 7);
  EXPECT_EQ(m->FileName, QStringLiteral("tool.emf"));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, TScriptedUi::ckOpenFile);

  const int32_t before = Drawing.FigureCount();
  // The one queued name is used up, so this click gets no file and must insert nothing.
  EXPECT_EQ(driver.Click(1, 1), nullptr);  // cancelled
  EXPECT_EQ(Drawing.FigureCount(), before);
}

TEST_F(WMFObjectTest, MovesTurnsAndScalesItsBoxAndHitsInsideIt)
{
  TMetafile mf;
  mf.LoadFromBytes(SampleEmf());
  auto owned = TWMFObject::CreateFromMetafile(mf, 0, 0, Drawing.GetLayer(0), 1, &Drawing);
  PlaceBox(*owned, 10, 30, 30, 10);
  // The drawing takes over the figure, and the plain pointer it returns is used from here on.
  TWMFObject* f = static_cast<TWMFObject*>(Drawing.AddFigure(std::move(owned)));
  EXPECT_TRUE(f->HitTest(10, 20));    // on the left edge
  EXPECT_FALSE(f->HitTest(100, 100));  // far away
  // The box spans 10 to 30 both ways, so X becomes 15 to 35 and Y 5 to 25.
  f->Move(5, -5);
  double maxX, maxY, minX, minY;
  // The maxima come before the minima in the argument order.
  f->GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(minX, 15, 1e-9);
  EXPECT_NEAR(maxX, 35, 1e-9);
  EXPECT_NEAR(minY, 5, 1e-9);
  EXPECT_NEAR(maxY, 25, 1e-9);
  // A quarter turn about the box centre (25, 15) keeps the bounds of a square.
  f->Rotate(DoublePoint(25, 15), std::numbers::pi / 2);
  f->GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(minX, 15, 1e-9);
  EXPECT_NEAR(maxX, 35, 1e-9);
  // X doubles away from the fixed point 15: the right edge goes from 35 to 15 + 20 * 2 = 55, while
  // the factor 1 leaves Y alone.
  f->Scale(DoublePoint(15, 5), 2, 1);
  f->GetBounds(maxX, maxY, minX, minY);
  EXPECT_NEAR(maxX, 55, 1e-9);
  // KeepRatio is on: grips on the four corners only.
  f->Select();
  EXPECT_EQ(f->Handles.size(), 4u);
}
