// DXF import on a real offscreen drawing: the reader's rules and messages,
// the entity model, the conversion's placement, and hostile files.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "cad/control/DxfReader.h"
#include "cad/figures/TArc.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TText.h"
#include "cad/figures/TVertex.h"
#include "platform/Ui.h"
#include "tests/cad/control/TVRDrawingTestSupport.h"

namespace {

using TPairs = std::vector<std::pair<int, std::string>>;

// Turns group code and value pairs into file text, each on its own line, two lines per pair. The
// expected error line numbers below count on that. Eol lets a test write the same file with LF or
// CR LF.
std::string Text(const TPairs& Pairs, const char* Eol = "\n")
{
  std::string s;
  for (const auto& [code, value] : Pairs)
    s += std::to_string(code) + Eol + value + Eol;
  return s;
}

TPairs operator+(TPairs A, const TPairs& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
TPairs& operator+=(TPairs& A, const TPairs& B)
{
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

TPairs Section(const char* Name, const TPairs& Body)
{
  return TPairs{{0, "SECTION"}, {2, Name}} + Body + TPairs{{0, "ENDSEC"}};
}

TPairs Eof() { return {{0, "EOF"}}; }

/// A file of only an ENTITIES section.
QByteArray Entities(const TPairs& Body) { return QByteArray::fromStdString(Text(Section("ENTITIES", Body) + Eof())); }

TPairs Line(const char* Layer, double X1, double Y1, double X2, double Y2)
{
  return {{0, "LINE"}, {8, Layer}, {10, std::to_string(X1)}, {20, std::to_string(Y1)}, {11, std::to_string(X2)},
          {21, std::to_string(Y2)}};
}

TPairs Header(double X1, double Y1, double X2, double Y2)
{
  return Section("HEADER", {{9, "$EXTMIN"}, {10, std::to_string(X1)}, {20, std::to_string(Y1)}, {30, "0"},
                            {9, "$EXTMAX"}, {10, std::to_string(X2)}, {20, std::to_string(Y2)}, {30, "0"}});
}

/// Entity counts per layer and class, "layer/Class" -> count.
std::map<std::string, size_t> Counts(const DXF_Object& O)
{
  // A class without a list on a layer gets no key, so the tests ask with count() where absence is
  // expected and with at() where it would be an error.
  std::map<std::string, size_t> m;
  for (const auto& l : O.Layers)
    for (const auto& list : l->Lists)
      m[l->Name.toStdString() + "/" + list->Name.toStdString()] = list->Entities.size();
  return m;
}

// Sets up the drawing test with scripted dialogs and a page of 297 by 210, the size from which the
// placement tests derive their coordinates.
class DxfImportTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    // A static setting, so it outlasts this test: 0 here keeps the imports from pausing, and
    // TearDown sets it back to 1500 for whatever runs next.
    DXF_Services::PauseMilliseconds = 0;
    D->SetWorkWidth(297);
    D->SetWorkHeight(210);
  }
  void TearDown() override
  {
    TDrawingTest::TearDown();
    DXF_Services::PauseMilliseconds = 1500;
  }
  /// The messages shown, in order.
  QStringList Messages() const
  {
    QStringList m;
    for (const auto& c : ui.Calls())
      m << c.Text;
    return m;
  }
  /// Every figure of the drawing, groups opened.
  std::vector<TFigure*> Figures() const
  {
    std::vector<TFigure*> out;
    for (int32_t i = 0; i < D->FigureCount(); ++i) {
      TFigure* f = D->GetFigure(i);
      if (auto* g = dynamic_cast<TFigureGrp*>(f))
        for (int32_t k = 0; k < g->MemberCount(); ++k)
          out.push_back(g->GetMember(k));
      else
        out.push_back(f);
    }
    return out;
  }
  // ui comes before scoped, because scoped refers to it and must be destroyed first.
  TScriptedUi ui;
  TScopedUi scoped{ui};
};

void ExpectPoint(const TDoublePoint& P, double X, double Y)
{
  EXPECT_NEAR(P.X, X, 1e-9);
  EXPECT_NEAR(P.Y, Y, 1e-9);
}

} // namespace

// Reads the bytes through DXF_Object alone, with no import into the drawing, and looks at the
// layers it builds: those of the table first, in file order, then the one that only an entity
// names.
TEST_F(DxfImportTest, SectionsAndTablesOfOldAndCurrentFilesRead)
{
  const TPairs layerTable = {{0, "TABLE"}, {2, "LAYER"}, {70, "2"},
                             // newer files: handle and subclass markers before the name
                             {0, "LAYER"}, {5, "10"}, {100, "AcDbSymbolTableRecord"}, {2, "Walls"}, {62, "3"},
                             {0, "LAYER"}, {2, "Doors"}, {62, "-5"},  // switched off
                             {0, "ENDTAB"}};
  // A table of another kind in front of the layers. Its entry Other must not become a layer, which
  // the count of 3 confirms.
  const TPairs vport = {{0, "TABLE"}, {2, "VPORT"}, {0, "VPORT"}, {2, "Other"}, {0, "ENDTAB"}};
  const TPairs body = Line("Walls", 0, 0, 10, 0) + Line("Doors", 0, 0, 0, 10) + Line("New", 1, 1, 2, 2);
  struct Case {
    const char* name;
    TPairs file;
  } cases[] = {
      {"classic", Section("TABLES", vport + layerTable) + Section("ENTITIES", body) + Eof()},
      {"sections this reader does not use, anywhere",
       Section("CLASSES", {{0, "CLASS"}, {1, "X"}}) + Header(0, 0, 10, 10) + Section("THUMBNAILIMAGE", {{90, "0"}}) +
           Section("TABLES", vport + layerTable) + Section("ENTITIES", body) + Section("OBJECTS", {{0, "DICTIONARY"}}) +
           Eof()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.ClearCalls();
    DXF_Object o(QByteArray::fromStdString(Text(c.file)), QStringLiteral("a.dxf"));
    EXPECT_TRUE(o.Read());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(o.Layers.size(), 3u);
    EXPECT_EQ(o.Layers[0]->Name, "Walls");
    EXPECT_EQ(o.Layers[0]->ColourNumber, 3);
    EXPECT_EQ(o.Layers[1]->ColourNumber, 0);  // a negative colour reads 0
    EXPECT_EQ(o.Layers[2]->Name, "New");      // met first in an entity
    const auto counts = Counts(o);
    EXPECT_EQ(counts.at("Walls/Line_"), 1u);
    EXPECT_EQ(counts.at("New/Line_"), 1u);
    // No group 62: the layer's colour.
    EXPECT_EQ(o.Layers[0]->Lists[0]->Entities[0]->ColourNumber, 3);
    EXPECT_EQ(o.Layers[0]->Lists[0]->Entities[0]->ColourValue, 0x00FF00u);
  }
}

TEST_F(DxfImportTest, LinesEndInLfOrCrLfLoneCrIsDroppedLongLinesAreCut)
{
  // 300 characters against a kept length of 255, so 45 are expected to be cut.
  const std::string longText(300, 'x');
  // The first text holds a CR with no LF after it: it must neither end the line nor stay in the
  // text, so a, CR, b reads as ab.
  const TPairs text = {{0, "TEXT"}, {8, "0"}, {1, "a\rb"}, {40, "2.5"}, {0, "TEXT"}, {8, "0"}, {1, longText}};
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    DXF_Object o(QByteArray::fromStdString(Text(Section("ENTITIES", text) + Eof(), eol)), QString());
    ASSERT_TRUE(o.Read());
    const auto& list = o.Layers[0]->Lists[0]->Entities;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(static_cast<Text_*>(list[0].get())->Text, "ab");
    EXPECT_EQ(static_cast<Text_*>(list[0].get())->Height, 2.5);
    EXPECT_EQ(static_cast<Text_*>(list[1].get())->Text, QByteArray(255, 'x'));
  }
}

TEST_F(DxfImportTest, BadEntitiesAreReportedWithTheirLineAndSkippedAfterOk)
{
  // Lines: 1-4 the section start, 5-6 LINE, 7-8 layer, 9-10 the first x.
  struct Case {
    const char* name;
    TPairs bad;
    QString message;
  } cases[] = {
      {"comma as decimal point", {{0, "LINE"}, {8, "0"}, {10, "1,5"}},
       QStringLiteral("Invalid Floating point conversion\r\nError occured at or near line number 10")},
      {"not a finite number", {{0, "LINE"}, {8, "0"}, {10, "inf"}},
       QStringLiteral("Number out of range (not a finite number)\r\nError occured at or near line number 10")},
      {"not an integer", {{0, "CIRCLE"}, {8, "0"}, {62, "red"}},
       QStringLiteral("Invalid Integer conversion\r\nError occured at or near line number 10")},
      {"a block defined nowhere", {{0, "INSERT"}, {8, "0"}, {2, "Nowhere"}},
       QStringLiteral("Cannot reference an undefined BLOCK\r\n\r\n(File may not have been saved with BLOCKs)"
                      "\r\nError occured at or near line number 12")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.ClearCalls();
    // OK means go on without the bad entity; Cancel would end the import, as the next test shows.
    ui.QueueAnswer(uaOK);
    DXF_Object o(Entities(c.bad + Line("0", 0, 0, 1, 1) + Line("0", 0, 0, 2, 2)), QString());
    EXPECT_TRUE(o.Read());
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("DXF read error warning"));
    EXPECT_EQ(ui.Calls()[0].Buttons, ubOKCancel);
    EXPECT_EQ(ui.Calls()[0].Text, c.message);
    // The bad entity is dropped; the lines after it are read.
    EXPECT_EQ(Counts(o)["0/Line_"], 2u);
  }
}

TEST_F(DxfImportTest, CancelOrAFatalErrorShowsTheMessageAndChangesNothing)
{
  // A selected figure from before: a failed import must leave the figure count, the layers and
  // even the selection as they were.
  TFigure* box = AddTestLine(0, 0, 5, 5);
  SelectOnly({box});
  const int32_t layers = D->LayerCount();
  const TPairs selfInsert = Section("BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"},
                                               {0, "INSERT"}, {8, "0"}, {2, "B"}, {0, "ENDBLK"}});
  struct Case {
    const char* name;
    QByteArray file;
    QString message;
  } cases[] = {
      {"cancel in the warning", Entities(TPairs{{0, "LINE"}, {10, "x"}} + Line("0", 0, 0, 1, 1)),
       QStringLiteral("Invalid Floating point conversion")},
      {"a block inserting itself", QByteArray::fromStdString(Text(selfInsert + Section("ENTITIES", {}) + Eof())),
       QStringLiteral("A block cannot insert itself: B\r\nError occured at or near line number 22")},
      {"no entities", QByteArray::fromStdString(Text(Header(0, 0, 1, 1) + Eof())),
       QStringLiteral("No Entities or invalid Entities section in DXF file")},
      {"a code line with a space after the number", Entities({}).replace("0\nENDSEC", "0 \nENDSEC"),
       QStringLiteral("No Entities or invalid Entities section in DXF file")},
      {"binary", QByteArray("AutoCAD Binary DXF\r\n\x1a", 21),
       QStringLiteral("Binary DXF files cannot be read; save the drawing as an ASCII DXF file.")},
      {"a polyline of 8193 vertices", QByteArray(), QStringLiteral("Polyline contained more than 8192 vertices")},
  };
  {
    TPairs pl = {{0, "POLYLINE"}, {8, "0"}};
    for (int i = 0; i < 8193; ++i)
      pl += TPairs{{0, "VERTEX"}, {10, std::to_string(i)}};
    // Fills the last row, which was left empty above because its file needs a loop. The index 5 is
    // its place in the table and must move along if rows are added before it.
    cases[5].file = Entities(pl + TPairs{{0, "SEQEND"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.ClearCalls();
    // The warning's Cancel; the "DXF Read Error" box then shows the message.
    ui.QueueAnswer(uaCancel);
    EXPECT_FALSE(ImportDxfBytes(*D, c.file, QStringLiteral("x.dxf"), false, false));
    ASSERT_FALSE(ui.Calls().empty());
    // The last box is the read error; the message is in it or, for an
    // entity's error, in the warning answered with Cancel before it.
    EXPECT_EQ(ui.Calls().back().Caption, QStringLiteral("DXF Read Error"));
    EXPECT_TRUE(ui.Calls().front().Text.startsWith(c.message)) << ui.Calls().front().Text.toStdString();
    EXPECT_EQ(D->FigureCount(), 1);
    EXPECT_EQ(D->LayerCount(), layers);
    EXPECT_TRUE(box->Selected());
  }
}

// Puts accepted and refused entities into one file. Each refusal must leave the reader in step, so
// that the entities after it still count; the last line in the body proves it for the mesh.
TEST_F(DxfImportTest, LimitsOfInsertsPolylinesAndMeshes)
{
  auto block = [](const char* Name, const TPairs& Body) {
    return TPairs{{0, "BLOCK"}, {8, "0"}, {2, Name}, {10, "0"}, {20, "0"}} + Body + TPairs{{0, "ENDBLK"}};
  };
  auto attribs = [](int N) {
    TPairs p = {{0, "INSERT"}, {8, "0"}, {2, "A"}, {66, "1"}};
    for (int i = 0; i < N; ++i)
      p += TPairs{{0, "ATTRIB"}, {8, "0"}, {2, "T"}, {1, "v"}};
    return p + TPairs{{0, "SEQEND"}};
  };
  TPairs vertices;
  for (int i = 0; i < 8192; ++i)
    vertices += TPairs{{0, "VERTEX"}, {10, std::to_string(i)}};
  // Attributes announced, another entity follows: the insert fails and the line after it is lost.
  const TPairs lost = TPairs{{0, "INSERT"}, {8, "0"}, {2, "A"}, {66, "1"}} + Line("0", 5, 5, 6, 6);
  // The order gives two message boxes: attribs(16) passes, attribs(17) brings the notice, the lost
  // insert the reading error. The mesh of 2 by 2 needs 4 vertices, gets 3 and goes without a box.
  const TPairs body = attribs(16) + attribs(17) + lost + TPairs{{0, "POLYLINE"}, {8, "0"}} + vertices +
                      TPairs{{0, "SEQEND"}, {0, "POLYLINE"}, {8, "0"}, {70, "16"}, {71, "2"}, {72, "2"},
                             {0, "VERTEX"}, {70, "64"}, {0, "VERTEX"}, {70, "64"}, {0, "VERTEX"}, {70, "64"},
                             {0, "SEQEND"}} +
                      Line("0", 0, 0, 1, 1);
  ui.QueueAnswer(uaOK);
  ui.QueueAnswer(uaOK);
  DXF_Object o(QByteArray::fromStdString(Text(Section("BLOCKS", block("A", {})) + Section("ENTITIES", body) + Eof())),
               QString());
  ASSERT_TRUE(o.Read());
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("This version only handles 16 ATTRIBs"));
  // A notice with OK only: there is no Cancel that could end the import here.
  EXPECT_EQ(ui.Calls()[0].Buttons, ubOK);
  EXPECT_TRUE(ui.Calls()[1].Text.startsWith(QStringLiteral("Error reading INSERT entity\r\n")));
  const auto counts = Counts(o);
  EXPECT_EQ(counts.at("0/Insert_"), 1u);          // 16 attributes read, 17 refused
  EXPECT_EQ(counts.at("0/Polyline_"), 1u);        // 8192 vertices read
  EXPECT_EQ(counts.count("0/Polygon_mesh_"), 0u);  // 2 x 2 with 3 vertices: dropped silently
  EXPECT_EQ(counts.at("0/Line_"), 1u);
}

// The extents are 100 by 50 and are not scaled, only centred: (297 - 100) / 2 = 98.5 and (210 -
// 50) / 2 = 80 give the first corner, 198.5 and 130 the second. A top zero turns y into 210 - y,
// so 80 becomes 130; a right zero turns x into 297 - x, so 98.5 becomes 198.5.
TEST_F(DxfImportTest, ExtentsCentreOnThePageUnderEveryZeroCorner)
{
  struct Case {
    TVertZero v;
    THorzZero h;
    double x1, y1, x2, y2;
  } cases[] = {
      {vzBottom, vzLeft, 98.5, 80, 198.5, 130},
      {vzTop, vzLeft, 98.5, 130, 198.5, 80},
      {vzBottom, vzRight, 198.5, 80, 98.5, 130},
      {vzTop, vzRight, 198.5, 130, 98.5, 80},
  };
  for (const Case& c : cases) {
    // The shift moves the extents and the line together, so the place on the page must stay the
    // same.
    for (double shift : {0.0, 1000.0}) {
      SCOPED_TRACE(std::to_string(c.v) + "/" + std::to_string(c.h) + " shifted by " + std::to_string(shift));
      D->SelectLayerFigures(0);
      D->DeleteSelection();
      D->SetVerticalZero(c.v);
      D->SetHorizontalZero(c.h);
      const QByteArray file = QByteArray::fromStdString(
          Text(Header(shift, shift, shift + 100, shift + 50) +
               Section("ENTITIES", Line("0", shift, shift, shift + 100, shift + 50)) + Eof()));
      ASSERT_TRUE(ImportDxfBytes(*D, file, QString(), true, false));
      const auto figs = Figures();
      ASSERT_FALSE(figs.empty());
      ExpectPoint(figs.back()->GetPoint(1), c.x1, c.y1);
      ExpectPoint(figs.back()->GetPoint(2), c.x2, c.y2);
    }
  }
}

// A top zero mirrors y and turns an angle a into -a; a right zero mirrors x and turns it into 180
// - a. Mirroring also reverses the direction, so start and end change places: 0 to 90 becomes -90
// to 0, the same as 270 to 360, or 90 to 180.
TEST_F(DxfImportTest, ArcAnglesTurnWithTheZeroCorners)
{
  // Brings an angle into the range from 0 to 2 pi. fmod keeps the sign of its argument, so four
  // full turns are added first: -pi/2 becomes 3 pi/2.
  auto norm = [](double A) { return std::fmod(A + 8 * std::numbers::pi, 2 * std::numbers::pi); };
  const double pi = std::numbers::pi;
  struct Case {
    TVertZero v;
    THorzZero h;
    double start, end;
  } cases[] = {
      {vzBottom, vzLeft, 0, pi / 2},
      {vzTop, vzLeft, 3 * pi / 2, 0},  // 270 to 360 degrees
      {vzBottom, vzRight, pi / 2, pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.v) + "/" + std::to_string(c.h));
    D->SetVerticalZero(c.v);
    D->SetHorizontalZero(c.h);
    const QByteArray file = Entities({{0, "ARC"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "3"}, {50, "0"}, {51, "90"}});
    ASSERT_TRUE(ImportDxfBytes(*D, file, QString(), true, false));
    auto* arc = dynamic_cast<TArc*>(Figures().back());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(norm(arc->StartAngle), norm(c.start), 1e-9);
    EXPECT_NEAR(norm(arc->EndAngle), norm(c.end), 1e-9);
    EXPECT_NEAR(arc->Radius, 3, 1e-12);
  }
}

// Compares two ways to import one file. The fourth argument chooses between one group on the layer
// DXFLayer and separate figures on a layer for each DXF layer; the fifth lets points in.
TEST_F(DxfImportTest, OneGroupOnDxfLayerOrOneLayerPerDxfLayerAndThePointsSwitch)
{
  const QByteArray file = Entities(Line("A", 0, 0, 10, 10) + Line("B", 0, 10, 10, 0) +
                                   TPairs{{0, "POINT"}, {8, "A"}, {10, "5"}, {20, "5"}});
  // Selected beforehand to show that a successful import drops the old selection.
  TFigure* before = AddTestLine(0, 0, 1, 1);
  SelectOnly({before});
  const int32_t layers = D->LayerCount();
  int inserted = 0;
  // Expected once per import, not once per figure: the second import alone adds three figures, yet
  // the count ends at 2.
  D->OnObjectInserted = [&](TObject*, TInsertReason R) {
    EXPECT_EQ(R, irCreate);
    ++inserted;
  };
  ASSERT_TRUE(ImportDxfBytes(*D, file, QString(), false, false));
  ASSERT_EQ(D->LayerCount(), layers + 1);
  EXPECT_EQ(D->GetLayer(layers)->Name, QStringLiteral("DXFLayer"));
  ASSERT_EQ(D->FigureCount(), 2);
  EXPECT_FALSE(before->Selected());
  auto* g = dynamic_cast<TFigureGrp*>(D->GetFigure(1));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->MemberCount(), 2);  // the point only with the points switch

  ASSERT_TRUE(ImportDxfBytes(*D, file, QString(), true, true));
  ASSERT_EQ(D->LayerCount(), layers + 3);
  EXPECT_EQ(D->GetLayer(layers + 1)->Name, QStringLiteral("A"));
  EXPECT_EQ(D->GetLayer(layers + 2)->Name, QStringLiteral("B"));
  ASSERT_EQ(D->FigureCount(), 5);  // no group: two lines and the point
  int vertices = 0;
  for (int32_t i = 2; i < 5; ++i)
    vertices += dynamic_cast<TVertex*>(D->GetFigure(i)) ? 1 : 0;
  EXPECT_EQ(vertices, 1);
  EXPECT_EQ(inserted, 2);
}

// Follows block geometry through two inserts. Position, scale and rotation act on the points of
// the block's entities; the attribute, the radius and the text height keep the values of the file.
TEST_F(DxfImportTest, BlockInsertsPlaceTheirEntitiesButNotAttributesRadiiOrHeights)
{
  D->SetVerticalZero(vzBottom);
  const TPairs blocks = Section(
      "BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"},
                 {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                 {0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "1"}, {40, "3"},
                 {0, "TEXT"}, {8, "0"}, {10, "2"}, {20, "0"}, {40, "4"}, {1, "T"},
                 {0, "ENDBLK"}});
  // Extents (0, 0)-(297, 210): DXF coordinates land unchanged on the page.
  const TPairs ents = {{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "100"}, {20, "50"}, {41, "2"}, {66, "1"},
                       {0, "ATTRIB"}, {8, "0"}, {10, "7"}, {20, "8"}, {2, "TAG"}, {1, "Val"}, {40, "1"},
                       {0, "SEQEND"},
                       {0, "INSERT"}, {8, "0"}, {2, "B"}, {50, "90"}, {41, "2"}};
  const QByteArray file =
      QByteArray::fromStdString(Text(Header(0, 0, 297, 210) + blocks + Section("ENTITIES", ents) + Eof()));
  // The second insert tells the order of turning and scaling: (1, 0) turned by 90 degrees is (0,
  // 1), on which the x scale of 2 has no effect; scaled first it would end at (0, 2).
  ASSERT_TRUE(ImportDxfBytes(*D, file, QString(), true, false));
  std::vector<TFigure*> f;
  for (int32_t i = 0; i < D->FigureCount(); ++i)
    f.push_back(D->GetFigure(i));
  ASSERT_EQ(f.size(), 7u);
  // First insert: its attribute where the file puts it, then the block's line, circle and text.
  auto* attrib = dynamic_cast<TText*>(f[0]);
  ASSERT_NE(attrib, nullptr);
  EXPECT_EQ(attrib->Text, QStringLiteral("Val"));
  ExpectPoint(attrib->GetPoint(1), 7, 8);
  // The insert sits at (100, 50) with an x scale of 2: (0, 0) goes to (100, 50), (1, 0) to (102,
  // 50), the circle's centre (1, 1) to (102, 51) and the text's (2, 0) to (104, 50).
  ExpectPoint(f[1]->GetPoint(1), 100, 50);
  ExpectPoint(f[1]->GetPoint(2), 102, 50);  // x scaled by 2
  auto* circle = dynamic_cast<TCircle*>(f[2]);
  ASSERT_NE(circle, nullptr);
  ExpectPoint(circle->GetPoint(1), 102, 51);
  EXPECT_NEAR(circle->Radius, 3, 1e-12);  // the scale does not change radii
  auto* text = dynamic_cast<TText*>(f[3]);
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(text->TextHeight, 4, 1e-12);
  ExpectPoint(text->GetPoint(1), 104, 50);
  // Second insert: turned by 90 degrees first, then scaled: (1, 0) becomes (0, 1).
  ExpectPoint(f[4]->GetPoint(2), 0, 1);
}

TEST_F(DxfImportTest, MeshesAndFacesBecomePolylines)
{
  TPairs mesh = {{0, "POLYLINE"}, {8, "0"}, {70, "16"}, {71, "3"}, {72, "4"}};
  // A grid of 3 rows with 4 vertices each: i % 4 gives x and i / 4 gives y, so vertex 5 lies at
  // (1, 1).
  for (int i = 0; i < 12; ++i)
    mesh = mesh + TPairs{{0, "VERTEX"}, {70, "64"}, {10, std::to_string(i % 4)}, {20, std::to_string(i / 4)}};
  mesh = mesh + TPairs{{0, "SEQEND"}};
  // A polyface: three vertex records with positions, then face records that name them by 1-based
  // index. A negative index, here -2, still means vertex 2; its sign only marks an edge as
  // invisible.
  TPairs face = {{0, "POLYLINE"}, {8, "0"}, {70, "64"}};
  for (const auto& [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}})
    face = face + TPairs{{0, "VERTEX"}, {70, "192"}, {10, std::to_string(x)}, {20, std::to_string(y)}};
  face = face + TPairs{{0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "-2"}, {73, "3"},   // three corners
                       {0, "VERTEX"}, {70, "128"}, {71, "0"}, {72, "1"},               // first index missing
                       {0, "VERTEX"}, {70, "128"}, {71, "1"},                          // one vertex
                       {0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "99"}, {73, "2"},  // beyond the vertices
                       {0, "SEQEND"}};
  ASSERT_TRUE(ImportDxfBytes(*D, Entities(mesh + face), QString(), true, false));
  std::vector<int32_t> sizes;
  for (TFigure* f : Figures())
    sizes.push_back(f->PointCount);
  // The mesh gives 3 rows of 4 points and 4 columns of 3, the face one triangle of 3: 8 polylines.
  // The other three face records yield nothing.
  EXPECT_EQ(sizes, (std::vector<int32_t>{4, 4, 4, 3, 3, 3, 3, 3}));
  EXPECT_EQ(dynamic_cast<TPolyline*>(Figures().back())->Closed, 1);
}

TEST_F(DxfImportTest, TheDrawingsOwnExportImportsBackIntoTheSameFigures)
{
  D->SetVerticalZero(vzTop);
  AddTestLine(10, 10, 60, 10);
  D->AddPolyline(0, TDoublePointArr{DoublePoint(10, 30), DoublePoint(40, 30), DoublePoint(40, 60)}, 1, psSolid,
                 clBlack, rsNone, bsClear, clWhite, false, false);
  D->AddCircle(0, 1, 100, 50, 20, psSolid, clRed, bsClear, clWhite, false);
  D->AddArc(0, 1, 150, 50, 10, 0, 1, psSolid, clRed, bsClear, clWhite, asOpen, false);
  // The Turkish letters check that writer and reader agree on the text encoding.
  D->AddText(0, QStringLiteral("Şişli"), 20, 80, 0, 5, 0, QStringLiteral("Arial"), 162, clBlack, false);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("page.dxf"));
  D->ExportDXF(name);
  // The writer draws some figures as other entities (a circle may come out
  // as a polyline): every entity it wrote comes back as its figure.
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  std::map<std::string, int> kinds;
  const std::pair<const char*, const char*> figureOf[] = {
      {"LINE", "TLine"}, {"POLYLINE", "TPolyline"}, {"CIRCLE", "TCircle"}, {"ARC", "TArc"}, {"TEXT", "TText"}};
  // Counts the entities in the raw bytes by the writer's own form, a 0 padded to three columns and
  // CR LF. Kinds with no match get no entry, because a zero would make the comparison with the
  // imported figures fail.
  for (const auto& [entity, figure] : figureOf)
    if (const int n = int(written.count(QByteArray("  0\r\n") + entity + "\r\n")))
      kinds[figure] = n;
  int entities = 0;
  for (const auto& k : kinds)
    entities += k.second;
  EXPECT_EQ(entities, 5);  // one entity per figure
  // The originals go first, so that only figures from the file are counted.
  D->SelectLayerFigures(0);
  D->DeleteSelection();
  ASSERT_TRUE(D->ImportDXF(name, true, false));
  std::map<std::string, int> back;
  QString text;
  for (TFigure* f : Figures()) {
    ++back[f->ClassName().toStdString()];
    if (auto* t = dynamic_cast<TText*>(f))
      text = t->Text;
  }
  EXPECT_EQ(back, kinds);
  EXPECT_EQ(text, QStringLiteral("Şişli"));
}

TEST_F(DxfImportTest, AnR2000FileWrittenByEzdxfImportsWithItsLayerNames)
{
  // DxfImportCheck.py writes the file with ezdxf and names it here.
  const QString name = qEnvironmentVariable("ORNAVEX_DXF_IN");
  // The variable is expected from the outside script, so an ordinary run skips this test instead
  // of failing for want of a file.
  if (name.isEmpty())
    GTEST_SKIP() << "run by DxfImportCheck.py";
  const int32_t layers = D->LayerCount();
  ASSERT_TRUE(D->ImportDXF(name, true, false));
  // No dialog at all: a warning would mean that an entity was refused.
  EXPECT_TRUE(ui.Calls().empty()) << Messages().join(QLatin1Char('|')).toStdString();
  std::map<QString, std::map<std::string, int>> kinds;
  for (int32_t i = 0; i < D->FigureCount(); ++i) {
    TFigure* f = D->GetFigure(i);
    ++kinds[f->Layer->Name][f->ClassName().toStdString()];
  }
  QStringList names;
  // Starts at the old layer count, so only layers made by the import are listed.
  for (int32_t i = layers; i < D->LayerCount(); ++i)
    names << D->GetLayer(i)->Name;
  EXPECT_TRUE(names.contains(QStringLiteral("Duvar"))) << names.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Kapı"))) << names.join(QLatin1Char(',')).toStdString();
  const std::map<std::string, int> walls{{"TCircle", 1}, {"TLine", 2}, {"TText", 1}};
  const std::map<std::string, int> doors{{"TArc", 2}, {"TLine", 2}};
  EXPECT_EQ(kinds[QStringLiteral("Duvar")], walls);
  EXPECT_EQ(kinds[QStringLiteral("Kapı")], doors);
}
