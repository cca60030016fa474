/*
 * Takes projects through their file form and back: saving, opening, refusing, and telling whether
 * something changed since. A file is a tag block with the attributes, a mark, and a compressed
 * stream of scrambled sections. Real files come from SaveToFile; files of older versions or with
 * damage are built by hand, where Section frames a body, Payload puts signature and version in
 * front, Image scrambles and packs, and Load reads the bytes. A refusal shows as false with a
 * dialog text or as an exception, and the global Loading must be 0 again afterwards.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestEnv.h"
#include "ProjectFixture.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "platform/Ui.h"
#include "project/OXException.h"
#include "project/OxProjectFile.h"
#include "project/TOxProje.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// Takes plain ints so that values above 127, such as 0xDD, can be listed without a cast; each
// keeps its low eight bits.
QByteArray Bytes(std::initializer_list<int> List)
{
  QByteArray out;
  for (int b : List)
    out.append(static_cast<char>(b));
  return out;
}

/// The project fixture with a document, a scripted dialog service and a temporary folder.
class FileTest : public DocumentFileTest {
protected:
  QString Path(const char* Name) const { return Dir.filePath(Name); }
  /// A project with storeys, texts and a plan figure, its summary current.
  void Furnish(TOxProje& D)
  {
    // U decodes the text as UTF-8, which the Turkish letters need.
    D.ProjeAdi = U("Güneş Apt.");
    D.TesisatNo = "4711";
    D.Yapan = U("Ayşe");
    D.KolonUsta = "Ali";
    D.IgabisNo = "B-7";
    D.BinaNo = "B-7";
    D.Latitude = 41.5;
    D.AbysHeatingType = 1;
    D.PlanSheetScale = 0.5;
    D.ShowUnitBorder = 1;
    D.TitleText = "Kat";
    D.DeltaValues->MoveItem(3, 1.5, 2.5);
    D.SetABYSNo("99");
    D.AddKat(kkBodrum, 250);
    TKatInfo* n1 = D.AddKat(kkNormal, 280);
    n1->CombinedInPrint = 1;
    // Works because the fixture's plan figures are FakePlan objects; the text comes back as the
    // storey's UnitsText after saving and opening.
    dynamic_cast<FakePlan*>(n1->PlanFigure())->UnitList = "D:1 D:2";
    D.UpdateKatElevations();
    // Runs last, when storeys and plan texts are in place, so that the saved summaries match what
    // a second save of the opened copy writes.
    D.UpdateSummaryTexts(true);
  }
  /// An image of a payload of the given sections (scrambled, compressed, with tag block).
  QByteArray Image(const QByteArray& Payload, bool Compress = true)
  {
    // The mark stays outside the compressed part, so a reader can tell the two forms apart before
    // inflating. Without compression there is no mark and the scrambled payload begins at byte 0.
    // Tag pairs, where a test wants them, are put on the finished image with WriteTagPairs.
    TMemoryStream image;
    if (Compress) {
      image.WriteDouble(ProjectFileMark);
      const QByteArray packed = CompressLevel9(ScramblePayload(Payload));
      image.WriteBuffer(packed.constData(), packed.size());
    } else {
      const QByteArray scrambled = ScramblePayload(Payload);
      image.WriteBuffer(scrambled.constData(), scrambled.size());
    }
    return image.Bytes();
  }
  /// Signature words, format version, region and the sections the writer gives.
  QByteArray Payload(const std::function<void(TStream&)>& Sections, int32_t Version = 210)
  {
    // The words are unsigned and WriteInt16 is given signed values; the cast keeps their bits. The
    // version follows as 32 bits: 210 is read, 211 is refused as too new.
    TMemoryStream p;
    for (uint16_t w : ProjectSignatureWords)
      p.WriteInt16(static_cast<int16_t>(w));
    p.WriteInt32(Version);
    p.WriteInt32(3400);
    Sections(p);
    return p.Bytes();
  }
  static void Section(TStream& S, const char* Name, const std::function<void(TStream&)>& Body)
  {
    // The body goes to its own stream first because its byte count stands in front of it. A
    // section is the name with a closing zero, a 32-bit count and the body; a paper section cut
    // after its width counts 1 + 1 + 8 = 10 bytes.
    TMemoryStream c;
    Body(c);
    WriteStringZ(S, Name);
    S.WriteInt32(static_cast<int32_t>(c.Size()));
    S.WriteBuffer(c.Bytes().constData(), c.Size());
  }
  bool Load(TOxProje& D, const QByteArray& Bytes)
  {
    // The bytes are read from the start, and exceptions of the reader pass through to the test.
    TMemoryStream s(Bytes);
    return D.LoadFromStream(s);
  }

  QTemporaryDir Dir;
  // Declared before ScopedUi, which is built from it and, as members go in reverse order, is
  // destroyed before it.
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
};
}  // namespace

TEST_F(FileTest, ImageBeginsWithTagBlockMarkAndLevel9Stream)
{
  // Without attributes the tag block is just its two markers, which makes the first bytes
  // predictable.
  Doc->Attributes.clear();
  std::unique_ptr<TMemoryStream> image = Doc->BuildFileImage();
  // The length 15 is given because the text holds zero bytes, at which a plain literal would end:
  // 5 + 1 + 8 + 1. The eight bytes of the mark follow.
  const QByteArray head = QByteArray("<TAG>\0<TAGEND>\0", 15) + Bytes({0x08, 0x3D, 0x9B, 0xC5, 0x48, 0x36, 0x54, 0x41});
  ASSERT_GT(image->Size(), head.size() + 2);
  EXPECT_EQ(image->Bytes().left(head.size()), head);
  // 78 DA is the zlib header for the strongest compression level.
  EXPECT_EQ(image->Bytes().mid(head.size(), 2), Bytes({0x78, 0xDA}));
  // The image is handed over rewound, ready to be copied or read.
  EXPECT_EQ(image->Position(), 0);
}

TEST_F(FileTest, ScramblingPairsAndRemainders)
{
  // (a, b) = (0x41, 0x42) -> b, b - K2, a - K1, a; the odd last byte as it is.
  const QByteArray scrambled = ScramblePayload("ABC");
  // The subtractions may fall below zero, so the mask keeps them to one byte, as the scrambler's
  // bytes wrap.
  EXPECT_EQ(scrambled, Bytes({0x42, (0x42 - ProjectScrambleK2) & 0xFF, (0x41 - ProjectScrambleK1) & 0xFF, 0x41, 0x43}));
  for (const QByteArray& p : {QByteArray(), QByteArray("A"), QByteArray("AB"), QByteArray("ABCDEFG")}) {
    SCOPED_TRACE(p.toStdString());
    // Each pair grows to four bytes and an odd last byte stays single: 7 bytes give 7 * 2 - 1 =
    // 13.
    EXPECT_EQ(ScramblePayload(p).size(), p.size() * 2 - p.size() % 2);
    EXPECT_EQ(UnscramblePayload(ScramblePayload(p)), p);
  }
  // A remainder of two or three bytes is copied as it is.
  EXPECT_EQ(UnscramblePayload("wxyzAB"), "zwAB");
  EXPECT_EQ(UnscramblePayload("abc"), "abc");
}

TEST_F(FileTest, SaveOpenSaveGivesTheSameImage)
{
  Furnish(*Doc);
  const QString name = Path("a.opt");
  Doc->SaveToFile(name, true);
  EXPECT_EQ(Doc->FileName, name);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray first = f.readAll();
  // toHex gives small letters, while the project keeps the hex text in capitals.
  EXPECT_EQ(Doc->SavedFileHex, QString::fromLatin1(first.toHex().toUpper()));

  TOxProje other;
  ASSERT_TRUE(other.OpenFile(name));
  EXPECT_EQ(other.FileName, name);
  EXPECT_EQ(other.ProjeAdi, U("Güneş Apt."));
  // Furnish sets Yapan but not Cizen. In the current version the empty text stays empty; it is not
  // filled from Yapan as in the old versions of the next test.
  EXPECT_EQ(other.Cizen, "");
  EXPECT_EQ(other.KolonUsta, "Ali");
  EXPECT_EQ(other.BinaNo, "B-7");
  EXPECT_DOUBLE_EQ(other.Latitude, 41.5);
  EXPECT_DOUBLE_EQ(other.PlanSheetScale, 0.5);
  EXPECT_EQ(other.AbysHeatingType, 1);
  EXPECT_EQ(other.ProjeVersiyon, 1863);
  EXPECT_EQ(other.ShowUnitBorder, 1);
  EXPECT_EQ(other.TitleText, "Kat");
  // The first offset given to MoveItem is kept in Second.
  EXPECT_DOUBLE_EQ(other.DeltaValues->Item(3).Second, 1.5);
  EXPECT_EQ(other.ABYSNo(), "99");
  EXPECT_EQ(other.LokalId(), Doc->LokalId());
  ASSERT_EQ(other.Kats.size(), 3u);
  EXPECT_EQ(other.Kats[0]->Kind, kkBodrum);
  EXPECT_EQ(other.Kats[2]->CombinedInPrint, 1);
  EXPECT_EQ(other.Kats[2]->UnitsText, "D:1 D:2");
  EXPECT_EQ(other.Kats[2]->Plan->PlanId(), Doc->Kats[2]->Plan->PlanId());
  // The ground storey is the base, since the normal storey above it is combined in print.
  EXPECT_EQ(other.Kats[1]->PrintGroupBase, 1);
  EXPECT_EQ(other.FromFile, 1);
  EXPECT_EQ(OxContext::Global().Loading, 0);

  const QString again = Path("b.opt");
  other.SaveToFile(again, true);
  QFile g(again);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  // Byte for byte the same: opening loses nothing that is written, and the image holds nothing
  // that differs from one save to the next.
  EXPECT_EQ(g.readAll(), first);
}

TEST_F(FileTest, OlderProjectSectionsReadWithTheirDefaults)
{
  struct Case {
    uint8_t version;
    int32_t outer;
    const char* kolonUsta;
    const char* binaNo;
    const char* cizen;
    int32_t front;
    uint8_t consumption;
    int32_t firmaSeriNo;
    int32_t proje;
  };
  // The writing project: inner 30, outer 40, front 15, central heating with boiler.
  const Case cases[] = {
      {46, 40, "Ali", "B1", "Veli", 15, 1, 77, 1863}, {30, 30, "", "I9", "Veli", 15, 1, 77, 1863},
      {12, 30, "", "", "Yapan", 15, 1, 77, 0},        {3, 30, "", "", "Yapan", 15, 3, 5, 0},
      {2, 30, "", "", "Yapan", 0, 3, 5, 0},
  };
  // Stands in for the firm number in versions 3 and 2, and differs from the stored 77 so that the
  // source can be told.
  ProgramSettings::Global().FirmNumber = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.version));
    TOxProje writer;
    writer.InnerWallThickness = 30;
    writer.OuterWallThickness = 40;
    writer.UnitWallThickness = 30;
    writer.FrontGroundLevel = 15;
    writer.HeatingType = 1;
    writer.HasBoiler = 1;
    writer.ConsumptionType = 1;
    writer.FirmaSeriNo = 77;
    writer.KolonUsta = "Ali";
    writer.BinaNo = "B1";
    writer.IgabisNo = "I9";
    writer.Yapan = "Yapan";
    writer.Cizen = "Veli";
    writer.ProjeAdi = "Ad";
    writer.TesisatNo = "12-3.4";
    const QByteArray payload = Payload([&](TStream& S) {
      Section(S, "XProjectX", [&](TStream& C) { writer.WriteProjectSection(C, c.version); });
    });
    TOxProje reader;
    ASSERT_TRUE(Load(reader, Image(payload)));
    EXPECT_EQ(reader.ProjeAdi, "Ad");
    // Only the digits of "12-3.4" come through.
    EXPECT_EQ(reader.TesisatNo, "1234");
    EXPECT_EQ(reader.InnerWallThickness, c.version > 7 ? 30 : 20);
    // Up to version 7 the walls keep the default of 20, so the table's outer value counts only
    // above that.
    EXPECT_EQ(reader.OuterWallThickness, c.version > 7 ? c.outer : 20);
    EXPECT_EQ(reader.UnitWallThickness, reader.InnerWallThickness);
    EXPECT_EQ(reader.KolonUsta, U(c.kolonUsta));
    EXPECT_EQ(reader.BinaNo, U(c.binaNo));
    EXPECT_EQ(reader.Cizen, U(c.cizen));
    EXPECT_EQ(reader.FrontGroundLevel, c.front);
    EXPECT_EQ(reader.ConsumptionType, c.consumption);
    EXPECT_EQ(reader.FirmaSeriNo, c.firmaSeriNo);
    EXPECT_EQ(reader.ProjeVersiyon, c.proje);
    // The flow is derived again from the consumption type that was read, so the two must fit in
    // every version.
    EXPECT_DOUBLE_EQ(reader.UnitFlow, SimultaneousFlow(1, reader.ConsumptionType));
  }
}

TEST_F(FileTest, OldStatusSectionsFillOnlyWhatTheTagBlockLacks)
{
  const QByteArray payload = Payload([](TStream& S) {
    Section(S, "XStatusX", [](TStream& C) {
      C.WriteByte(2);
      C.WriteByte(1);
      C.WriteInt32(40000);
      WriteStringZ(C, "Eski Muh");
      WriteStringZ(C, "K1");
      WriteStringZ(C, "Not");
    });
  });
  TMemoryStream image(Image(payload));
  // These three differ from the values in the section, so the checks can tell the source. Approver
  // and note are missing here and come from the section.
  T2DStringArr bag{{"prjStatus", "2"}, {"prjOnayDate", "44000"}, {"prjOnayKod", "K9"}};
  WriteTagPairs(image, bag);
  ASSERT_TRUE(Load(*Doc, image.Bytes()));
  EXPECT_EQ(Doc->Status(), 2);
  EXPECT_EQ(Doc->OnayDate(), 44000);
  EXPECT_EQ(Doc->OnayKod(), "K9");
  EXPECT_EQ(Doc->OnayMuh(), "Eski Muh");
  EXPECT_EQ(Doc->OnayNot(), "Not");
}

TEST_F(FileTest, PaperSectionsByVersionAndShortSections)
{
  const auto paper = [this](uint8_t v, bool cut) {
    return Payload([v, cut](TStream& S) {
      Section(S, "Paper", [v, cut](TStream& C) {
        C.WriteByte(v);
        C.WriteByte(plA1);
        C.WriteDouble(841);
        if (!cut) {
          C.WriteDouble(594);
          C.WriteByte(1);
        }
      });
    });
  };
  // Version 0 leaves the A3 defaults alone, version 1 takes layout and size, and version 2 also
  // the orientation. In the cut section the width is read, the height keeps its default 297, and
  // the file still opens.
  struct Case { uint8_t v; bool cut; TPageLayout layout; double w, h; uint8_t orient; } cases[] = {
      {0, false, plA3, 421, 297, 0}, {1, false, plA1, 841, 594, 0}, {2, false, plA1, 841, 594, 1},
      {2, true, plA1, 841, 297, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.v) * 10 + c.cut);
    TOxProje d;
    // The false asks for the uncompressed form, so this test also covers images without the mark.
    ASSERT_TRUE(Load(d, Image(paper(c.v, c.cut), false)));
    EXPECT_EQ(d.PageLayout, c.layout);
    EXPECT_DOUBLE_EQ(d.PageWidth, c.w);
    EXPECT_DOUBLE_EQ(d.PageHeight, c.h);
    EXPECT_EQ(d.PageOrient, c.orient);
  }
}

TEST_F(FileTest, RefusalsAndTheirTexts)
{
  // A foreign file: the project is new again.
  Doc->ProjeAdi = "eski";
  const QString foreign = Path("foreign.opt");
  {
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is packed properly and inflates, so the refusal comes from the missing
    // signature. The block closes the file, which flushes it, before it is opened again.
    f.write(Image(QByteArray(40, 'x')));
  }
  EXPECT_FALSE(Doc->OpenFile(foreign));
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Açmaya çalıştığınız dosya bir OrnaVex Projesi değil!"));
  EXPECT_EQ(Doc->ProjeAdi, "");
  EXPECT_EQ(Doc->FileName, "");

  // A newer format.
  Ui.ClearCalls();
  EXPECT_FALSE(Load(*Doc, Image(Payload([](TStream&) {}, 211))));
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Bu dosya üst bir versiyona ait. Lütfen programı güncelleyiniz."));

  // A newer build warns and opens.
  Ui.ClearCalls();
  TOxProje newer;
  newer.ProjeAdi = "yeni";
  // The project section carries the build that writes it. The build is raised just while the
  // payload is made and then put back, so that the reader meets a file from a later one.
  OxSettings::Global().ProgramBuild = 1900;
  const QByteArray newerPayload = Payload([&](TStream& S) {
    Section(S, "XProjectX", [&](TStream& C) { newer.WriteProjectSection(C); });
  });
  OxSettings::Global().ProgramBuild = 1863;
  // Unlike a newer format, a newer build is a warning: one dialog, and the project is loaded.
  EXPECT_TRUE(Load(*Doc, Image(newerPayload)));
  ASSERT_EQ(Ui.Calls().size(), 1u);
  EXPECT_EQ(Ui.Calls()[0].Text, U("Bu dosya üst bir versiyona (1900) ait. Lütfen programı güncelleyiniz."));
  EXPECT_EQ(Doc->ProjeAdi, "yeni");

  // A stream that does not inflate; a file that cannot be opened.
  const QString broken = Path("broken.opt");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    TMemoryStream s;
    // The right mark leads the reader on to inflating, which then fails. This case raises an
    // exception, where the foreign file gave false and a dialog.
    s.WriteDouble(ProjectFileMark);
    s.WriteBuffer("not zlib", 8);
    f.write(s.Bytes());
  }
  try {
    Doc->OpenFile(broken);
    ADD_FAILURE() << "refused";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), U("Proje Dosyası Açılamadı: DeCompress Hatası"));
  }
  EXPECT_EQ(Doc->ProjeAdi, "");
  try {
    Doc->OpenFile(Path("missing.opt"));
    ADD_FAILURE() << "refused";
  } catch (const OXException& e) {
    EXPECT_TRUE(e.message().startsWith(U("Dosyaya Ulaşılamadı. ("))) << e.message().toStdString();
  }
}

TEST_F(FileTest, SentOrApprovedProjectsAreNotWritten)
{
  for (int32_t status : {1, 2}) {
    Doc->SetStatus(status);
    // The save returns without an exception for these two states, so the missing file is what
    // shows the refusal.
    Doc->SaveToFile(Path("locked.opt"), true);
    EXPECT_FALSE(QFile::exists(Path("locked.opt")));
  }
  Doc->SetStatus(3);
  Doc->SaveToFile(Path("locked.opt"), true);
  EXPECT_TRUE(QFile::exists(Path("locked.opt")));
}

TEST_F(FileTest, FailedSavesKeepTheOldFileAndReport)
{
  // The tests run as root, which writes into read-only folders anyway: the
  // failure is a folder that is a regular file.
  const QString name = Path("old.opt");
  Doc->ProjeAdi = "Eski";
  Doc->SaveToFile(name, true);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  f.close();
  Doc->ProjeAdi = U("Yeni ve çok daha uzun bir proje adı");

  // The path uses the existing file as a folder, so the new file cannot be created.
  EXPECT_THROW(Doc->SaveToFile(name + "/alt.opt", true), EStreamError);

  EXPECT_EQ(QFileInfo(name).size(), old.size());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  // Just the old file is left in the folder, with no half-written helper file beside it.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"old.opt"});
  EXPECT_EQ(Doc->FileName, name);
  EXPECT_TRUE(Doc->IsModified());

  // A full disk: the process may write files of 64 bytes only, so the new
  // image is cut short. The save must fail before the old file is replaced.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Passing the size limit raises SIGXFSZ, which by default ends the process. When it is ignored,
  // the write fails with an error instead, and the save can report it.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered; a process may raise that again up to the hard limit.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    Doc->SaveToFile(name, true);
  } catch (const EStreamError&) {
    threw = true;
  }
  // Limit and handler apply to the whole process, so they are put back before the checks.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(QFileInfo(name).size(), old.size());
  // Opened anew by name, since a handle from before the save could go on showing a file that has
  // been replaced.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"old.opt"});
  EXPECT_EQ(Doc->FileName, name);
  EXPECT_TRUE(Doc->IsModified());
}

TEST_F(FileTest, HostileImagesFailCleanly)
{
  Furnish(*Doc);
  const QByteArray good = Doc->BuildFileImage()->Bytes();
  TMemoryStream plain;
  Doc->WriteSections(plain);
  const QByteArray payload = plain.Bytes();
  std::vector<QByteArray> inputs;
  // Cuts inside the first bytes, in the middle, and just before the end, next to an empty input.
  for (qsizetype cut : {qsizetype(0), qsizetype(7), qsizetype(20), good.size() / 2, good.size() - 1})
    inputs.push_back(good.left(cut));
  // The damage is done before scrambling and packing, so the stream inflates and the section
  // readers meet the bad bytes. Each position gives two inputs, one with a changed byte and one
  // that ends there.
  for (qsizetype at = 30; at < payload.size(); at += 97) {
    QByteArray flipped = payload;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    inputs.push_back(Image(flipped));
    inputs.push_back(Image(payload.left(at)));
  }
  // Counts far beyond the bytes left.
  inputs.push_back(Image(Payload([](TStream& S) {
    // Announces 2147483647 storeys and holds none, so a reader must not reserve memory by the
    // count.
    Section(S, "XFloorX", [](TStream& C) {
      C.WriteByte(2);
      C.WriteInt32(0x7FFFFFFF);
    });
    Section(S, "XVaziyetX", [](TStream& C) {
      C.WriteInt32(12345);
      C.WriteInt32(1);
      C.WriteInt32(0x40000000);
    });
  })));
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    TOxProje d;
    // Success, false and these two exception types are accepted; another exception fails the test.
    // Whichever way the load ends, Loading must be back at 0.
    try {
      Load(d, inputs[i]);
    } catch (const OXException&) {
    } catch (const EStreamError&) {
    }
    EXPECT_EQ(OxContext::Global().Loading, 0);
  }
}

TEST_F(FileTest, ADamagedStoreyPlanOrInstallationRecordRefusesTheFile)
{
  // A plan figure's record cut short: the figure reader raises.
  TMemoryStream planRecord;
  Doc->ZeminKat->PlanFigure()->SaveToStream(planRecord);
  const QByteArray cutRecord = planRecord.Bytes().left(planRecord.Size() / 2);
  // The count gives the shortened size, so the frame around the record is intact and the fault
  // lies inside the figure's own data.
  auto recordBuffer = [&](TStream& C) {
    C.WriteInt32(static_cast<int32_t>(cutRecord.size()));
    C.WriteBuffer(cutRecord.constData(), cutRecord.size());
  };
  const QByteArray floor = Payload([&](TStream& S) {
    Section(S, "Floor", [&](TStream& C) {
      // One storey of record version 5, ground, 300 high (0x2C + 256), named "Z". The bytes stop
      // right before the plan record's length, which recordBuffer writes next; the zero after it
      // says that no plan figures follow.
      const QByteArray head = Bytes({2, 1, 0, 0, 0, 5, 1, 0x2C, 1, 0, 0, 0x2C, 1, 0, 0, 0, 0, 0, 0, 'Z', 0, 1, 1, 0,
                                     0, 0, 0, 0});
      C.WriteBuffer(head.constData(), head.size());
      recordBuffer(C);
      C.WriteInt32(0);
    });
  });
  const QByteArray installation = Payload([&](TStream& S) {
    Section(S, "Tesisat", [&](TStream& C) {
      C.WriteByte(1);
      recordBuffer(C);
    });
  });
  const struct {
    QByteArray image;
    const char* text;
  } cases[] = {{Image(floor), "Proje dosyası bozuk: kat planı okunamadı."},
               {Image(installation), "Proje dosyası bozuk: tesisat okunamadı."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString path = Path("bozuk.oxp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.image);
    // Closing flushes the bytes to disk before OpenFile reads them.
    file.close();
    TOxProje d;
    try {
      d.OpenFile(path);
      ADD_FAILURE() << "the damaged file was opened";
    } catch (const OXException& e) {
      // Compares the beginning only, because more text may follow it.
      EXPECT_TRUE(e.message().startsWith(U(c.text))) << e.message().toStdString();
    }
    // Nothing of the damaged file is kept: a new project with its ground storey.
    EXPECT_TRUE(d.FileName.isEmpty());
    EXPECT_EQ(OxContext::Global().Loading, 0);
  }
}

TEST_F(FileTest, InflatingStopsAtTheCap)
{
  const QByteArray zeros(2 * 1024 * 1024, '\0');
  TMemoryStream packed(CompressLevel9(zeros));
  TMemoryStream out;
  // The cap is on the bytes that come out: the zeros pack to far less than 1 MiB but unpack to 2
  // MiB.
  EXPECT_THROW(Decompress(packed, out, 1024 * 1024), OXException);
  // The failed run has moved the read position. The same output stream is used again, and its
  // final size shows that nothing of that run was added to the result.
  packed.SetPosition(0);
  Decompress(packed, out, 4 * 1024 * 1024);
  EXPECT_EQ(out.Size(), zeros.size());
}

TEST_F(FileTest, OptionsDefaultsFile)
{
  Doc->ShowUnitBorder = 1;
  Doc->LineThickness = 0.5;
  Doc->TitleText = "not a default";
  Doc->SaveOptionsDefaultsFile();
  TMemoryStream written;
  written.LoadFromFile(TOxProje::OptionsDefaultsFile());
  // Version, five bytes, a double, five bytes, 32 bits, three bytes, a double,
  // two bytes, a double, five bytes and the last three bytes.
  EXPECT_EQ(written.Size(), 1 + 5 + 8 + 5 + 4 + 3 + 8 + 2 + 8 + 5 + 3);
  // A new project takes its options from the defaults file while it is constructed. The title is
  // not part of that file.
  TOxProje fresh;
  EXPECT_EQ(fresh.ShowUnitBorder, 1);
  EXPECT_DOUBLE_EQ(fresh.LineThickness, 0.5);
  EXPECT_EQ(fresh.TitleText, "");
  // Projects made later would otherwise start with these options.
  QFile::remove(TOxProje::OptionsDefaultsFile());
}

TEST_F(FileTest, FuzzCorpusReplays)
{
  const QDir corpus(TestEnv::FixtureDir() + QStringLiteral("/../fuzz/corpus/ProjectFile"));
  const QStringList files = corpus.entryList(QDir::Files);
  // A wrong folder gives an empty list, and the loop would then pass without testing anything.
  ASSERT_FALSE(files.isEmpty());
  int opened = 0;
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TOxProje d;
    try {
      opened += Load(d, f.readAll()) ? 1 : 0;
    } catch (const OXException&) {
    } catch (const EStreamError&) {
    }
    EXPECT_EQ(OxContext::Global().Loading, 0);
    if (name == "paper_floor_status.opt") {
      EXPECT_EQ(d.PageLayout, plA1);
      EXPECT_EQ(d.Kats.size(), 1u);
      EXPECT_EQ(d.OnayMuh(), "Muh");
    }
  }
  // The other files are refused or raise an exception. A file added to the corpus that opens
  // changes this number.
  EXPECT_EQ(opened, 2);
}

TEST_F(FileTest, StoreyRecordBytesAndOlderVersions)
{
  Doc->UpdateKatElevations();
  // Without the plan figure the record consists of known bytes only and can be compared in full.
  Doc->ZeminKat->TakePlanFigure();
  TMemoryStream floor;
  Doc->WriteFloorSection(floor);
  const QByteArray expected = Bytes({2, 1, 0, 0, 0,                       // version, one storey
                                     5, 1, 0x2C, 1, 0, 0, 0x2C, 1, 0, 0,  // record 5, ground, 300 high, top 300
                                     0, 0, 0, 0,                          // bottom 0
                                     'Z', 'E', 'M', 0xDD, 'N', ' ', 'K', 'A', 'T', 0,  // "ZEMİN KAT" in cp1254
                                     1, 0, 0,                             // shown, not combined, no units
                                     0, 0, 0, 0, 0, 0, 0, 0,              // reserved, no plan record
                                     0, 0, 0, 0});                        // no plan figures
  EXPECT_EQ(floor.Bytes(), expected);

  // Hand-written storey records of older versions: a ground storey (v5), a
  // normal storey of v3 (shown as 32 bits) and one of v1 (not shown).
  const QByteArray records = Bytes({1, 3, 0, 0, 0,
                                    5, 1, 0x2C, 1, 0, 0, 0x2C, 1, 0, 0, 0, 0, 0, 0, 'Z', 0, 1, 1, 'D', ':', '1', 0,
                                    0, 0, 0, 0, 0, 0, 0, 0,
                                    3, 2, 0x18, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0,
                                    1, 2, 0x18, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 0, 0, 0, 0, 0});
  // These records stand in a section of version 1, which has no count of plan figures at its end.
  // The height bytes 0x18, 1 are 24 + 256 = 280.
  const QByteArray payload = Payload([&](TStream& S) {
    Section(S, "Floor", [&](TStream& C) { C.WriteBuffer(records.constData(), records.size()); });
  });
  TOxProje d;
  ASSERT_TRUE(Load(d, Image(payload)));
  ASSERT_EQ(d.Kats.size(), 3u);
  struct Row { uint8_t kind; int32_t height; uint8_t shown; uint8_t combined; const char* units; } rows[] = {
      {kkZemin, 300, 1, 1, "D:1"}, {kkNormal, 280, 1, 0, ""}, {kkNormal, 280, 0, 0, ""}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.Kats[i]->Kind, rows[i].kind);
    EXPECT_EQ(d.Kats[i]->Height, rows[i].height);
    EXPECT_EQ(d.Kats[i]->ShownInProject, rows[i].shown);
    EXPECT_EQ(d.Kats[i]->CombinedInPrint, rows[i].combined);
    EXPECT_EQ(d.Kats[i]->UnitsText, rows[i].units);
    EXPECT_EQ(d.Kats[i]->Plan, nullptr);
  }
  // Storeys are numbered and placed from the heights again.
  EXPECT_EQ(d.Kats[2]->Number, 2);
  // The record holds 0 as bottom; the level comes from the storeys below, 300 + 280.
  EXPECT_EQ(d.Kats[2]->BottomCm, 580);
}

TEST_F(FileTest, ModifiedAfterNewOpenSaveAndAnEdit)
{
  // A project that was never saved counts as modified, even without an edit.
  EXPECT_TRUE(Doc->IsModified());
  const QString name = Path("m.opt");
  Doc->SaveToFile(name, true);
  EXPECT_FALSE(Doc->IsModified());
  Doc->Sokak = "Yeni";
  EXPECT_TRUE(Doc->IsModified());
  TOxProje opened;
  ASSERT_TRUE(opened.OpenFile(name));
  // What opening works out anew does not count as a change.
  EXPECT_FALSE(opened.IsModified());
  const auto height = opened.ZeminKat->Height;
  opened.ZeminKat->Height = 320;
  EXPECT_TRUE(opened.IsModified());
  // Putting the old value back clears the state, so the test compares contents and is not a flag
  // set by edits.
  opened.ZeminKat->Height = height;
  EXPECT_FALSE(opened.IsModified());
}

TEST_F(FileTest, ModifiedTestSeesEditsOfEverySize)
{
  Furnish(*Doc);
  Doc->TesisatNo = "4711";
  Doc->SaveToFile(Path("s.opt"), true);
  // Each Back must undo its Edit exactly, because the next row starts by expecting an unmodified
  // project. The edits reach both the sections and the attributes in the tag block, and one keeps
  // the text length, so a comparison of sizes alone would miss it.
  const struct {
    const char* Name;
    std::function<void(TOxProje&)> Edit, Back;
  } cases[] = {
      {"same size", [](TOxProje& D) { D.TesisatNo = "4712"; }, [](TOxProje& D) { D.TesisatNo = "4711"; }},
      {"shorter", [](TOxProje& D) { D.TesisatNo = "47"; }, [](TOxProje& D) { D.TesisatNo = "4711"; }},
      {"longer", [](TOxProje& D) { D.TesisatNo = "471100"; }, [](TOxProje& D) { D.TesisatNo = "4711"; }},
      {"attribute", [](TOxProje& D) { D.Attributes.push_back({"k", "v"}); },
       [](TOxProje& D) { D.Attributes.pop_back(); }},
      {"storey", [](TOxProje& D) { D.Kats[0]->Height += 1; }, [](TOxProje& D) { D.Kats[0]->Height -= 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(Doc->IsModified());
    c.Edit(*Doc);
    EXPECT_TRUE(Doc->IsModified());
    c.Back(*Doc);
    EXPECT_FALSE(Doc->IsModified());
  }
}

TEST_F(FileTest, OptionsOfOlderVersions)
{
  // Version 5: five display bytes, the riser limit, then one byte per version up to 5.
  TMemoryStream v5;
  v5.WriteByte(5);
  for (int i = 0; i < 5; ++i)
    v5.WriteByte(1);
  v5.WriteDouble(0.5);
  v5.WriteByte(0);  // AutoLineAnalysis
  v5.WriteByte(1);  // SolidFillInPrint
  v5.WriteByte(6);  // largest riser index
  v5.WriteByte(3);  // smallest riser index
  v5.WriteByte(1);  // ShowPlanHeights
  // Writing leaves the position at the end, so the stream is rewound before reading.
  v5.SetPosition(0);
  // These three are set away from their defaults to show what an old stream does to fields it does
  // not hold: the labels go to 0, while title and scale stay.
  Doc->PlanVerticalLabels = 1;
  Doc->TitleText = "kept";
  Doc->DeltaValues->Scale = 2;
  Doc->ReadOptions(v5, false);
  EXPECT_EQ(Doc->ShowBuildingBorder, 1);
  EXPECT_DOUBLE_EQ(ProgramSettings::Global().RiserDesignLimit, 0.5);
  EXPECT_EQ(Doc->AutoLineAnalysis, 0);
  EXPECT_EQ(Doc->SolidFillInPrint, 1);
  EXPECT_EQ(ProgramSettings::Global().MaxRiserDiameterIndex, 6);
  EXPECT_EQ(ProgramSettings::Global().MinRiserDiameterIndex, 3);
  EXPECT_EQ(Doc->ShowPlanHeights, 1);
  EXPECT_EQ(Doc->TitleText, "kept");             // from version 6 on
  EXPECT_DOUBLE_EQ(Doc->LineThickness, 0.25);    // from version 12 on
  EXPECT_EQ(Doc->PlanVerticalLabels, 0);         // 0 before version 15
  EXPECT_DOUBLE_EQ(Doc->DeltaValues->Scale, 2);  // the adjustments from version 10 on
  EXPECT_EQ(Doc->DeltaValues->KeptFlag, 1);

  // The current version round trips; adjustments that are nearly zero are cleared.
  TOxProje writer;
  writer.LineThickness = 0.75;
  writer.PlanVerticalLabels = 1;
  writer.TitleText = "Başlık";
  writer.DeltaValues->MoveItem(18, 4, 5);
  writer.DeltaValues->ScaleApplied = 1;
  TMemoryStream full;
  writer.WriteOptions(full, false);
  full.SetPosition(0);
  TOxProje reader;
  reader.ReadOptions(full, false);
  EXPECT_DOUBLE_EQ(reader.LineThickness, 0.75);
  EXPECT_EQ(reader.PlanVerticalLabels, 1);
  EXPECT_EQ(reader.TitleText, U("Başlık"));
  EXPECT_DOUBLE_EQ(reader.DeltaValues->Item(18).Second, 4);
  EXPECT_EQ(reader.DeltaValues->ScaleApplied, 1);
  // One nearly zero value clears the whole set. The reader still holds 4 in item 18 from the first
  // read, and the writer still has it too, yet it comes back as 0.
  writer.DeltaValues->Pairs[0].First = 0.005;
  TMemoryStream tiny;
  writer.WriteOptions(tiny, false);
  tiny.SetPosition(0);
  reader.ReadOptions(tiny, false);
  EXPECT_DOUBLE_EQ(reader.DeltaValues->Item(18).Second, 0);
  EXPECT_DOUBLE_EQ(reader.DeltaValues->Item(1).First, 0);
}
