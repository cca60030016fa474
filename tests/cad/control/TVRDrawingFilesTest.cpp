// The drawing file on a real offscreen drawing: the bytes as written, files
// that read back and save to the same bytes, hand-made files with the items
// of earlier versions and bad joins, damaged files that change nothing, the
// layers a read leaves, and the file operations' undo and modified mark.
#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

#include "TVRDrawingTestSupport.h"
#include "TestEnv.h"
#include "cad/figures/TPolyline.h"
#include "cad/foundation/VRRecords.h"
#include "platform/Ui.h"
#include "tests/cad/figures/RecordBytes.h"

namespace {

// These eight bytes open each file that FileOf builds. DamagedFilesChangeNothing changes the first
// of them, 7B to 7C, to get a file that is refused at the signature.
const QByteArray kSignature = QByteArray::fromHex("7B7DD4EA4C41A9D6");

/// One section as stored: data length, name and NUL, data.
QByteArray Section(const QByteArray& Name, const QByteArray& Data)
{
  // The length counts the data alone, not the name or its NUL. Section("Joins", "") is therefore
  // ten bytes: four zero bytes, the five letters and the NUL. A reader has to pass the name before
  // the length applies.
  return Bytes().U32(static_cast<uint32_t>(Data.size())).Z(Name).Raw(Data).B;
}

QByteArray FileOf(const std::vector<QByteArray>& Sections)
{
  Bytes b;
  // The head is 8 + 2 + 1 = 11 bytes, so the section count sits at offset 10 and the first section
  // at offset 11. The tests below index into files by these offsets. The count is a single byte,
  // which limits a file to 255 sections.
  b.Raw(kSignature).Raw16(350).Raw8(static_cast<uint8_t>(Sections.size()));
  for (const QByteArray& s : Sections)
    b.Raw(s);
  return b.B;
}

/// A "Layers" or "Figures" section's data: the count, then each record's length and bytes.
QByteArray Counted(const std::vector<QByteArray>& Records)
{
  Bytes b;
  // The count is signed and the lengths are unsigned, as stored. The damaged files rely on this
  // layout when they write a count or a length by hand without the records that should follow.
  b.I32(static_cast<int32_t>(Records.size()));
  for (const QByteArray& r : Records)
    b.U32(static_cast<uint32_t>(r.size())).Raw(r);
  return b.B;
}

// For "Base Layer" this gives 16 bytes: tag, ten letters and NUL for the name, tag and NUL for the
// empty text, then tag and value for the byte.
QByteArray LayerRecord(const QByteArray& Name) { return Bytes().S(180, Name).S(181, "").U8(90, 0).B; }

class TVRDrawingFilesTest : public TDrawingTest {
protected:
  void SetUp() override
  {
    TDrawingTest::SetUp();
    // Reading makes figures from the class names in their records. TEditTestBox belongs to the
    // tests, so it has to be registered here before a file that holds one can be loaded.
    RegisterFigureClass(TEditTestBox::StaticClass());
  }
  QString TempFile(const QString& Name) { return QDir(TestEnv::Root()).filePath(Name); }
  // Saving is not a plain look at the drawing: it clears the modified mark. Check UpdateFlag()
  // before calling this if the mark matters.
  static QByteArray Saved(TVRDrawing& Drawing)
  {
    TMemoryStream s;
    Drawing.SaveToStream(s);
    return s.Bytes();
  }
  // ASSERT_TRUE returns on failure and so needs a void function. A failure ends this helper alone,
  // and the calling test runs on with the failure recorded.
  static void WriteFile(const QString& Path, const QByteArray& Bytes)
  {
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
  }
  /// The record of a figure named Name on layer LayerIndex of a scratch drawing.
  static QByteArray FigureRecord(TFigure& F, const QString& Name)
  {
    // The name goes into the caller's figure and stays there. It has to be set before the record
    // is made, because the Joins section finds figures by the names in their records.
    F.Name = Name;
    return RecordOf(F);
  }
  /// Two layers; a line joined at its start to a box, a polyline joined at
  /// its end to the box, guide lines, page settings away from the defaults.
  void BuildSample(TVRDrawing& Drawing)
  {
    Drawing.AddLayer(QStringLiteral("Walls"));
    Drawing.SetWorkWidth(297);
    Drawing.SetWorkHeight(210);
    Drawing.SetVerticalZero(vzBottom);
    Drawing.SetRulerSystem(rsWhitworth);
    Drawing.SetBackGround(0x112233);
    Drawing.SetMapScale(250);
    Drawing.AddGuide(0, 12.5);
    Drawing.AddGuide(1, -3.25);
    // The box is added first and is therefore figure 0 when the file is read back, with the line
    // at 1 and the polyline at 2. It is the one figure on layer 1, which shows that layer indexes
    // survive the trip.
    auto* box = static_cast<TEditTestBox*>(
        Drawing.AddFigure(std::make_unique<TEditTestBox>(&Drawing, Drawing.GetLayer(1), 20, 20, 60, 50)));
    box->Name = QStringLiteral("B1");
    auto* line = static_cast<TLine*>(Drawing.AddFigure(
        std::make_unique<TLine>(1, 0, 0, 20, 20, psSolid, clBlack, rsNone, Drawing.GetLayer(0), 1, &Drawing)));
    line->Name = QStringLiteral("L1");
    line->SetStartJoin(box);
    const int32_t id = Drawing.AddPolyline(1, {DoublePoint(80, 10), DoublePoint(70, 30), DoublePoint(60, 35)}, 2,
                                           psSolid, clRed, rsNone, bsClear, clNone, false, false);
    ASSERT_NE(id, 0);
    // AddPolyline returns an identity, not an index, so the new figure is fetched as the last one
    // in the drawing.
    auto* poly = static_cast<TPolyline*>(Drawing.GetFigure(Drawing.FigureCount() - 1));
    poly->Name = QStringLiteral("P1");
    poly->SetEndJoin(box);
  }
  // Ui must be declared before ScopedUi, which refers to it. Members are built in this order and
  // destroyed in reverse, so the scripted object outlives the scope that uses it.
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
};

/// What a failed read must leave as it was.
struct TDrawingState {
  TDrawingSnapshot Figures;
  std::vector<QString> Layers;
  int32_t Undo = 0;
  int32_t Guides = 0;
  double GridStep = 0;
  double WorkWidth = 0;
  uint8_t Modified = 0;
  // Doubles are compared exactly, which is right here: a refused read must not touch them at all.
  // A NaN that slipped into WorkWidth would also show, since NaN equals nothing.
  bool operator==(const TDrawingState&) const = default;
};

TDrawingState StateOf(TVRDrawing& D)
{
  TDrawingState s;
  s.Figures = Snapshot(D);
  for (int32_t i = 0; i < D.LayerCount(); ++i)
    s.Layers.push_back(D.GetLayer(i)->Name);
  s.Undo = D.UndoListCount();
  s.Guides = D.GuideCount();
  s.GridStep = D.GridStep();
  s.WorkWidth = D.WorkWidth();
  s.Modified = D.UpdateFlag();
  return s;
}

TEST_F(TVRDrawingFilesTest, WritesSignatureSectionsAndItemsByteForByte)
{
  // With a preview the file would begin with a picture section, and the expected bytes could not
  // be written out by hand.
  D->SaveWithPreview = false;
  D->SetBackGround(0x112233);
  D->SetGridColor(0x445566);
  D->SetGuideColor(0x778899);
  D->SetPageColor(0xAABBCC);
  D->SetGridStep(2.5);
  D->SetWorkWidth(210);
  D->SetWorkHeight(297);
  D->SetMapScale(100);
  D->SetZoomScale(150);
  D->AddGuide(1, 12.5);
  D->AddLayer(QStringLiteral("Walls"));
  TEditTestBox* box = AddTestBox(0, 0, 10, 10, 1);
  box->Name = QStringLiteral("B1");
  TLine* line = AddTestLine(10, 10, 40, 40);
  line->Name = QStringLiteral("L1");
  line->SetEndJoin(box);
  D->AddPolyline(0, {DoublePoint(0, 0), DoublePoint(5, 5)}, 1, psSolid, clBlack, rsNone, bsClear, clNone, false,
                 false);
  auto* poly = static_cast<TPolyline*>(D->GetFigure(2));
  poly->Name = QStringLiteral("P1");
  poly->SetStartJoin(box);
  poly->SetEndJoin(line);
  int saved = 0;
  D->OnObjectSaved = [&](TObject*, TFigure*) { ++saved; };
  // Sets the mark to 1 so that the check for 0 at the end proves that saving cleared it.
  D->NotifyUpdate(1);

  // Tags 220 to 223 carry doubles, 21 to 29 32-bit integers and 90 to 94 single bytes. The guide
  // blob takes nine bytes a guide, one for the kind and eight for the position. The order of the
  // items is part of what is tested.
  const QByteArray document = Bytes()
                                  .I32(21, 0x112233)
                                  .I32(22, 0x445566)
                                  .D(220, 2.5)
                                  .I32(24, 0x778899)
                                  .D(221, 210)
                                  .D(222, 297)
                                  .D(223, 100)
                                  .I32(27, 150)
                                  .I32(29, 0xAABBCC)
                                  .U8(90, plCustom)
                                  .U8(91, poPortrait)
                                  .U8(92, vzTop)
                                  .U8(93, vzLeft)
                                  .U8(94, rsMetric)
                                  .Blob(151, Bytes().U8(1).F64(12.5).B)
                                  .B;
  // The line's end join is written once, under 181. The polyline's joins are written twice, first
  // under the tags that lines use, 180 and 181, and then under 182 and 183. Dropping either pair
  // would change the file.
  const QByteArray joins = Bytes()
                               .S(181, "L1,B1")
                               .S(180, "P1,B1")
                               .S(181, "P1,L1")
                               .S(182, "P1,B1")
                               .S(183, "P1,L1")
                               .B;
  // The figures' bytes come from RecordOf, so this test pins the framing, the order and the
  // lengths around the records, not the contents of each figure's record.
  const QByteArray expected = FileOf({
      Section("Document", document),
      Section("Layers", Counted({LayerRecord("Base Layer"), LayerRecord("Walls")})),
      Section("Figures", Counted({RecordOf(*box), RecordOf(*line), RecordOf(*poly)})),
      Section("Joins", joins),
  });
  // Both sides are turned into spaced hex so that a failure prints readable bytes instead of raw
  // binary.
  EXPECT_EQ(Saved(*D).toHex(' '), expected.toHex(' '));
  EXPECT_EQ(saved, 3);
  EXPECT_EQ(D->UpdateFlag(), 0) << "writing clears the modified mark";
}

TEST_F(TVRDrawingFilesTest, SavedFileReadsBackAndSavesToTheSameBytes)
{
  struct TCase {
    bool Preview;
    bool Custom;
  };
  for (const TCase c : {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << "preview " << c.Preview << ", custom stream " << c.Custom);
    // Each round needs a new drawing. Without it the sample's figures, guides and layers would
    // pile up and the counts below would fail from the second round on.
    SetUp();
    BuildSample(*D);
    D->SaveWithPreview = c.Preview;
    // The data has a NUL in the middle and an explicit length of 9, so a stream handled as a C
    // string would come back as the four letters "host".
    if (c.Custom)
      D->SetCustomStream(std::make_unique<TMemoryStream>(QByteArray("host\0data", 9)));
    const QString path = TempFile(QStringLiteral("sample.vrd"));
    D->SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    // Document, Layers, Figures and Joins make four sections; the preview and the custom stream
    // add one each, so the last case expects 6.
    EXPECT_EQ(static_cast<uint8_t>(first[10]), 4 + (c.Preview ? 1 : 0) + (c.Custom ? 1 : 0));

    TVectrune other;
    other.resize(400, 300);
    other.SaveWithPreview = c.Preview;
    int inserted = 0, customLoaded = 0;
    // Insertions are counted only when their reason is irLoad, so a figure that arrived with
    // another reason would leave the count below 3.
    other.OnObjectInserted = [&](TObject*, TInsertReason r) { inserted += r == irLoad; };
    other.OnCustomStreamLoaded = [&](TObject*) { ++customLoaded; };
    ASSERT_TRUE(other.LoadFromFile(path));
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(customLoaded, c.Custom ? 1 : 0);
    EXPECT_EQ(Saved(other).toHex(' '), first.toHex(' '));

    // What the bytes carry arrived: the grid step in the file's own ruler
    // units, the guides, the layers and the joins restored by name.
    EXPECT_DOUBLE_EQ(other.GridStep(), D->GridStep());
    EXPECT_EQ(other.RulerSystem(), rsWhitworth);
    EXPECT_EQ(other.VerticalZero(), vzBottom);
    EXPECT_DOUBLE_EQ(static_cast<double>(other.MapScale()), 250);
    ASSERT_EQ(other.GuideCount(), 2);
    EXPECT_DOUBLE_EQ(other.GetGuide(1).Position, -3.25);
    ASSERT_EQ(other.LayerCount(), 2);
    EXPECT_EQ(other.GetFigure(0)->Layer, other.GetLayer(1));
    auto* line = dynamic_cast<TLine*>(other.GetFigure(1));
    auto* poly = dynamic_cast<TPolyline*>(other.GetFigure(2));
    ASSERT_TRUE(line && poly);
    EXPECT_EQ(line->StartJoin, other.GetFigure(0));
    EXPECT_EQ(poly->EndJoin, other.GetFigure(0));
    // A join is kept on both sides: the line and the polyline point to the box, and the box lists
    // the two of them.
    EXPECT_EQ(other.GetFigure(0)->Joins.size(), 2u);
    if (c.Custom) {
      ASSERT_NE(other.CustomStream(), nullptr);
      EXPECT_EQ(other.CustomStream()->Bytes(), QByteArray("host\0data", 9));
    }
    if (c.Preview) {
      // Section 1 is the page's picture, 85 pixels wide at most and 100 high.
      const uint32_t length = qFromLittleEndian<uint32_t>(first.constData() + 11);
      const QImage preview = QImage::fromData(first.mid(11 + 4 + 8, static_cast<qsizetype>(length)), "BMP");
      // The page is 297 by 210. At the full width of 85 its height is 210 * 85 / 297, about 60.1,
      // so 60, and the limit of 100 does not come into play.
      EXPECT_EQ(preview.size(), QSize(85, 60));
    }
  }
}

TEST_F(TVRDrawingFilesTest, HandMadeFileWithOldItemsUnknownSectionsAndBadJoins)
{
  TVectrune scratch;
  // The figures point to the scratch drawing and its layer, so scratch is declared before them and
  // destroyed after them.
  TLine a(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, scratch.GetLayer(0), 1, &scratch);
  TEditTestBox b1(&scratch, scratch.GetLayer(0), 10, 10, 20, 20);
  TEditTestBox b2(&scratch, scratch.GetLayer(0), 30, 30, 40, 40);
  // The older items store tenths in integers: 25 becomes a grid step of 2.5, 2100 a width of 210,
  // and guide positions 125 and -30 become 12.5 and -3.0. The map scale in tag 28 is taken as it
  // is. The colour after tag 120 arrives only if that tag is passed as one lone byte.
  const QByteArray document = Bytes()
                                  .I32(23, 25)
                                  .I32(25, 2100)
                                  .I32(26, 2970)
                                  .I32(28, 200)
                                  .Raw8(120) // a tag without a value in this section
                                  .I32(21, 0x010203)
                                  .Blob(150, Bytes().U8(0).I32(125).U8(1).I32(-30).B)
                                  .B;
  const QByteArray joins = Bytes()
                               .S(180, "A,B")   // the first of the two "B"s
                               .S(181, "A")     // no comma
                               .S(181, "A,Nope") // no such figure
                               .S(181, "A,B,B") // three parts
                               .S(180, "B,A")   // a box has no ends
                               .S(184, "A,B")   // not a join tag
                               .B;
  // The preview is no picture and "Extra" is no known section, yet both must be stepped over by
  // their lengths for the sections behind them to be read.
  const QByteArray file = FileOf({
      Section("Preview", "BM not a picture"),
      Section("Document", document),
      Section("Extra", QByteArray(7, '\xFF')),
      Section("Layers", Counted({LayerRecord("Base Layer")})),
      Section("Figures", Counted({FigureRecord(a, "A"), FigureRecord(b1, "B"), FigureRecord(b2, "B")})),
      Section("Joins", joins),
  });
  const QString path = TempFile(QStringLiteral("old.vrd"));
  WriteFile(path, file);

  ASSERT_TRUE(D->LoadFromFile(path));
  EXPECT_DOUBLE_EQ(D->GridStep(), 2.5);
  EXPECT_DOUBLE_EQ(D->WorkWidth(), 210);
  EXPECT_DOUBLE_EQ(D->WorkHeight(), 297);
  EXPECT_DOUBLE_EQ(static_cast<double>(D->MapScale()), 200);
  EXPECT_EQ(D->BackGround(), 0x010203);
  ASSERT_EQ(D->GuideCount(), 2);
  EXPECT_EQ(D->GetGuide(0).Kind, 0);
  EXPECT_DOUBLE_EQ(D->GetGuide(0).Position, 12.5);
  EXPECT_EQ(D->GetGuide(1).Kind, 1);
  EXPECT_DOUBLE_EQ(D->GetGuide(1).Position, -3.0);
  ASSERT_EQ(D->FigureCount(), 3);
  auto* line = dynamic_cast<TLine*>(D->GetFigure(0));
  ASSERT_NE(line, nullptr);
  // Two figures are called "B" and the join goes to the first, at index 1. The one at index 2 must
  // stay without joins. None of the bad entries may set the line's end or stop the load.
  EXPECT_EQ(line->StartJoin, D->GetFigure(1));
  EXPECT_EQ(line->EndJoin, nullptr);
  EXPECT_TRUE(D->GetFigure(2)->Joins.empty());
  EXPECT_TRUE(Ui.Calls().empty());
}

TEST_F(TVRDrawingFilesTest, DamagedFilesChangeNothing)
{
  TVectrune scratch;
  TLine rec(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, scratch.GetLayer(0), 1, &scratch);
  const QByteArray lineRecord = FigureRecord(rec, "R");
  const QByteArray layers = Section("Layers", Counted({LayerRecord("Base Layer")}));
  // Joins comes last and is empty, so the file's final byte is the NUL of that name. One of the
  // cuts below removes just this byte.
  const QByteArray good = FileOf({Section("Document", Bytes().D(221, 150).B), layers,
                                  Section("Figures", Counted({lineRecord})), Section("Joins", "")});
  QByteArray hugeSection = good;
  // Offset 11 is the length of the first section. Read as a signed number the new value is -16, so
  // a careless comparison with the bytes left in the file would let it through.
  hugeSection.replace(11, 4, Bytes().U32(0xFFFFFFF0u).B);
  const double nan = std::numeric_limits<double>::quiet_NaN();

  struct TCase {
    const char* Name;
    QByteArray File;
    bool Signature; // refused at the signature with the message box
  };
  // Counts are checked against what the section can hold. With 0x40000000 figures the length
  // fields alone would take 0x100000000 bytes, which is 0 in 32-bit arithmetic. Ten guide bytes
  // are one guide of nine and one left over. NaN fails every ordered comparison, so a plain range
  // check can miss it.
  const TCase cases[] = {
      {"empty", QByteArray(), true},
      {"other signature", QByteArray(good).replace(0, 1, "\x7C"), true},
      {"cut in the section count", good.left(10), false},
      {"cut in a section name", good.left(17), false},
      {"cut in a section's data", good.left(good.size() / 2), false},
      {"cut before the last section's NUL", good.left(good.size() - 1), false},
      {"section longer than the file", hugeSection, false},
      {"huge layer count", FileOf({Section("Layers", Bytes().I32(0x7FFFFFFF).U32(1).B)}), false},
      {"layer longer than its section", FileOf({Section("Layers", Bytes().I32(1).U32(1000).B)}), false},
      {"huge figure count", FileOf({layers, Section("Figures", Bytes().I32(0x40000000).B)}), false},
      {"figure record cut short", FileOf({layers, Section("Figures", Counted({lineRecord.left(40)}))}), false},
      {"figures section without its count", FileOf({layers, Section("Figures", "\x01")}), false},
      {"guides not whole", FileOf({Section("Document", Bytes().Blob(151, QByteArray(10, '\0')).B)}), false},
      {"page width no number", FileOf({Section("Document", Bytes().D(221, nan).B)}), false},
      {"item cut short", FileOf({Section("Document", Bytes().Raw8(221).Raw32(0).B)}), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    D->AddLayer(QStringLiteral("Mine"));
    AddTestLine(0, 0, 5, 5, 1);
    AddTestBox(1, 1, 2, 2);
    D->SelectFigure(D->GetFigure(0));
    D->DeleteSelection(); // one undo step
    D->AddGuide(0, 7);
    D->NotifyUpdate(1);
    // The state is taken after the drawing has an extra layer, an undo step, a guide and a set
    // mark. A read that cleared any of these before finding the damage would show up as a
    // difference.
    const TDrawingState before = StateOf(*D);
    const QString path = TempFile(QStringLiteral("bad.vrd"));
    WriteFile(path, c.File);
    Ui.ClearCalls();

    // A wrong signature is an answer, false, with one message from LoadFromFile. Damage behind a
    // valid signature is an EStreamError. Both ways of loading are tried on the same bytes.
    if (c.Signature) {
      EXPECT_FALSE(D->LoadFromFile(path));
      ASSERT_EQ(Ui.Calls().size(), 1u);
      EXPECT_EQ(Ui.Calls()[0].Text, QStringLiteral("Not a Valid Stream Format"));
      TMemoryStream s(c.File);
      EXPECT_FALSE(D->LoadFromStream(s));
    } else {
      EXPECT_THROW(D->LoadFromFile(path), EStreamError);
      TMemoryStream s(c.File);
      EXPECT_THROW(D->LoadFromStream(s), EStreamError);
    }
    EXPECT_TRUE(StateOf(*D) == before);
  }
}

TEST_F(TVRDrawingFilesTest, ReadLeavesTheBaseLayerAndBindsFiguresByIndex)
{
  TVectrune scratch;
  scratch.AddLayer(QStringLiteral("x"));
  scratch.AddLayer(QStringLiteral("y"));
  scratch.AddLayer(QStringLiteral("z"));
  TLine far(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, scratch.GetLayer(3), 1, &scratch);
  const QByteArray farRecord = FigureRecord(far, "Far"); // names layer 3

  // Figures already in the drawing stay: on the new layer of their index,
  // on the base layer when the new list is shorter.
  D->AddLayer(QStringLiteral("One"));
  D->AddLayer(QStringLiteral("Two"));
  TFigure* f1 = AddTestLine(0, 0, 1, 1, 1);
  TFigure* f2 = AddTestLine(0, 0, 2, 2, 2);
  TMemoryStream twoLayers(FileOf({Section("Layers", Counted({LayerRecord("Base Layer"), LayerRecord("New")})),
                                  Section("Figures", Counted({farRecord}))}));
  // LoadFromStream adds to the figures already present, so two become three, whereas LoadFromFile
  // replaces them. f1 had index 1 and moves to "New"; f2 had index 2 and the record names 3, both
  // outside a list of two, so they go to the base layer.
  ASSERT_TRUE(D->LoadFromStream(twoLayers));
  ASSERT_EQ(D->LayerCount(), 2);
  EXPECT_EQ(D->GetLayer(1)->Name, QStringLiteral("New"));
  EXPECT_EQ(f1->Layer, D->GetLayer(1));
  EXPECT_EQ(f2->Layer, D->GetLayer(0));
  ASSERT_EQ(D->FigureCount(), 3);
  EXPECT_EQ(D->GetFigure(2)->Layer, D->GetLayer(0)) << "a layer index outside the list is the base layer";

  // A file without layers leaves the base layer alone.
  TMemoryStream noLayers(FileOf({Section("Figures", Counted({farRecord}))}));
  ASSERT_TRUE(D->LoadFromStream(noLayers));
  ASSERT_EQ(D->LayerCount(), 1);
  EXPECT_EQ(D->GetLayer(0)->Name, QStringLiteral("Base Layer"));
  for (int32_t i = 0; i < D->FigureCount(); ++i)
    EXPECT_EQ(D->GetFigure(i)->Layer, D->GetLayer(0));
  EXPECT_EQ(D->ActiveLayer(), 0);
}

TEST_F(TVRDrawingFilesTest, SaveAndLoadClearUndoAndTheModifiedMark)
{
  AddTestLine(0, 0, 10, 10);
  D->SelectFigure(D->GetFigure(0));
  D->DeleteSelection();
  AddTestBox(0, 0, 5, 5);
  D->NotifyUpdate(1);
  ASSERT_EQ(D->UndoListCount(), 1);

  // A save that cannot be written keeps the undo steps and the mark.
  EXPECT_THROW(D->SaveToFile(TempFile(QStringLiteral("no/such/folder/x.vrd"))), EStreamError);
  EXPECT_EQ(D->UndoListCount(), 1);
  EXPECT_EQ(D->UpdateFlag(), 1);

  const QString path = TempFile(QStringLiteral("undo.vrd"));
  // The old content is made longer than the new file. If the save wrote over it without cutting it
  // off, trailing x bytes would remain and the comparison below would fail.
  WriteFile(path, QByteArray(5000, 'x')); // replaced whole
  D->SaveToFile(path);
  EXPECT_EQ(D->UndoListCount(), 0);
  EXPECT_EQ(D->UpdateFlag(), 0);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), Saved(*D));

  AddTestLine(1, 1, 2, 2);
  D->SelectFigure(D->GetFigure(1));
  D->DeleteSelection();
  D->AddGuide(0, 3);
  ASSERT_EQ(D->UndoListCount(), 1);
  ASSERT_TRUE(D->LoadFromFile(path));
  EXPECT_EQ(D->UndoListCount(), 0);
  EXPECT_EQ(D->UpdateFlag(), 0);
  // The file holds the box alone. Had its figures been added to the drawing, there would be two.
  EXPECT_EQ(D->FigureCount(), 1) << "the figures are replaced, not added";
  EXPECT_EQ(D->GuideCount(), 0);

  // Opening fails before anything is replaced, so the box loaded above must still be there.
  EXPECT_THROW(D->LoadFromFile(TempFile(QStringLiteral("missing.vrd"))), EStreamError);
  EXPECT_EQ(D->FigureCount(), 1);
}

} // namespace
