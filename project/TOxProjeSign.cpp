// Signing a stored project file: the approving engineer's signature over the
// same data as the author's, written into the image's approval section.

#include <QFileInfo>

#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/ISigner.h"
#include "project/OXException.h"
#include "project/OxConstants.h"
#include "project/OxProjectFile.h"
#include "project/OxUtils.h"
#include "project/TOxProje.h"

namespace {
QString U8(const char* S) { return QString::fromUtf8(S); }
}  // namespace

// Returns a signature that is not empty, or throws. A missing service and an error reported by the
// signer both end in an OXException, so callers need no check of their own.
QString TOxProje::SignData(const QString& Data, const QString& CertificateChoice, const QString& Holder)
{
  ISigner* signer = ISigner::Current();
  if (!signer)
    throw OXException(U8("İmza servisi bulunamadı."));
  const TSignResult result = signer->Sign(Data, CertificateChoice, Holder);
  if (!result.Error.isEmpty())
    throw OXException(result.Error);
  // An empty signature (the PIN entry was cancelled) is a failure.
  if (result.Signature.isEmpty())
    throw OXException(U8("İmzalama iptal edildi; dosya değiştirilmedi."));
  return result.Signature;
}

void TOxProje::SignStoredFile(const QString& CertificateChoice, QString& Hex)
{
  Hex.clear();
  // An image held in memory takes precedence and is changed in place; nothing is written to disk
  // in that case.
  if (StoredFile) {
    SignStream(CertificateChoice, *StoredFile, Hex);
    return;
  }
  if (FileName.isEmpty() || !QFileInfo::exists(FileName))
    throw OXException(U8("Dosya bulunamadı."));
  TMemoryStream image;
  try {
    image.LoadFromFile(FileName);
  } catch (const EStreamError&) {
    throw OXException(U8("Dosya açılamadı."));
  }
  // SignStream can return without signing, and then Hex stays empty. The file is rewritten only
  // when Hex has content, and an exception skips the save as well.
  SignStream(CertificateChoice, image, Hex);
  if (!Hex.isEmpty())
    image.SaveToFile(FileName);
}

// Unpacks the image, finds the approval section, signs the author's data and packs everything
// again. Stream's bytes are replaced only at the very end, so a failure on the way leaves them as
// they were.
void TOxProje::SignStream(const QString& CertificateChoice, TMemoryStream& Stream, QString& Hex)
{
  Hex.clear();
  Stream.SetPosition(0);
  QString first;
  // The first string is only a peek to see whether tag pairs lead the image. The position goes
  // back to 0 because ReadTagPairs reads from the start.
  ReadStringZ(Stream, first);
  Stream.SetPosition(0);
  if (first == QLatin1String("<TAG>")) {
    T2DStringArr ignored;
    ReadTagPairs(Stream, ignored);
  }
  const OXException foreign(U8("İmzalamaya çalıştığınız dosya bir OrnaVex Projesi değil!"));
  double mark = 0;
  if (Stream.Remaining() < 8)
    throw foreign;
  Stream.ReadBuffer(&mark, 8);
  if (mark != ProjectFileMark)
    throw foreign;
  TMemoryStream payload;
  try {
    Decompress(Stream, payload);
  } catch (const OXException&) {
    throw OXException(U8("Proje Dosyası İmzalanamadı: DeCompress Hatası"));
  }
  // Reading decompresses first and unscrambles second; writing below does the reverse. The two
  // orders must stay mirrored.
  payload.SetBytes(UnscramblePayload(payload.Bytes()));
  payload.SetPosition(0);
  TSectionReader r(payload);
  for (uint16_t word : ProjectSignatureWords) {
    int16_t v = 0;
    // Words are read as signed values, so one above 32767 arrives negative. The cast restores it
    // for the comparison.
    if (!r.Word(v) || static_cast<uint16_t>(v) != word)
      throw foreign;
  }
  int32_t version = 0, region = 0;
  if (!r.Int(version) || !r.Int(region))
    throw foreign;
  QString message;
  // A refused version is shown to the user and ends quietly with an empty Hex, unlike the format
  // errors, which throw.
  if (!CheckFileVersion(version, message)) {
    TUi::Current().MessageBox(message, QStringLiteral("Hata"), ubOK, icError);
    return;
  }
  QString signedData;
  while (payload.Remaining() > 0) {
    // Remembers where the section begins, before its name, since both the signed data and the cut
    // for the new approval section are taken from that position.
    const int64_t p = payload.Position();
    QString name;
    ReadStringZ(payload, name);
    int32_t len = 0;
    if (!r.Int(len))
      return;
    if (name == QLatin1String("OrnavexSignatureSection"))
      signedData = SignedDataOf(payload.Bytes(), static_cast<qsizetype>(p));
    if (name != QLatin1String("OrnavexOnaySignatureSection")) {
      // The length is kept within what is left. A length of 500 with 120 bytes remaining skips 120
      // and ends the loop, and a negative one does not step back.
      payload.Seek(std::clamp<int64_t>(len, 0, payload.Remaining()), soCurrent);
      continue;
    }
    // With no author section before it there is nothing to sign.
    if (signedData.isEmpty())
      throw OXException(U8("Dosyada müellif imzası yok; onay imzası atılamaz."));
    TMemoryStream section;
    BuildApprovalSection(signedData, section, OnayMuh(), CertificateChoice);
    TMemoryStream signedPayload;
    // Keeps the payload up to the old approval section. That section and whatever followed it are
    // replaced by the new section and a freshly written XML section.
    signedPayload.SetBytes(payload.Bytes().left(static_cast<qsizetype>(p)));
    signedPayload.SetPosition(signedPayload.Size());
    WriteStringZ(signedPayload, QStringLiteral("OrnavexOnaySignatureSection"));
    // The length counts only the section's body, which is what the loop above skips by.
    signedPayload.WriteInt32(static_cast<int32_t>(section.Size()));
    signedPayload.WriteBuffer(section.Bytes().constData(), section.Size());
    WriteXmlSection(signedPayload);
    TMemoryStream image;
    image.WriteDouble(ProjectFileMark);
    const QByteArray packed = CompressLevel9(ScramblePayload(signedPayload.Bytes()));
    image.WriteBuffer(packed.constData(), packed.size());
    WriteTagPairs(image, Attributes);
    Stream.SetBytes(image.Bytes());
    Stream.SetPosition(0);
    Hex = StreamToHex(image);
    return;
  }
}

void TOxProje::BuildApprovalSection(const QString& SignedData, TStream& Section, const QString& Engineer,
                                    const QString& CertificateChoice)
{
  // Signed first: a refusal or a cancelled PIN entry changes nothing.
  const QString signature = SignData(SignedData, CertificateChoice, Engineer);
  ApprovalSignature = signature;
  WriteStringZ(Section, signature);
  WriteStringZ(Section, QString());
  ApprovalSignerInfo.clear();
  ISigner* signer = ISigner::Current();
  // The new signature is verified at once against the same data, which also fills in the signer's
  // details. The project's state therefore shows the result without reopening the file.
  ApprovalSignatureValid = signer && signer->VerifySignature(SignedData, signature, ApprovalSignerInfo) ? 1 : 0;
  SetOnayImzaValid(ApprovalSignatureValid != 0);
}

// Author icons are 0 and 1, approval icons 2 and 3. The higher one of each pair needs a signature
// that is present but not valid; no project or no signature gives the lower one.
int32_t TOxProje::SignatureIconIndex(const TOxProje* Project, bool Approval)
{
  if (Approval)
    return Project && !Project->ApprovalSignature.isEmpty() && !Project->ApprovalSignatureValid ? 3 : 2;
  return Project && !Project->AuthorSignature.isEmpty() && !Project->AuthorSignatureValid ? 1 : 0;
}
