// The project file: the tag block, the file mark, the level-9 zlib stream of
// the scrambled payload and its sections, with a reader for every older
// version of each section.

#include <QFile>
#include <QSet>
#include <cstring>

#include "cad/control/TVRDrawing.h"
#include "cad/figures/TFigure.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Metafile.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/HesapTables.h"
#include "project/INetwork.h"
#include "project/IPlan.h"
#include "project/ISigner.h"
#include "project/OXException.h"
#include "project/OxClock.h"
#include "project/OxConstants.h"
#include "project/OxContext.h"
#include "project/OxProjectFile.h"
#include "project/OxUtils.h"
#include "project/ProgramSettings.h"
#include "project/TOxProje.h"

namespace {
// Reads and writes project files. Loading takes the tag pairs, unpacks the payload, unscrambles it
// and hands each named section, as a buffer of its own, to its reader; saving builds the same
// sections, optionally signs them, then scrambles and compresses. Section and record versions are
// the first byte in most places, and readers branch on them, so a change of layout needs a new
// version in the writer and a branch in the reader. Derived state such as elevations, regions and
// print groups is rebuilt after reading. An incomplete load ends in a new project, which OpenFile
// takes care of.
QString U8(const char* S) { return QString::fromUtf8(S); }

/// Raises the loading flag for its lifetime.
class TLoadingScope {
public:
  TLoadingScope() { OxContext::Global().Loading = 1; }
  // Runs on every way out of loading, including an exception from a section reader, so the flag is
  // already lowered when OpenFile calls Recreate.
  ~TLoadingScope() { OxContext::Global().Loading = 0; }
};

void ErrorBox(const QString& Text) { TUi::Current().MessageBox(Text, QStringLiteral("Hata"), ubOK, icError); }

/// Name, length and content of one section.
template <class F>
void WriteSection(TStream& S, const char* Name, F&& Body)
{
  WriteStringZ(S, QString::fromLatin1(Name));
  // The length lets ParsePayload cut out a section, and step over one whose name it does not know.
  WriteWithLength(S, Body);
}

/// A record of Length bytes as its own buffer; the length is checked against the bytes left.
bool ReadRecordBuffer(TSectionReader& R, TMemoryStream& Out)
{
  int32_t len = 0;
  // Checking before allocating keeps a damaged length from requesting a huge buffer. A length of 0
  // is valid and gives an empty record, which FigureOf turns into nullptr.
  if (!R.Int(len) || len < 0 || len > R.Stream().Remaining())
    return false;
  QByteArray bytes(len, Qt::Uninitialized);
  if (len > 0)
    R.Stream().ReadBuffer(bytes.data(), len);
  Out.SetBytes(bytes);
  Out.SetPosition(0);
  return true;
}

/// The figure of a record buffer; nullptr for an empty record or an unknown
/// class. A damaged record gives nullptr too, unless DamagedText is given:
/// then it refuses the file with that text and the reader's message (a
/// storey plan or the installation dropped without a word would be lost at
/// the next save).
std::unique_ptr<TFigure> FigureOf(TMemoryStream& Record, TVRDrawing* Drawing, const QString& DamagedText = {})
{
  if (Record.Size() == 0)
    return nullptr;
  try {
    return TFigure::CreateFromStream(Record, nullptr, Drawing, 1);
  } catch (const EStreamError& e) {
    if (DamagedText.isEmpty())
      return nullptr;
    throw OXException(DamagedText + U8(" (") + e.Message() + QLatin1Char(')'));
  }
}

// A null figure becomes a record of length 0, so the number and order of records stay intact;
// FigureOf reads it back as nullptr.
void WriteFigureRecord(TStream& S, TFigure* F)
{
  WriteWithLength(S, [F](TStream& R) {
    if (F)
      F->SaveToStream(R);
  });
}

/// A count read from a file, refused when even the smallest items (MinBytes each) could not fit.
bool ReadCount(TSectionReader& R, int32_t MinBytes, int32_t& Count)
{
  // Remaining is measured after the count itself has been read. With 190 bytes left and at least
  // 19 per item, a count of 10 passes and 11 is refused before the caller's loop starts. The max
  // guards the division against a MinBytes of 0.
  return R.Int(Count) && Count >= 0 && Count <= R.Stream().Remaining() / std::max(MinBytes, 1);
}
}  // namespace

// ---------------------------------------------------------------------------
// Opening and loading
// ---------------------------------------------------------------------------

bool TOxProje::OpenFile(const QString& Name)
{
  std::unique_ptr<TFileStream> file;
  try {
    // A file that cannot be opened fails here, before the current project is touched.
    file = std::make_unique<TFileStream>(Name, fmOpenRead);
  } catch (const EStreamError& e) {
    throw OXException(U8("Dosyaya Ulaşılamadı. (") + e.Message() + QLatin1Char(')'));
  }
  bool ok = false;
  try {
    ok = LoadFromStream(*file);
  } catch (const std::exception&) {
    // A damaged file leaves a new project, never a half-read one.
    Recreate();
    FileName.clear();
    throw;
  }
  // False means that ParsePayload has already shown a message, so the project is only reset here.
  // An exception takes the path above and leaves the message to the caller.
  if (ok) {
    FileName = Name;
    // The undo steps belong to the previous project, and the saved state is taken from the loaded
    // one, so a freshly opened file counts as unchanged.
    ClearUndo();
    StoreSavedState();
  } else {
    Recreate();
    FileName.clear();
  }
  return ok;
}

bool TOxProje::LoadFromStream(TStream& Stream)
{
  FromFile = 1;
  TLoadingScope loading;
  Attributes.clear();
  // The first string is only peeked at: the position goes back to start, since the tag reader
  // expects to see the opening tag itself.
  const int64_t start = Stream.Position();
  QString first;
  ReadStringZ(Stream, first);
  Stream.SetPosition(start);
  if (first == QLatin1String("<TAG>"))
    ReadTagPairs(Stream, Attributes);
  TMemoryStream payload;
  double mark = 0;
  // With fewer than 8 bytes left the mark stays 0 and the data is treated as an uncompressed
  // payload.
  if (Stream.Remaining() >= 8)
    Stream.ReadBuffer(&mark, 8);
  if (mark == ProjectFileMark) {
    Decompress(Stream, payload);
  } else {
    // An uncompressed scrambled payload without tag block.
    Stream.SetPosition(start);
    payload.CopyFrom(Stream, Stream.Remaining());
    payload.SetPosition(0);
  }
  const bool ok = ParsePayload(payload);
  if (ok) {
    // Overrides the levels read from the file with ones derived from the storey heights. It comes
    // before the network is recalculated, because it also sets the elevations of the plans.
    UpdateKatElevations();
    if (Pipe)
      Pipe->Recalculate(false, false);
  }
  return ok;
}

bool TOxProje::ParsePayload(TMemoryStream& Stream)
{
  Stream.SetBytes(UnscramblePayload(Stream.Bytes()));
  Stream.SetPosition(0);
  TSectionReader r(Stream);
  // The words are read as signed 16-bit values, so they are cast back before comparing; a word
  // above 32767 would otherwise never match.
  for (uint16_t word : ProjectSignatureWords) {
    int16_t v = 0;
    if (!r.Word(v) || static_cast<uint16_t>(v) != word) {
      ErrorBox(U8("Açmaya çalıştığınız dosya bir OrnaVex Projesi değil!"));
      return false;
    }
  }
  int32_t version = 0;
  int32_t region = 0;
  if (!r.Int(version) || !r.Int(region)) {
    ErrorBox(U8("Açmaya çalıştığınız dosya bir OrnaVex Projesi değil!"));
    return false;
  }
  RegionCode = region;
  QString message;
  if (!CheckFileVersion(version, message)) {
    ErrorBox(message);
    return false;
  }
  bool sawFloor = false;
  QString signedData;
  while (Stream.Remaining() > 0) {
    // Taken before the name is read, so the signed bytes exclude the name and length of the
    // signature section. BuildPayload signs exactly the same range.
    const int64_t p = Stream.Position();
    QString name;
    ReadStringZ(Stream, name);
    // Both signatures sign the bytes before the author's section, whatever
    // lies between it and the approval section.
    if (name == QLatin1String("OrnavexSignatureSection"))
      signedData = SignedDataOf(Stream.Bytes(), static_cast<qsizetype>(p));
    int32_t len = 0;
    // A name without a length after it ends the reading; the sections already read are kept.
    if (!r.Int(len))
      break;
    // A section claiming more bytes than remain gets the remaining bytes.
    const int64_t take = std::clamp<int64_t>(len, 0, Stream.Remaining());
    // Each section is read from its own copy, so a reader that stops early, or an unknown section,
    // cannot shift the start of the next one. A length of 500 with 120 bytes left gives a section
    // of 120, and a negative length an empty one.
    TMemoryStream section;
    if (take > 0)
      section.SetBytes(Stream.Bytes().mid(static_cast<qsizetype>(Stream.Position()), static_cast<qsizetype>(take)));
    Stream.Seek(take, soCurrent);
    section.SetPosition(0);
    sawFloor = sawFloor || name == QLatin1String("XFloorX") || name == QLatin1String("Floor");
    ReadSection(section, name, signedData);
  }
  // A floor section that yields no ground storey refuses the file, because elevations and duplexes
  // are built from that storey. A file without any floor section is not refused here.
  if (sawFloor && !ZeminKat)
    throw OXException(U8("Proje dosyası bozuk: zemin kat okunamadı."));
  // This is only a notice; a file from a newer build is loaded all the same.
  if (OxSettings::Global().ProgramBuild < ProjeVersiyon)
    ErrorBox(U8("Bu dosya üst bir versiyona (") + QString::number(ProjeVersiyon) +
             U8(") ait. Lütfen programı güncelleyiniz."));
  // Regions are rebuilt only now, when the sections have been read and the storeys are in order.
  OrderKats();
  for (TKatInfo* k : Kats)
    if (k->Plan)
      k->Plan->RebuildRegions(Cad ? Cad->GetDrawEngine() : nullptr, false);
  // Covers files without a usable installation section, so that the rest of the program has a
  // network to work on.
  if (!Pipe)
    CreateDefaultPipe();
  if (Pipe)
    Pipe->SetProject(this);
  UnitFlow = SimultaneousFlow(1, ConsumptionType);
  UpdateSummaryTexts(true);
  // Old files could hold the bare floor code as title; a title that differs from it was changed
  // and is kept.
  if (ProjeVersiyon <= 1740 && TitleText == FloorCode)
    TitleText = FloorSummaryText();
  return true;
}

void TOxProje::ReadSection(TMemoryStream& Section, const QString& Name, const QString& SignedData)
{
  // Most sections are accepted under two names, of which WriteSections uses the one framed by X.
  // Names that match nothing are ignored, so additional sections do not stop the loading.
  const auto is = [&Name](const char* A, const char* B) { return Name == QLatin1String(A) || Name == QLatin1String(B); };
  if (is("XProjectX", "Project"))
    ReadProjectSection(Section);
  else if (is("XPaperX", "Paper"))
    ReadPaperSection(Section);
  else if (is("XFloorX", "Floor"))
    ReadFloorSection(Section);
  else if (is("XTesisatX", "Tesisat"))
    ReadTesisatSection(Section);
  else if (is("XVaziyetX", "Vaziyet"))
    ReadVaziyetSection(Section);
  else if (is("XStatusX", "Status"))
    ReadStatusSection(Section);
  else if (is("XOptionsX", "Options"))
    ReadOptions(Section, false);
  else if (is("XProjeXMLX", "ProjeXML"))
    ReadXmlSection(Section);
  else if (Name == QLatin1String("OrnavexSignatureSection"))
    ReadAuthorSignature(SignedData, Section);
  else if (Name == QLatin1String("OrnavexOnaySignatureSection"))
    ReadApprovalSignature(SignedData, Section);
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

void TOxProje::SaveToFile(const QString& Name, bool ResetUndo, const QString& CertificateChoice)
{
  fAuthorCertificate = CertificateChoice;
  // Clears the certificate choice on every exit, including the early return and exceptions, so a
  // later save is not signed unless it asks for it.
  struct TReset {
    QString& Choice;
    ~TReset() { Choice.clear(); }
  } reset{fAuthorCertificate};
  const int32_t status = Status();
  // A project in state 1 or 2 is not written at all; the method returns without a message.
  if (status == 1 || status == 2)
    return;
  // The whole image is built in memory first, so an error while building it or signing leaves the
  // existing file as it was.
  std::unique_ptr<TMemoryStream> image = BuildFileImage();
  // Written beside the target and renamed over it only when complete.
  image->SaveToFile(Name);
  SavedFileHex = StreamToHex(*image);
  FileName = Name;
  // Without ResetUndo the undo steps and the remembered saved state stay as they were, although
  // the file has been written.
  if (ResetUndo) {
    ClearUndo();
    StoreSavedState();
  }
}

void TOxProje::BuildPayload(TMemoryStream& Stream)
{
  TMemoryStream plain;
  // The XML section comes before the signature, so the signature covers it as well.
  WriteSections(plain);
  WriteXmlSection(plain);
  if (!fAuthorCertificate.isEmpty()) {
    // The author signs everything before the signature section.
    const QString data = SignedDataOf(plain.Bytes(), static_cast<qsizetype>(plain.Size()));
    const QString signature = SignData(data, fAuthorCertificate, Yapan);
    WriteSection(plain, "OrnavexSignatureSection", [&signature](TStream& C) {
      WriteStringZ(C, signature);
      // Fills the place of the second text, which ReadSignature reads and drops.
      WriteStringZ(C, QString());
    });
  }
  // Scrambling covers everything, including the signature words and the signature section.
  // ParsePayload therefore unscrambles the whole buffer before it looks at anything.
  Stream.SetBytes(ScramblePayload(plain.Bytes()));
  Stream.SetPosition(0);
}

std::unique_ptr<TMemoryStream> TOxProje::BuildFileImage()
{
  TMemoryStream payload;
  BuildPayload(payload);
  auto image = std::make_unique<TMemoryStream>();
  image->WriteDouble(ProjectFileMark);
  // The payload is already scrambled when it is compressed, so loading has to decompress first and
  // unscramble second.
  const QByteArray packed = CompressLevel9(payload.Bytes());
  image->WriteBuffer(packed.constData(), packed.size());
  WriteTagPairs(*image, Attributes);
  image->SetPosition(0);
  return image;
}

void TOxProje::WriteSections(TStream& S)
{
  // This order is fixed: ParsePayload expects the signature words, the version and the region code
  // before the first section. The paper section has to precede the floor section, whose plans take
  // over the page height.
  for (uint16_t word : ProjectSignatureWords)
    S.WriteInt16(static_cast<int16_t>(word));
  S.WriteInt32(OxSettings::Global().ProgramVersion);
  S.WriteInt32(RegionCode);
  WriteSection(S, "XProjectX", [this](TStream& C) { WriteProjectSection(C); });
  WriteSection(S, "XPaperX", [this](TStream& C) { WritePaperSection(C); });
  WriteSection(S, "XFloorX", [this](TStream& C) { WriteFloorSection(C); });
  // Network parts find their plan by identifier: no two plans may share one.
  QSet<int32_t> seen;
  for (auto it = Kats.rbegin(); it != Kats.rend(); ++it)
    if (IPlan* plan = (*it)->Plan) {
      if (seen.contains(plan->PlanId()))
        plan->SetPlanId(NewObjectId());
      seen.insert(plan->PlanId());
    }
  WriteSection(S, "XTesisatX", [this](TStream& C) { WriteTesisatSection(C); });
  WriteSection(S, "XVaziyetX", [this](TStream& C) { WriteVaziyetSection(C); });
  WriteSection(S, "XStatusX", [this](TStream& C) { WriteStatusSection(C); });
  WriteSection(S, "XOptionsX", [this](TStream& C) { WriteOptions(C, false); });
}

void TOxProje::WriteXmlSection(TStream& S)
{
  RefreshProjeXml();
  WriteSection(S, "XProjeXMLX", [this](TStream& C) { WriteStringZ(C, ProjeXml); });
}

// ---------------------------------------------------------------------------
// Paper, floor, network, site plan, XML, signatures
// ---------------------------------------------------------------------------

void TOxProje::WritePaperSection(TStream& S)
{
  S.WriteByte(2);
  S.WriteByte(PageLayout);
  S.WriteDouble(PageWidth);
  S.WriteDouble(PageHeight);
  S.WriteByte(PageOrient);
}

void TOxProje::ReadPaperSection(TStream& S)
{
  TSectionReader r(S);
  uint8_t v = 0;
  if (!r.Byte(v) || v == 0)
    return;
  uint8_t layout = PageLayout;
  double width = PageWidth, height = PageHeight;
  // The stored layout is taken over only when it lies within the enumeration; a value that cannot
  // be read leaves the current setting in place.
  if (r.Byte(layout) && layout <= plCustom)
    PageLayout = static_cast<TPageLayout>(layout);
  if (r.Dbl(width))
    PageWidth = width;
  if (r.Dbl(height))
    PageHeight = height;
  // The orientation exists from version 2 on.
  if (v >= 2)
    r.Byte(PageOrient);
}

void TOxProje::WriteFloorSection(TStream& S)
{
  S.WriteByte(2);
  S.WriteInt32(static_cast<int32_t>(Kats.size()));
  for (TKatInfo* k : Kats) {
    // Version 5 of the storey record. The field order must match ReadFloorSection, including the
    // integer 0 further down, which the reader skips for every version above 2.
    S.WriteByte(5);
    S.WriteByte(k->Kind);
    S.WriteInt32(k->Height);
    S.WriteInt32(k->TopCm);
    S.WriteInt32(k->BottomCm);
    WriteStringZ(S, k->KatName());
    S.WriteByte(k->ShownInProject);
    S.WriteByte(k->CombinedInPrint);
    WriteStringZ(S, k->UnitsText);
    S.WriteInt32(0);
    WriteFigureRecord(S, k->PlanFigure());
  }
  S.WriteInt32(static_cast<int32_t>(PlanFigures.size()));
  for (auto& f : PlanFigures)
    WriteFigureRecord(S, f.get());
}

void TOxProje::ReadFloorSection(TStream& S)
{
  TSectionReader r(S);
  uint8_t v = 0;
  int32_t count = 0;
  // The smallest storey record: version, kind, three integers, an empty name, the plan length.
  if (!r.Byte(v) || !ReadCount(r, 19, count))
    throw OXException(U8("Proje dosyası bozuk: kat bilgileri okunamadı."));
  // The old storeys go only after the count has been accepted.
  ClearKats();
  for (int32_t i = 0; i < count; ++i) {
    uint8_t rv = 0, kind = 0;
    int32_t height = 0, top = 0, bottom = 0;
    QString name;
    if (!r.Byte(rv) || !r.Byte(kind) || !r.Int(height) || !r.Int(top) || !r.Int(bottom) || !r.Str(name))
      break;
    uint8_t shown = 0, combined = 0;
    // Versions 4 and up store the two flags as bytes. Versions 2 and 3 have one integer for the
    // shown flag and no combined flag, and version 1 has neither, so the defaults of 0 remain.
    if (rv >= 4) {
      r.Byte(shown);
      r.Byte(combined);
    } else if (rv >= 2) {
      int32_t shownValue = 0;
      r.Int(shownValue);
      shown = shownValue != 0;
    }
    QString units;
    if (rv > 4)
      r.Str(units);
    // Steps over the unused integer that the writer puts between the unit text and the plan.
    if (rv > 2)
      r.Skip(4);
    TMemoryStream record;
    if (!ReadRecordBuffer(r, record))
      break;
    auto kat = std::make_unique<TKatInfo>(kind, this, height);
    kat->TopCm = top;
    kat->BottomCm = bottom;
    kat->ShownInProject = shown;
    kat->CombinedInPrint = combined;
    kat->UnitsText = units;
    // An empty record is a storey without a plan, while a damaged one refuses the whole file.
    std::unique_ptr<TFigure> plan = FigureOf(record, Cad, U8("Proje dosyası bozuk: kat planı okunamadı."));
    if (IPlan* p = dynamic_cast<IPlan*>(plan.get())) {
      p->SetOnChange([this] { Changed(); });
      p->SetPageHeight(PageHeight);
      kat->SetPlanFigure(std::move(plan));
    }
    if (!FileKat(std::move(kat)))
      throw OXException(U8("Proje dosyası bozuk: kat bilgileri okunamadı."));
  }
  if (v >= 2 && r.Ok()) {
    int32_t figures = 0;
    // The smallest figure record is its 4-byte length alone.
    if (ReadCount(r, 4, figures))
      for (int32_t i = 0; i < figures; ++i) {
        TMemoryStream record;
        if (!ReadRecordBuffer(r, record))
          break;
        AddPlanFigure(FigureOf(record, Cad));
      }
  }
  // The group base is not stored in the file; it depends on the following storey and so is derived
  // once all storeys are filed.
  UpdatePrintGroups();
}

void TOxProje::WriteTesisatSection(TStream& S)
{
  S.WriteByte(1);
  WriteFigureRecord(S, PipeFigure());
}

void TOxProje::ReadTesisatSection(TStream& S)
{
  TSectionReader r(S);
  uint8_t v = 0;
  TMemoryStream record;
  if (!r.Byte(v) || !ReadRecordBuffer(r, record))
    return;
  // An empty record arrives as nullptr; ParsePayload creates a default network if none is set when
  // the sections have been read.
  AdoptPipe(FigureOf(record, Cad, U8("Proje dosyası bozuk: tesisat okunamadı.")));
}

void TOxProje::WriteVaziyetSection(TStream& S)
{
  // The marker says that the integer after it is a valid value. With any other marker the reader
  // still consumes both integers but sets the value to 0.
  S.WriteInt32(12345);
  S.WriteInt32(VaziyetValue);
  S.WriteInt32(static_cast<int32_t>(VaziyetFigures.size()));
  for (auto& f : VaziyetFigures)
    WriteFigureRecord(S, f.get());
}

void TOxProje::ReadVaziyetSection(TStream& S)
{
  ClearVaziyetFigures();
  TSectionReader r(S);
  int32_t marker = 0, value = 0, count = 0;
  if (!r.Int(marker) || !r.Int(value))
    return;
  VaziyetValue = marker == 12345 ? value : 0;
  if (!ReadCount(r, 4, count))
    return;
  for (int32_t i = 0; i < count; ++i) {
    TMemoryStream record;
    if (!ReadRecordBuffer(r, record))
      break;
    std::unique_ptr<TFigure> f = FigureOf(record, Cad);
    if (IPlan* plan = dynamic_cast<IPlan*>(f.get()))
      plan->PrepareAsSiteOutline();
    AddVaziyetFigure(std::move(f));
  }
}

void TOxProje::WriteStatusSection(TStream& S)
{
  // Version 4 holds only counts and summary texts derived from the project. ReadStatusSection does
  // not read them back; ParsePayload renews the summary texts itself.
  S.WriteByte(4);
  S.WriteInt16(static_cast<int16_t>(Pipe ? Pipe->GetCountersSorted().size() : 0));
  S.WriteInt16(static_cast<int16_t>(Kats.size()));
  S.WriteInt16(static_cast<int16_t>(FlatCount()));
  S.WriteInt16(static_cast<int16_t>(ShopCount()));
  for (const QString* t : {&ServicePressureText, &UsagePressureText, &MeterListText1, &MeterListText2, &FloorCode,
                           &UnitCountsText, &SummaryAreaText, &SummaryCapacityText, &TypeSummaryText})
    WriteStringZ(S, *t);
}

void TOxProje::ReadStatusSection(TStream& S)
{
  TSectionReader r(S);
  uint8_t v = 0;
  if (!r.Byte(v) || v >= 4)
    return;
  // Older files keep the approval state here; the tag block's values win.
  const bool bagHasStatus = Status() != 0;
  const auto absent = [this](const char* Name) {
    // The default is a text that no real value is expected to equal, which tells a missing tag
    // from one that is present but empty.
    return AttrText(QString::fromLatin1(Name), QStringLiteral("\x01")) == QLatin1String("\x01");
  };
  uint8_t status = 0;
  int32_t date = 0;
  QString engineer, code, note, sira;
  if (!r.Byte(status) || !r.Int(date))
    return;
  if (!bagHasStatus) {
    SetStatus(status);
    SetOnayDate(date);
  }
  // The text is read before the tag is checked, so the reader moves past it even when the tag
  // wins; the other order would misalign every later field.
  if (r.Str(engineer) && absent("prjOnayMuh"))
    SetOnayMuh(engineer);
  if (r.Str(code) && absent("prjOnayKod"))
    SetOnayKod(code);
  if (r.Str(note) && absent("prjOnayNot"))
    SetOnayNot(note);
  // The queue code exists only in version 1 and the report result only in version 3; version 2
  // ends after the note.
  if (v == 1 && r.Str(sira) && absent("prjSiraKod"))
    SetSiraKod(sira);
  uint8_t report = 0;
  if (v == 3 && r.Byte(report) && !bagHasStatus)
    SetReportRes(report);
}

void TOxProje::ReadXmlSection(TStream& S)
{
  TSectionReader r(S);
  // The stored text holds only until the next save, when WriteXmlSection builds it anew.
  r.Str(ProjeXml);
}

namespace {
/// A signature section: the signature text and a second text that is dropped.
/// Nothing verifies it without a signer in the program.
void ReadSignature(const QString& SignedData, TStream& S, QString& Signature, uint8_t& Valid,
                   TStringArray& SignerInfo)
{
  // Cleared first, so the result of an earlier file cannot remain when no verification takes
  // place.
  Valid = 0;
  SignerInfo.clear();
  TSectionReader r(S);
  QString second;
  r.Str(Signature);
  r.Str(second);
  // Never a signature over empty data; without a signer nothing verifies.
  ISigner* signer = ISigner::Current();
  // SignedData is empty when an approval section comes before any author section, and the approval
  // then stays not valid.
  if (signer && !SignedData.isEmpty() && !Signature.isEmpty())
    Valid = signer->VerifySignature(SignedData, Signature, SignerInfo) ? 1 : 0;
}
}  // namespace

void TOxProje::ReadAuthorSignature(const QString& SignedData, TStream& S)
{
  ReadSignature(SignedData, S, AuthorSignature, AuthorSignatureValid, AuthorSignerInfo);
}

void TOxProje::ReadApprovalSignature(const QString& SignedData, TStream& S)
{
  ReadSignature(SignedData, S, ApprovalSignature, ApprovalSignatureValid, ApprovalSignerInfo);
}
