// Writes the seed inputs of the fuzz targets with the program's own writers:
// `fuzz_write_seeds <corpus folder>` puts seed-*.bin files into
// <corpus folder>/<Target>/ (existing files of those names are replaced).
// The seeds are checked in; run it again when a writer's format changes.
#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <cstdio>

#include "cad/control/TVectrune.h"
#include "cad/control/VRBlockFile.h"
#include "cad/figures/TBlock.h"
#include "cad/figures/TCircle.h"
#include "cad/figures/TFigureGrp.h"
#include "cad/figures/TLine.h"
#include "cad/figures/TMathGraph.h"
#include "cad/figures/TOLEObject.h"
#include "cad/figures/TPattern.h"
#include "cad/figures/TPolyline.h"
#include "cad/figures/TRichText.h"
#include "cad/figures/TText.h"
#include "cad/figures/TTextPanel.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "model/devices/TCihaz.h"
#include "model/devices/TInfoLabel.h"
#include "model/devices/TPipeFittings.h"
#include "model/network/TPipe.h"
#include "model/plan/TNet.h"
#include "model/plan/TNetPath.h"
#include "model/plan/TNetPoint.h"
#include "model/plan/TNetRegion.h"
#include "model/plan/TNetStruct.h"
#include "model/plan/TStairs.h"
#include "platform/Cp1254.h"
#include "platform/RichText.h"
#include "platform/FormatSettings.h"
#include "platform/Stream.h"
#include "project/OxUtils.h"
#include "project/XmlUtils.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/platform/EmfFixture.h"
#include "tests/platform/WmfFixture.h"
#include "platform/WmfCanvas.h"
#include <QTemporaryDir>

namespace {

// Corpus folder that Put prefixes to each path. main sets it from the argument before the first
// Put, and Put must not run earlier: with an empty root the paths would start at the file system's
// top folder.
QString gRoot;

void Put(const QString& Target, const QString& Name, const QByteArray& Bytes)
{
  QDir().mkpath(gRoot + "/" + Target);
  QFile f(gRoot + "/" + Target + "/seed-" + Name + ".bin");
  // WriteOnly truncates, so a shorter seed leaves no tail of the file it replaces. The count
  // returned by write is compared because a short write raises no error by itself.
  if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// Serialises the object as it stands at the call. main relies on this when it records one growing
// pipe network several times. The figure needs no place in a drawing's figure list.
QByteArray Record(TFigure& F)
{
  TMemoryStream s;
  F.SaveToStream(s);
  return s.Bytes();
}

}  // namespace

// Empty entry point: this program produces inputs and takes none, and main below does not call it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }

// Each block builds objects in memory, saves them through their own writers and hands the bytes to
// Put. Returns 2 on a wrong argument count, before anything is written.
int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  // Must precede the drawing, the text document and the canvas below, which need the Qt
  // application that SetUp provides.
  Fuzz::SetUp();
  gRoot = QString::fromLocal8Bit(argv[1]);
  // Declared before the figures that take its drawing and layer by pointer. Locals are destroyed
  // in reverse order, so those figures go before the scene does.
  Fuzz::TScene scene;
  TVectrune* d = scene.D;
  TLayer* layer = d->GetLayer(0);

  // Figures: a line, a closed polyline, a text, a circle and a group of two lines.
  TLine line(2, 1, 2, 30, 20, psDash, clRed, rsNone, layer, 1, d);
  TPolyline poly(TDoublePointArr{{5, 5, 0}, {30, 8, 0}, {20, 40, 0}}, 1, psSolid, clBlack, bsSolid, clYellow, rsNone,
                 true, layer, 1, d);
  TText text(QStringLiteral("Vana Ø25"), 10, 10, 8, 0, QStringLiteral("Arial"), 162, clBlue, layer, 1, d);
  TCircle circle(1, 30, 20, 10, psSolid, clBlack, bsClear, clNone, layer, 1, d);
  TFigureGrp group(layer, d);
  group.AddFigure(std::make_unique<TLine>(1, 0, 0, 10, 10, psSolid, clBlack, rsNone, layer, 1, d));
  group.AddFigure(std::make_unique<TLine>(1, 10, 0, 0, 10, psSolid, clBlack, rsNone, layer, 1, d));
  TMathGraph graph(1, 0, 0, 40, 30, psSolid, clBlack, bsClear, clNone, layer, 1, d);
  // Mixes calls, a power and nested brackets. The divisor 1+abs(x) is at least 1, so no x divides
  // by zero: x = 0 gives 0, and x = 2 gives sin(2)*4/3.
  graph.Formula = QStringLiteral("sin(x)*x^2/(1+abs(x))");
  const std::pair<const char*, TFigure*> figures[] = {{"line", &line},   {"polyline", &poly},
                                                      {"text", &text},   {"circle", &circle},
                                                      {"group", &group}, {"mathgraph", &graph}};
  // Kept beyond the loop because the clipboard seed packs these same six records into one list, in
  // the order of the table above.
  std::vector<QByteArray> records;
  for (const auto& [name, f] : figures) {
    records.push_back(Record(*f));
    Put("Figure", name, records.back());
    // The undo target loads its input as the saved state of a live figure, so a plain figure
    // record is a valid seed there too.
    Put("Undo", name, records.back());
  }
  // The box figures holding texts and blobs: a note, a rich text, an embedded object.
  TTextPanel note(DoublePoint(0, 0), d, 1, layer, DoublePoint(40, 20));
  note.Text = QStringLiteral("Proje: <prj>\r\nİmza");
  note.Font.Style = fsBold | fsUnderline;
  QTextDocument doc;
  ReadRtf("{\\rtf1{\\fonttbl{\\f0\\fcharset162 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\qc\\f0\\fs20 "
          "D\\'f0al {\\b\\i\\ul\\strike\\cf1 gaz} x{\\super 2}\\line\\tab\\u8364?\\par"
          "{\\*\\pn\\pnlvlbody\\pndec\\pnstart3}bir}",
          doc);
  TRichText rich(1, 0, 0, 40, 20, psSolid, clBlack, bsClear, clWhite, layer, 1, d);
  rich.SetRichText(WriteRtf(doc));
  TOLEObject object(1, 0, 0, 40, 20, psSolid, clBlack, bsClear, clWhite, layer, 1, d);
  object.ObjectData = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  Put("Figure", "textpanel", Record(note));
  Put("Figure", "richtext", Record(rich));
  Put("Figure", "oleobject", Record(object));
  // Takes the text from the figure, so this seed and the figure record above start from the same
  // RTF.
  Put("RichText", "written", rich.RichText);

  TMemoryStream list;
  WriteRecordList(list, records);
  Put("Clipboard", "figures", list.Bytes());
  TBlock block(layer, d);
  block.BlockName = QStringLiteral("Sayaç");
  // The block gets plain pointers; the three figures stay locals of main.
  Put("BlockFile", "block", BlockFileBytes(block, {&line, &poly, &circle}));

  {
    // A drawing of two layers with figures, a join, guide lines and the host's stream.
    std::unique_ptr<TVectrune> drawing = Fuzz::NewDrawing();
    drawing->SaveWithPreview = false;
    // Adds the layer that GetLayer(1) returns below, so it must come before the figures placed
    // there.
    drawing->AddLayer(QStringLiteral("Duvarlar"));
    drawing->AddGuide(0, 12.5);
    drawing->AddGuide(1, 40);
    TFigure* box = drawing->AddFigure(std::make_unique<TCircle>(1, 30, 20, 10, psSolid, clBlack, bsClear, clNone,
                                                                drawing->GetLayer(1), 1, drawing.get()));
    auto* joined = static_cast<TLine*>(drawing->AddFigure(std::make_unique<TLine>(
        1, 0, 0, 20, 20, psSolid, clBlack, rsNone, drawing->GetLayer(0), 1, drawing.get())));
    // Both ends of the join belong to this drawing, which owns them; box and joined are only
    // borrowed pointers. The join has to be set before SaveToStream to be part of the seed.
    joined->SetEndJoin(box);
    drawing->AddFigure(std::make_unique<TPolyline>(TDoublePointArr{{5, 5, 0}, {30, 8, 0}, {20, 40, 0}}, 1, psSolid,
                                                   clBlack, bsSolid, clYellow, rsNone, true, drawing->GetLayer(1), 1,
                                                   drawing.get()));
    drawing->SetCustomStream(std::make_unique<TMemoryStream>(QByteArray("host", 4)));
    TMemoryStream file;
    drawing->SaveToStream(file);
    Put("DrawingFile", "drawing", file.Bytes());
  }

  TVector zigzag;
  zigzag.AddLineTo(TDoublePoint{2, 2, 0});
  zigzag.AddLineTo(TDoublePoint{4, 0, 0});
  // The pattern is given the address of zigzag, which therefore stays alive until the pattern has
  // been saved.
  TPattern pattern(&zigzag, 4, 1);
  TMemoryStream p;
  pattern.SaveToStream(p);
  Put("Pattern", "zigzag", p.Bytes());

  Put("Metafile", "shapes", SampleEmf());
  Put("MetafileImport", "records", ImportSampleEmf());
  Put("Wmf", "shapes", SampleWmf());
  {
    // A picture of the program's own Windows-metafile writer.
    QTemporaryDir dir;
    // The canvas saves to a named file, so the picture takes a detour through a temporary folder.
    // The file object is declared after the folder and is closed before the folder is removed.
    const QString name = dir.filePath(QStringLiteral("seed.wmf"));
    TWmfCanvas canvas(80, 60, 96);
    canvas.Rectangle(5, 5, 40, 30);
    canvas.Ellipse(30, 20, 75, 55);
    canvas.TextOut(10, 40, QStringLiteral("Çizim"));
    canvas.SaveToFile(name);
    QFile f(name);
    if (f.open(QIODevice::ReadOnly))
      Put("Wmf", "canvas", f.readAll());
  }

  TMemoryStream tags;
  // The body goes in first because a tag block is put in front of bytes the stream already holds.
  // The second pair below has an empty value.
  tags.Write("body", 4);
  WriteTagPairs(tags, T2DStringArr{{QStringLiteral("Ad"), QStringLiteral("Ana hat")}, {QStringLiteral("Çap"), {}}});
  Put("TagBlock", "pairs", tags.Bytes());

  // The Xml calls share one buffer, so the order counts: reset, open, fill, then close the inner
  // and the outer element before the buffer is read.
  XmlReset();
  XmlOpenTag(QStringLiteral("Sonuc"), QStringLiteral("durum=\"1\""));
  XmlOpenTag(QStringLiteral("Abone"));
  // Holds & and <, which cannot stand raw in XML text.
  XmlTextElement(QStringLiteral("AboneNo"), QStringLiteral("12 & <34>"), true);
  XmlIntElement(QStringLiteral("Sayi"), -7);
  XmlFloatElement(QStringLiteral("Basinc"), 21.5);
  XmlCloseTag();
  XmlCloseTag();
  Put("Xml", "answer", XmlBuffer().toUtf8());

  // Encoded in code page 1254, not UTF-8, because the reply target decodes its input that way. The
  // second reply spells its tags in another letter case and carries an error code and message in
  // place of a subscriber.
  Put("SubscriberReply", "lookup",
      Cp1254FromQString(QStringLiteral("<Sonuc><HataKodu>0</HataKodu><Abone><AboneNo>123</AboneNo>"
                                       "<Isim>Ayşe Çelik</Isim><AboneTipKodu>13</AboneTipKodu>"
                                       "<TcKimlikNo>11111111110</TcKimlikNo></Abone></Sonuc>")));
  Put("SubscriberReply", "error",
      Cp1254FromQString(QStringLiteral("<SONUC><hatakodu>5</hatakodu><HataMesaj>Abone bulunamadı</HataMesaj></SONUC>")));

  Put("Number", "decimal", FloatToStr(-1234.5).toUtf8());
  Put("Number", "exponent", FloatToStr(1.5e-7).toUtf8());
  Put("Cp1254", "turkish", Cp1254FromQString(QStringLiteral("Doğalgaz iç tesisatı: ÇĞİÖŞÜ çğıöşü")));
  // The length is explicit because the first byte is zero and would end a C string at once. The 12
  // bytes include the literal's closing zero; as a multiple of three they encode to 16 characters
  // without padding.
  Put("Base64", "bytes", Base64Encode(QByteArray("\x00\xff ornavex\x7f", 12)).toLatin1());

  {
    TPipe net(nullptr, d, 1);
    // One network is recorded four times as it grows, so each later seed also holds what the
    // earlier ones held. Moving a step across a Put changes which seed covers it.
    Put("Network", "root", Record(net));
    TPipeKnot* b = net.AddKnot(DoublePoint(10, 0), 0);
    // Shares its plan point with b and differs only in the second argument, 30 against 0, so the
    // segment from b to c has no length in plan.
    TPipeKnot* c = net.AddKnot(DoublePoint(10, 0), 30);
    c->StartMark = 1;
    net.RiserStarts.push_back(c);
    net.StoredMarks.push_back(b);
    TPipePath* p = net.AddPath(net.RootKnot, b);
    p->Note = QStringLiteral("Gömülü hat");
    p->Captions[0]->OffsetX = 4;
    net.AddPath(b, c);
    net.ExtraFigures.push_back(std::make_unique<TLine>(1, 0.0, 0.0, 5.0, 5.0, 0, 0, 0, nullptr, 1, nullptr));
    Put("Network", "segments", Record(net));
    net.AddPart(std::make_unique<TSBox>(&net, 1, net.RootKnot));
    net.AddPart(std::make_unique<TVane>(&net, p, 1));
    net.AddPart(std::make_unique<TCounter>(&net, p, 2, false));
    // Sits on the second segment, the one from b to c, so both AddPath calls must have run.
    net.AddPart(std::make_unique<TRegulatorX>(&net, net.Paths[1].get()));
    net.AddPart(std::make_unique<TRegulator>(&net, p));
    net.AddPart(std::make_unique<TFiltre>(&net, p));
    net.AddPart(std::make_unique<TToprak>(&net, p));
    net.AddPart(std::make_unique<TIzoFlans>(&net, p));
    net.AddPart(std::make_unique<TKompans>(&net, p));
    net.AddPart(std::make_unique<THatLabel>(&net, p));
    Put("Network", "parts", Record(net));
    auto* kombi = static_cast<TKombi*>(net.AddPart(std::make_unique<TKombi>(&net, p)));
    kombi->Flue->Routed = true;
    // Resize before indexing: Segments[1] exists only from here on.
    kombi->Flue->Segments.resize(2);
    kombi->Flue->Segments[1].IsShaft = true;
    net.AddPart(std::make_unique<TSofben>(&net, p));
    net.AddPart(std::make_unique<TSoba>(&net, p));
    net.AddPart(std::make_unique<TOcak>(&net, p));
    net.AddPart(std::make_unique<TEndustriyelCihaz>(&net, p));
    auto* cook = static_cast<TCookOcak*>(net.AddPart(std::make_unique<TCookOcak>(&net, p)));
    cook->Burners = {1, 2};
    net.AddPart(std::make_unique<TBenmari>(&net, p));
    net.AddPart(std::make_unique<TKuzine>(&net, p));
    net.AddPart(std::make_unique<TRadiantOcak>(&net, p));
    auto* head = static_cast<TKazan*>(net.AddPart(std::make_unique<TKombiKazan>(&net, p)));
    head->Cascade = std::make_unique<TKaskat>(head);
    // Cascade owns the object and FollowedCascade only points to it. Here the head follows its own
    // cascade; the second boiler below follows the same one, which puts a reference between two
    // devices into the record.
    head->FollowedCascade = head->Cascade.get();
    head->LowerVent = std::make_unique<THava>(true);
    head->LowerVent->Vertices.resize(2);
    head->Energy = std::make_unique<TEnergy>(head);
    head->Energy->Routes[0].resize(1);
    auto* member = static_cast<TKazan*>(net.AddPart(std::make_unique<TKombiKazan>(&net, p)));
    member->FollowedCascade = head->Cascade.get();
    Put("Network", "appliances", Record(net));
  }
  // Column and beam lists: a column aligned in an L, a turned one, a beam.
  {
    TNet plan(nullptr, d, 1);
    // Nodes at x = 0, 40 and 80, the same places the list target gives its first three nodes.
    for (int i = 0; i < 3; ++i)
      plan.AddNode(DoublePoint(40.0 * i, 0));
    auto col = std::make_unique<TNetCol>(&plan, plan.Nodes[0].get());
    col->Align = 1;
    plan.Structs.push_back(std::move(col));
    auto turned = std::make_unique<TNetCol>(&plan, plan.Nodes[2].get());
    turned->Angle = 0.5;
    turned->Width = 20;
    plan.Structs.push_back(std::move(turned));
    plan.Structs.push_back(std::make_unique<TNetRow>(&plan, plan.Nodes[0].get(), plan.Nodes[1].get()));
    TMemoryStream s;
    // Leading byte of the target's input: its low four bits are the node count. 3 rebuilds the
    // three nodes above, enough for the turned column on node index 2. Keep it in step with the
    // loop.
    s.WriteByte(3);
    plan.SaveStructs(s);
    Put("StructList", "columns-and-beam", s.Bytes());
  }
  // Plan records: an empty plan; two rooms with a door, a column, a beam
  // and the rooms' and units' data.
  {
    auto record = [](TNet& P) {
      TMemoryStream s;
      P.SaveToStream(s);
      return s.Bytes();
    };
    TNet empty(nullptr, d, 1);
    Put("PlanRecord", "empty", record(empty));
    TNet plan(nullptr, d, 1);
    // The first point is repeated to close the 200 by 100 outline. The next polyline splits it at
    // x = 100 into two rooms of 100 by 100.
    plan.AddPathPolyline({DoublePoint(0, 0), DoublePoint(200, 0), DoublePoint(200, 100), DoublePoint(0, 100),
                          DoublePoint(0, 0)});
    plan.AddPathPolyline({DoublePoint(100, 0), DoublePoint(100, 100)});
    plan.Paths[0]->AddOpening(false, 20);
    plan.Structs.push_back(std::make_unique<TNetCol>(&plan, plan.Nodes[0].get()));
    plan.Structs.push_back(std::make_unique<TNetRow>(&plan, plan.Nodes[0].get(), plan.Nodes[1].get()));
    // Rooms and units are not added here but come from the plan itself, so the lists are checked
    // before their first entry is used.
    if (!plan.Rooms.empty()) {
      plan.Rooms[0]->Kind = 6;
      plan.Rooms[0]->Number = 2;
    }
    if (!plan.Units.empty()) {
      plan.Units[0]->UnitKind = 1;
      plan.Units[0]->UnitNumberText = QStringLiteral("4");
      plan.Units[0]->Kot = 20;
    }
    // Saved before the foreign line is added, so the two seeds differ only in that entry of the
    // stairs list.
    Put("PlanRecord", "two-rooms", record(plan));
    // A line in the stairs list: a class the list must skip.
    plan.Stairs.push_back(std::make_unique<TLine>(1, 0, 0, 10, 0, 0, 0, 0, nullptr, 1, nullptr));
    Put("PlanRecord", "foreign-stairs", record(plan));
  }
  // Stairs and slabs: a reversed flight along X, round stairs without an
  // inner radius turning about C3, a slab.
  {
    TSimpleStairs flight(1, 0, 0, 120, 60, 0, 0, 1, 0xFFFFFF, nullptr, 1, d, nullptr);
    flight.Reversed = 1;
    Put("StairsRecord", "simple", Record(flight));
    TRoundStairs round(1, 0, 0, 30, 50, 0, 0, 1, 0xFFFFFF, nullptr, 1, d, nullptr);
    round.InnerRadius = 0;
    // Counted from zero: 2 is the corner C3.
    round.CentrePosition = 2;
    Put("StairsRecord", "round", Record(round));
    TFloor slab(1, 0, 0, 40, 20, 0, 0, 1, 0xFFFFFF, nullptr, 1, d, nullptr);
    Put("StairsRecord", "slab", Record(slab));
  }
  std::printf("seeds written to %s\n", qPrintable(gRoot));
  return 0;
}
