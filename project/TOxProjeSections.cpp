// The project and options sections of the project file: writers of the
// current layout and readers of every older one.

#include <cstring>

#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Metafile.h"
#include "project/HesapTables.h"
#include "project/OxClock.h"
#include "project/OxConstants.h"
#include "project/OxProjectFile.h"
#include "project/OxUtils.h"
#include "project/ProgramSettings.h"
#include "project/TOxProje.h"

namespace {
/// The file byte of AbysHeatingType: 255 holds "not queried".
uint8_t AbysByte(int32_t V) { return V < 0 ? 255 : static_cast<uint8_t>(V); }
}  // namespace

// The fields carry no tags, so their order and width are the format. Each write here needs a read
// under the same version test at the same place in ReadProjectSection; a mismatch would shift
// every later field. A new field needs a version test above the ones in use, in both methods.
void TOxProje::WriteProjectSection(TStream& S, uint8_t v)
{
  const auto str = [&S](const QString& T) { WriteStringZ(S, T); };
  S.WriteByte(v);
  // Up to version 1 the section is the version byte alone, and the reader stops there as well.
  if (v <= 1)
    return;
  str(ProjeAdi);
  // An empty text holds the place of a field the reader reads and discards.
  str(QString());
  str(TesisatNo);
  // The reader walks the same fifteen members in the same order; both lists must change together.
  for (const QString* t : {&Ilce, &Mahalle, &Sokak, &KapiNo, &AdaPaftaParsel, &ProjeTakipNo, &Yapan, &MuhendisKodu,
                           &MuhendisSicilNo, &Unvan, &Adres, &Telefon, &FirmaKodu, &VDairesi, &VNo})
    str(*t);
  if (v > 3)
    str(ProjeAciklama);
  S.WriteInt32(ProjeTarihi);
  S.WriteByte(ProjectType);
  S.WriteByte(HeatingType);
  if (v > 2) {
    S.WriteInt32(FrontGroundLevel);
    S.WriteInt32(BackGroundLevel);
  }
  // These five fields exist in version 4 alone, hence the equality test.
  if (v == 4) {
    S.WriteByte(0);
    S.WriteInt32(0);
    str(QString());
    str(QString());
    str(QString());
  }
  // The flag byte is written in each version from 2 on, but a logo follows only from 13 on. An
  // empty metafile counts as no logo.
  const bool logo = v >= 13 && FirmLogo && !FirmLogo->Empty();
  S.WriteByte(logo ? 1 : 0);
  if (logo) {
    // The length goes first so that the reader can step over the bytes even when it does not use
    // them.
    S.WriteInt32(static_cast<int32_t>(FirmLogo->Bytes().size()));
    S.WriteBuffer(FirmLogo->Bytes().constData(), FirmLogo->Bytes().size());
  }
  if (v >= 6 && v <= 13)
    str(SiraKod());
  if (v > 6) {
    // Three fixed bytes that the reader skips.
    S.WriteByte(1);
    S.WriteByte(1);
    S.WriteByte(1);
    str(SummaryCapacityText);
    str(SummaryAreaText);
    str(UnitCountsText);
  }
  if (v > 7)
    S.WriteInt32(InnerWallThickness);
  if (v > 8)
    S.WriteByte(ConsumptionType);
  if (v > 9)
    S.WriteByte(Mustakil);
  if (v > 10)
    S.WriteByte(HasBoiler);
  if (v > 11) {
    S.WriteInt32(FirmaSeriNo);
    // Versions 12 and 13 have one more byte here, which the reader skips.
    if (v == 12 || v == 13)
      S.WriteByte(0);
  }
  // Stored here and again after the coordinates under the same test; the reader takes both, so
  // neither can be dropped alone.
  if (v > 43)
    S.WriteInt32(FirmaSeriNo2);
  if (v > 14)
    str(BirimEncode);
  if (v > 15)
    str(KeptText);
  if (v > 16) {
    str(MobilTel);
    str(QString());
    str(QString());
    S.WriteInt32(0);
    S.WriteInt32(0);
  }
  if (v > 17)
    str(TadilatAciklama);
  // Writes the build of the running program, not ProjeVersiyon. On loading, ProjeVersiyon thus
  // holds the build that saved the project.
  if (v > 18)
    S.WriteInt32(OxSettings::Global().ProgramBuild);
  if (v > 19) {
    str(Cadde);
    str(Belediye);
  }
  if (v > 20) {
    S.WriteByte(KeptByte1);
    S.WriteByte(KeptByte2);
  }
  if (v > 21)
    S.WriteByte(AbysByte(AbysHeatingType));
  // The tests do not rise steadily: what counts is the place in the stream. A version 37 file has
  // this value between the heating byte and the two zero bytes, while a version 30 file goes
  // straight from one to the other.
  if (v > 36)
    S.WriteDouble(KeptValue2);
  if (v > 22)
    S.WriteInt16(0);
  if (v > 23) {
    str(QString());
    S.WriteInt32(0);
    str(QString());
  }
  if (v > 24) {
    str(SiteAdi);
    str(Smm);
  }
  if (v > 25)
    S.WriteDouble(KeptValue1);
  if (v > 26)
    str(Cizen);
  if (v > 27) {
    S.WriteInt32(PrintLength);
    S.WriteInt32(PrintWidth);
  }
  if (v > 28)
    S.WriteByte(MainProjectBoxPressure);
  if (v > 29)
    str(IgabisNo);
  if (v > 30)
    S.WriteInt32(OuterWallThickness);
  if (v > 31)
    S.WriteInt32(UnitWallThickness);
  if (v > 32) {
    str(KolonUsta);
    str(BinaNo);
    S.WriteInt32(SozlesmeTarihi);
  }
  if (v > 42)
    str(KolonUstaNo);
  if (v > 41) {
    S.WriteInt32(IsBaslamaTarihi);
    S.WriteInt32(IsBitisTarihi);
  }
  // Stored from version 34 to 43 only; later layouts leave it out.
  if (v >= 34 && v <= 43)
    str(ProjeXml);
  if (v > 34)
    str(SmmOnayKodu);
  if (v > 35) {
    str(RuhsatNo);
    S.WriteInt32(RuhsatTarihi);
  }
  if (v > 37) {
    S.WriteInt32(BolgeNo);
    S.WriteInt32(SeflikNo);
  }
  if (v > 38) {
    str(DaireCountText);
    str(DukkanCountText);
  }
  if (v > 39) {
    S.WriteInt32(SeflikGrpNo);
    str(SeflikGrpKod);
    str(SeflikGrpAd);
  }
  if (v > 40) {
    S.WriteDouble(Latitude);
    S.WriteDouble(Longitude);
  }
  if (v > 43)
    S.WriteInt32(FirmaSeriNo2);
  if (v > 44) {
    S.WriteByte(NoQuakeSystemByPermit);
    S.WriteByte(NoQuakeSystemByTechnique);
    str(TechniqueReason);
  }
  if (v > 45)
    str(AnaProjeKodu);
  if (v > 46) {
    S.WriteDouble(PlanSheetScale);
    S.WriteDouble(SitePlanScale);
  }
}

// Mirrors WriteProjectSection field by field and supplies values for what older versions lack.
// Several of these come from fields read earlier, so a default must stay behind the read it
// depends on.
void TOxProje::ReadProjectSection(TStream& S)
{
  TSectionReader r(S);
  uint8_t v = 0;
  // An unreadable version byte or a version up to 1 leaves the project as it was, including the
  // derived values set at the end.
  if (!r.Byte(v) || v <= 1)
    return;
  const ProgramSettings& settings = ProgramSettings::Global();
  const int32_t today = OxClock::Today();
  QString ignored;
  int32_t ignoredInt = 0;
  uint8_t ignoredByte = 0;
  r.Str(ProjeAdi);
  r.Str(ignored);
  // Unless the settings allow other characters, separators are dropped: "12-34.5" becomes "12345".
  if (r.Str(TesisatNo) && !settings.AlphanumericInstallationNo)
    TesisatNo.remove(QLatin1Char('-')).remove(QLatin1Char(',')).remove(QLatin1Char('.'));
  for (QString* t : {&Ilce, &Mahalle, &Sokak, &KapiNo, &AdaPaftaParsel, &ProjeTakipNo, &Yapan, &MuhendisKodu,
                     &MuhendisSicilNo, &Unvan, &Adres, &Telefon, &FirmaKodu, &VDairesi, &VNo})
    r.Str(*t);
  FirmaKodu = Trim(FirmaKodu);
  if (v > 3)
    r.Str(ProjeAciklama);
  r.Int(ProjeTarihi);
  // Not stored itself: types 1 and 3 mark an addition project. It is derived only when the type
  // was really read.
  if (r.Byte(ProjectType))
    AdditionProject = ProjectType == 1 || ProjectType == 3;
  r.Byte(HeatingType);
  // Set before the test because version 2 has no levels and would otherwise keep what the object
  // held.
  FrontGroundLevel = 0;
  BackGroundLevel = 0;
  if (v > 2) {
    r.Int(FrontGroundLevel);
    r.Int(BackGroundLevel);
  }
  if (v == 4) {
    r.Byte(ignoredByte);
    r.Int(ignoredInt);
    r.Str(ignored);
    r.Str(ignored);
    r.Str(ignored);
  }
  uint8_t logo = 0;
  r.Byte(logo);
  if (logo == 1) {
    int32_t len = 0;
    // The length is accepted only between 0 and the bytes left in the stream, so a damaged value
    // cannot cause a huge allocation or a read past the end.
    if (r.Int(len) && len >= 0 && len <= S.Remaining()) {
      QByteArray bytes(len, Qt::Uninitialized);
      S.ReadBuffer(bytes.data(), len);
      // Cleared before loading, and the new metafile is handed over only once it has loaded, so a
      // failure leaves no logo rather than the previous one. Below version 13 the bytes are read
      // just to reach the next field.
      FirmLogo.reset();
      if (v >= 13) {
        // A metafile that cannot be read leaves no logo.
        try {
          auto meta = std::make_unique<TMetafile>();
          meta->LoadFromBytes(bytes);
          FirmLogo = std::move(meta);
        } catch (const std::exception&) {
        }
      }
    } else {
      r.Skip(-1);
    }
  }
  if (v >= 6 && v <= 13) {
    QString sira;
    if (r.Str(sira))
      SetSiraKod(sira);
  }
  if (v > 6) {
    r.Skip(3);
    r.Str(SummaryCapacityText);
    r.Str(SummaryAreaText);
    r.Str(UnitCountsText);
  }
  // Older files take the program's default wall, converted by the length scale: a scale of 1 and a
  // thickness of 200 give 20.
  if (v > 7)
    r.Int(InnerWallThickness);
  else
    InnerWallThickness = static_cast<int32_t>(Round(settings.LengthScale * settings.DefaultWallThickness * 0.1));
  // Files up to version 8 get type 3.
  ConsumptionType = 3;
  if (v > 8)
    r.Byte(ConsumptionType);
  if (v > 9)
    r.Byte(Mustakil);
  HasBoiler = 0;
  // Called only when the boiler byte was read, and after ConsumptionType has its stored or default
  // value.
  if (v > 10 && r.Byte(HasBoiler))
    UpdateConsumptionType();
  // The firm number from the settings stands in for files older than the field.
  FirmaSeriNo = settings.FirmNumber;
  if (v > 11) {
    r.Int(FirmaSeriNo);
    if (v == 12 || v == 13)
      r.Skip(1);
  }
  FirmaSeriNo2 = settings.FirmNumber;
  if (v > 43)
    r.Int(FirmaSeriNo2);
  if (v > 14)
    r.Str(BirimEncode);
  if (v > 15)
    r.Str(KeptText);
  if (v > 16) {
    r.Str(MobilTel);
    r.Str(ignored);
    r.Str(ignored);
    r.Int(ignoredInt);
    r.Int(ignoredInt);
  }
  if (v > 17)
    r.Str(TadilatAciklama);
  // 0 marks a file too old to name the build that saved it.
  ProjeVersiyon = 0;
  if (v > 18)
    r.Int(ProjeVersiyon);
  if (v > 19) {
    r.Str(Cadde);
    r.Str(Belediye);
  }
  if (v > 20) {
    r.Byte(KeptByte1);
    r.Byte(KeptByte2);
  }
  if (v > 21) {
    // Reverses AbysByte: 255 becomes AbysNotQueried, other bytes are the type itself.
    uint8_t abys = 255;
    if (r.Byte(abys))
      AbysHeatingType = abys == 255 ? AbysNotQueried : abys;
  }
  if (v > 36)
    r.Dbl(KeptValue2);
  if (v > 22)
    r.Skip(2);
  if (v > 23) {
    r.Str(ignored);
    r.Int(ignoredInt);
    r.Str(ignored);
  }
  if (v > 24) {
    r.Str(SiteAdi);
    r.Str(Smm);
  }
  if (v > 25)
    r.Dbl(KeptValue1);
  // Older files have no separate Cizen, so it takes Yapan, which was read near the start.
  if (v > 26)
    r.Str(Cizen);
  else
    Cizen = Yapan;
  PrintLength = 0;
  PrintWidth = 0;
  if (v > 27) {
    r.Int(PrintLength);
    r.Int(PrintWidth);
  }
  MainProjectBoxPressure = 0;
  if (v > 28)
    r.Byte(MainProjectBoxPressure);
  if (v > 29)
    r.Str(IgabisNo);
  // Both walls start from the inner thickness, which must be known by now. A version 31 file then
  // replaces the outer one only; from 32 on both are read.
  OuterWallThickness = InnerWallThickness;
  UnitWallThickness = InnerWallThickness;
  if (v > 30)
    r.Int(OuterWallThickness);
  if (v > 31)
    r.Int(UnitWallThickness);
  KolonUsta.clear();
  BinaNo.clear();
  // Files up to version 32 get a date 30 days from today, so the value depends on the day of
  // loading until the project is saved in a newer layout.
  SozlesmeTarihi = DateToIntYMD(today + 30);
  if (v > 32) {
    r.Str(KolonUsta);
    r.Str(BinaNo);
    r.Int(SozlesmeTarihi);
  }
  KolonUstaNo.clear();
  if (v > 42)
    r.Str(KolonUstaNo);
  // Likewise for files up to version 41: 10 and 40 days from today.
  IsBaslamaTarihi = DateToIntYMD(today + 10);
  IsBitisTarihi = DateToIntYMD(today + 40);
  if (v > 41) {
    r.Int(IsBaslamaTarihi);
    r.Int(IsBitisTarihi);
  }
  if (v >= 34 && v <= 43)
    r.Str(ProjeXml);
  if (v > 34)
    r.Str(SmmOnayKodu);
  if (v > 35) {
    r.Str(RuhsatNo);
    r.Int(RuhsatTarihi);
  }
  if (v > 37) {
    r.Int(BolgeNo);
    r.Int(SeflikNo);
  }
  // Older files derive both texts from the first two fields of UnitCountsText, read further up.
  if (v > 38) {
    r.Str(DaireCountText);
    r.Str(DukkanCountText);
  } else {
    DaireCountText = QString::number(PlusField(UnitCountsText, 0));
    DukkanCountText = QString::number(PlusField(UnitCountsText, 1));
  }
  if (v > 39) {
    r.Int(SeflikGrpNo);
    r.Str(SeflikGrpKod);
    r.Str(SeflikGrpAd);
  }
  if (v > 40) {
    r.Dbl(Latitude);
    r.Dbl(Longitude);
  }
  // The second copy replaces the one read after FirmaSeriNo.
  if (v > 43)
    r.Int(FirmaSeriNo2);
  if (v > 44) {
    r.Byte(NoQuakeSystemByPermit);
    r.Byte(NoQuakeSystemByTechnique);
    r.Str(TechniqueReason);
  } else {
    // Older files have no such flag; a permit date that is not zero sets it. This needs
    // RuhsatTarihi to have been read.
    NoQuakeSystemByPermit = RuhsatTarihi != 0;
  }
  if (v > 45)
    r.Str(AnaProjeKodu);
  if (v > 46) {
    r.Dbl(PlanSheetScale);
    r.Dbl(SitePlanScale);
  }
  if (BinaNo.isEmpty())
    BinaNo = IgabisNo;
  // Not stored but computed, and therefore last, when ConsumptionType has its final value.
  UnitFlow = SimultaneousFlow(1, ConsumptionType);
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

void TOxProje::WriteOptions(TStream& S, bool Defaults)
{
  // Options of this project and of the program share one stream. Defaults leaves out what belongs
  // to a single project, the title and the delta values, so a stream must be read with the same
  // flag it was written with.
  ProgramSettings& p = ProgramSettings::Global();
  // The layout written is version 20, with no choice of older ones. A new option needs a higher
  // number here and a matching test in ReadOptions.
  S.WriteByte(20);
  for (uint8_t b : {ShowUnitBorder, ShowBuildingBorder, ShowPlanDimensions, InnerDimensioning, RealDimensions})
    S.WriteByte(b);
  S.WriteDouble(p.RiserDesignLimit);
  S.WriteByte(AutoLineAnalysis);
  S.WriteByte(SolidFillInPrint);
  S.WriteByte(p.MaxRiserDiameterIndex);
  S.WriteByte(p.MinRiserDiameterIndex);
  S.WriteByte(ShowPlanHeights);
  if (!Defaults)
    WriteStringZ(S, TitleText);
  S.WriteInt32(PlanScaleIndex);
  S.WriteByte(p.LabelDefault1);
  S.WriteByte(p.LabelDefault2);
  S.WriteByte(ShowSideBuildingLine);
  S.WriteDouble(LineThickness);
  S.WriteByte(IsoHeights);
  S.WriteByte(ArrowsSouthWest);
  S.WriteDouble(UnitCircleDiameter);
  for (uint8_t b : {IsoDashCrossings, Iso30Degrees, ShowCalorificValues, ReverseMetersReversed, SameNumberForEqualLines})
    S.WriteByte(b);
  if (!Defaults) {
    // The first pair is followed by the scale and the rotation, and only then come the other
    // pairs; the reader relies on this split.
    const TOxDeltaValues& d = *DeltaValues;
    S.WriteDouble(d.Pairs[0].First);
    S.WriteDouble(d.Pairs[0].Second);
    S.WriteDouble(d.Scale);
    S.WriteByte(d.Rotated);
    for (size_t i = 1; i < d.Pairs.size(); ++i) {
      S.WriteDouble(d.Pairs[i].First);
      S.WriteDouble(d.Pairs[i].Second);
    }
  }
  S.WriteByte(InnerLimitDifference);
  S.WriteByte(UnitLevelWindow);
  S.WriteByte(PlanVerticalLabels);
  if (!Defaults) {
    S.WriteByte(DeltaValues->ScaleApplied);
    S.WriteByte(DeltaValues->KeptFlag);
  }
}

// Options that a version lacks mostly keep their present value; only a few are given a default
// below. If the version byte cannot be read, nothing changes.
void TOxProje::ReadOptions(TStream& S, bool Defaults)
{
  ProgramSettings& p = ProgramSettings::Global();
  TSectionReader r(S);
  uint8_t v = 0;
  if (!r.Byte(v))
    return;
  for (uint8_t* b : {&ShowUnitBorder, &ShowBuildingBorder, &ShowPlanDimensions, &InnerDimensioning, &RealDimensions})
    r.Byte(*b);
  r.Dbl(p.RiserDesignLimit);
  if (v > 1)
    r.Byte(AutoLineAnalysis);
  if (v > 2)
    r.Byte(SolidFillInPrint);
  if (v > 3) {
    r.Byte(p.MaxRiserDiameterIndex);
    r.Byte(p.MinRiserDiameterIndex);
  }
  if (v > 4)
    r.Byte(ShowPlanHeights);
  if (v > 5 && !Defaults)
    r.Str(TitleText);
  if (v > 6)
    r.Int(PlanScaleIndex);
  if (v > 7) {
    r.Byte(p.LabelDefault1);
    r.Byte(p.LabelDefault2);
  }
  if (v > 8)
    r.Byte(ShowSideBuildingLine);
  // Tested ahead of the delta values although it came later, because the stream has it first. A
  // version 10 or 11 file goes from the building line flag straight to the delta values.
  if (v > 11) {
    r.Dbl(LineThickness);
    r.Byte(IsoHeights);
    r.Byte(ArrowsSouthWest);
    r.Dbl(UnitCircleDiameter);
    for (uint8_t* b : {&IsoDashCrossings, &Iso30Degrees, &ShowCalorificValues, &ReverseMetersReversed,
                       &SameNumberForEqualLines})
      r.Byte(*b);
  }
  if (v > 9 && !Defaults) {
    TOxDeltaValues& d = *DeltaValues;
    r.Dbl(d.Pairs[0].First);
    r.Dbl(d.Pairs[0].Second);
    r.Dbl(d.Scale);
    r.Byte(d.Rotated);
    // Pairs 2 to 14 always, 15 to 18 from their versions on.
    const uint8_t since[TOxDeltaValues::ItemCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 15, 16, 17};
    for (size_t i = 1; i < d.Pairs.size(); ++i)
      if (v > since[i]) {
        r.Dbl(d.Pairs[i].First);
        r.Dbl(d.Pairs[i].Second);
      }
    // Values above 0 but below 0.01 in the first pair or the scale discard the delta values: 0.005
    // does so, 0 does not. Checked after the pairs are read, so the stream stands at the next
    // field either way.
    const auto tiny = [](double x) { return x > 0 && x < 0.01; };
    if (tiny(d.Pairs[0].First) || tiny(d.Pairs[0].Second) || tiny(d.Scale))
      ClearDeltaValues();
  }
  if (v > 10)
    r.Byte(InnerLimitDifference);
  if (v > 12)
    r.Byte(UnitLevelWindow);
  // Files up to version 14 get 0 instead of keeping the current setting.
  PlanVerticalLabels = 0;
  if (v > 14)
    r.Byte(PlanVerticalLabels);
  if (!Defaults) {
    if (v > 18)
      r.Byte(DeltaValues->ScaleApplied);
    // Files before version 20 count as having the flag set.
    DeltaValues->KeptFlag = 1;
    if (v >= 20)
      r.Byte(DeltaValues->KeptFlag);
  }
}
