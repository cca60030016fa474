/*
 * Signs projects through a deterministic fake signer and checks what is stored, reloaded and
 * refused. The fixture installs the signer process-wide, builds stored images by hand (mark, then
 * packed sections) and hands them to the document. An author signature covers the bytes in front
 * of its own section, so the section order decides whether an approval can be added. A signing
 * that fails must leave the target bytes as they were.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "ProjectFixture.h"
#include "cad/foundation/VRRecords.h"
#include "cad/foundation/VRStrings.h"
#include "platform/Ui.h"
#include "project/ISigner.h"
#include "project/OXException.h"
#include "project/OxProjectFile.h"
#include "project/TOxProje.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

/// A deterministic signer: the signature names the holder and a hash of the data.
class FakeSigner : public ISigner {
public:
  // Cancel yields an empty signature without a message, Refuse an empty signature with an error
  // text; tests switch the mode between two calls on the same document.
  enum { Normal, Cancel, Refuse } Mode = Normal;
  TSignResult Sign(const QString& Data, const QString&, const QString& Holder) override
  {
    if (Mode == Cancel)
      return {};
    if (Mode == Refuse)
      return {QString(), U("Sertifika sahibi ismi ile imzalayan mühendis ismi aynı olmalıdır!")};
    // Equal text hashes equally within one process, so VerifySignature can recompute the number.
    // The tests compare just the text in front of it.
    return {"SIG-" + Holder + "-" + QString::number(qHash(Data)), QString()};
  }
  bool VerifySignature(const QString& Data, const QString& Signature, TStringArray& Lines) override
  {
    // The seven lines are filled in even when the signature does not match; the reload test counts
    // them.
    Lines = {"Ad", "1", "", "Aciklama", "S", "Kurum", "20300101"};
    // The dash keeps a short hash from matching the tail of a longer one. The holder's name is not
    // checked.
    return Signature.endsWith("-" + QString::number(qHash(Data)));
  }
};

class SignTest : public DocumentFileTest {
protected:
  void SetUp() override
  {
    DocumentFileTest::SetUp();
    Doc->Yapan = U("Ayşe");
    // The approval is signed in this name, which gives the SIG-Onaylayan- prefix expected later;
    // the author's signature takes its name from Yapan.
    Doc->SetOnayMuh("Onaylayan");
    ISigner::Install(&Signer);
  }
  void TearDown() override
  {
    // The installed signer is a fixture member, so the global pointer is cleared before that
    // member is destroyed.
    ISigner::Install(nullptr);
    ProjectTest::TearDown();
  }
  static void Section(TStream& S, const char* Name, const QString& Text)
  {
    // The body is built in its own stream because its byte count is written in front of it.
    TMemoryStream c;
    WriteStringZ(c, Text);
    WriteStringZ(c, QString());
    WriteStringZ(S, Name);
    S.WriteInt32(static_cast<int32_t>(c.Size()));
    S.WriteBuffer(c.Bytes().constData(), c.Size());
  }
  /// The project's payload followed by the named sections; the author's
  /// section carries a valid signature over the bytes before it.
  QByteArray Image(const QStringList& Sections)
  {
    TMemoryStream p;
    Doc->WriteSections(p);
    for (const QString& name : Sections) {
      // Taken anew for each section, so an author section placed after another one also signs that
      // earlier section's bytes.
      const QString data = SignedDataOf(p.Bytes(), static_cast<qsizetype>(p.Size()));
      const QString text = name == "OrnavexSignatureSection" ? Signer.Sign(data, "", "Yapan").Signature : "";
      Section(p, name.toLatin1().constData(), text);
    }
    TMemoryStream image;
    image.WriteDouble(ProjectFileMark);
    // Scrambling comes before compression, so a reader has to decompress first; the mark in front
    // stays in plain form.
    const QByteArray packed = CompressLevel9(ScramblePayload(p.Bytes()));
    image.WriteBuffer(packed.constData(), packed.size());
    return image.Bytes();
  }
  FakeSigner Signer;
  QTemporaryDir Dir;
  // Declared before ScopedUi, which refers to it and is therefore destroyed first.
  TScriptedUi Ui;
  TScopedUi ScopedUi{Ui};
};
}  // namespace

TEST_F(SignTest, ASignedSaveReadsBackValid)
{
  const QString name = Dir.filePath("signed.opt");
  Doc->SaveToFile(name, true, "kart");
  TOxProje other;
  ASSERT_TRUE(other.OpenFile(name));
  EXPECT_TRUE(other.AuthorSignature.startsWith(U("SIG-Ayşe-")));
  EXPECT_EQ(other.AuthorSignatureValid, 1);
  EXPECT_EQ(other.AuthorSignerInfo.size(), 7u);
  EXPECT_EQ(TOxProje::SignatureIconIndex(&other, false), 0);

  // Without a signer the file still opens, but its signature counts as unverified and the icon
  // changes from 0 to 1.
  ISigner::Install(nullptr);
  TOxProje unverified;
  ASSERT_TRUE(unverified.OpenFile(name));
  EXPECT_EQ(unverified.AuthorSignatureValid, 0);
  EXPECT_EQ(TOxProje::SignatureIconIndex(&unverified, false), 1);

  // A cancelled or refused signing writes nothing: the old file stays byte for byte.
  ISigner::Install(&Signer);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  for (auto mode : {FakeSigner::Cancel, FakeSigner::Refuse}) {
    Signer.Mode = mode;
    // The change makes an unwanted write visible: saving the same content with the same signer
    // could give identical bytes.
    Doc->ProjeAdi = "changed";
    EXPECT_THROW(Doc->SaveToFile(name, true, "kart"), OXException);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
  }
}

TEST_F(SignTest, ApprovalSignatureInStoredImages)
{
  const QString author = "OrnavexSignatureSection";
  const QString approval = "OrnavexOnaySignatureSection";
  // An image without an approval section is neither signed nor refused: the call returns and
  // leaves the image and the hex text alone. An approval in front of the author throws.
  struct Case { const char* title; QStringList sections; bool signs; bool refused; } cases[] = {
      {"after the author", {author, approval}, true, false},
      {"with a section between", {author, "Extra", approval}, true, false},
      {"no approval section", {author}, false, false},
      {"approval before the author", {approval, author}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TMemoryStream image(Image(c.sections));
    const QByteArray before = image.Bytes();
    QString hex;
    if (c.refused) {
      EXPECT_THROW(Doc->SignStream("kart", image, hex), OXException);
    } else {
      Doc->SignStream("kart", image, hex);
    }
    if (!c.signs) {
      EXPECT_EQ(image.Bytes(), before);
      EXPECT_TRUE(hex.isEmpty());
      continue;
    }
    EXPECT_EQ(hex, QString::fromLatin1(image.Bytes().toHex().toUpper()));
    // The explicit length of 6 includes the terminating zero in the comparison.
    EXPECT_TRUE(image.Bytes().startsWith(QByteArray("<TAG>\0", 6)));
    EXPECT_EQ(Doc->ApprovalSignatureValid, 1);
    EXPECT_EQ(Doc->AttrText("prjOimza", ""), "1");
    TOxProje reader;
    image.SetPosition(0);
    ASSERT_TRUE(reader.LoadFromStream(image));
    // The approval lies behind the author's section, so adding it leaves the bytes covered by the
    // author's signature intact.
    EXPECT_EQ(reader.AuthorSignatureValid, 1);
    EXPECT_EQ(reader.ApprovalSignatureValid, 1);
    EXPECT_TRUE(reader.ApprovalSignature.startsWith("SIG-Onaylayan-"));
    EXPECT_EQ(reader.AttrText("prjOimza", ""), "1");
    EXPECT_EQ(TOxProje::SignatureIconIndex(&reader, true), 2);
  }
}

TEST_F(SignTest, SigningTwiceReplacesTheApprovalAndACancelChangesNothing)
{
  TMemoryStream image(Image({"OrnavexSignatureSection", "OrnavexOnaySignatureSection"}));
  QString hex;
  Doc->SignStream("kart", image, hex);
  const QByteArray once = image.Bytes();
  // The input is now the tagged result of the first signing, so SignStream has to accept that form
  // as well as the plain one.
  Doc->SignStream("kart", image, hex);
  EXPECT_EQ(image.Bytes(), once) << "the second approval section replaces the first";

  Signer.Mode = FakeSigner::Cancel;
  // Filled beforehand to show that a cancelled signing empties the output text.
  QString none = "x";
  EXPECT_THROW(Doc->SignStream("kart", image, none), OXException);
  EXPECT_EQ(image.Bytes(), once);
  EXPECT_TRUE(none.isEmpty());

  // Author icons are 0 and 1, approval icons 2 and 3; a null project gets the first of its pair.
  EXPECT_EQ(TOxProje::SignatureIconIndex(nullptr, false), 0);
  EXPECT_EQ(TOxProje::SignatureIconIndex(nullptr, true), 2);
  Doc->ApprovalSignature = "S";
  Doc->ApprovalSignatureValid = 0;
  EXPECT_EQ(TOxProje::SignatureIconIndex(Doc, true), 3);
}

TEST_F(SignTest, RefusalsOfTheStoredFileSigning)
{
  QString hex;
  // Caught by hand because the message matters, not just the exception type.
  try {
    Doc->SignStoredFile("kart", hex);
    ADD_FAILURE() << "no file";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), U("Dosya bulunamadı."));
  }
  TMemoryStream foreign(QByteArray(40, 'x'));
  try {
    Doc->SignStream("kart", foreign, hex);
    ADD_FAILURE() << "foreign";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), U("İmzalamaya çalıştığınız dosya bir OrnaVex Projesi değil!"));
  }
  TMemoryStream broken;
  // A correct mark gets past the foreign file check, so the four bytes behind it fail at
  // decompression.
  broken.WriteDouble(ProjectFileMark);
  broken.WriteBuffer("nope", 4);
  try {
    Doc->SignStream("kart", broken, hex);
    ADD_FAILURE() << "broken";
  } catch (const OXException& e) {
    EXPECT_EQ(e.message(), U("Proje Dosyası İmzalanamadı: DeCompress Hatası"));
  }
  Doc->StoredFile = std::make_unique<TMemoryStream>(Image({"OrnavexSignatureSection", "OrnavexOnaySignatureSection"}));
  Doc->SignStoredFile("kart", hex);
  EXPECT_FALSE(hex.isEmpty());
}
