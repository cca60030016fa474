/*
 * Checks the general helpers: the file version rule, tolerant reading of numbers from text,
 * Base64, the PIN prompt, folder paths, the moving of data files, the region made from a bitmap
 * and the refusal of plain http. There is no fixture, so a test that depends on outside state
 * arranges it itself. The version test resets the global settings at both ends, the prompt test
 * puts a scripted user interface in place, and the file tests work in folders supplied by TestEnv.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestEnv.h"
#include "platform/Stream.h"
#include "platform/Ui.h"
#include "project/OxConstants.h"
#include "project/OxUtils.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// ASSERT_TRUE can only be used in a function returning void. If opening fails it leaves this
// helper only, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

}  // namespace

TEST(OxUtils, FileVersionCheck)
{
  OxSettings::ResetToDefaults();
  // With version 210, files up to and including 210 are accepted and 211 is the first one refused.
  // The message is filled on refusal only.
  OxSettings::Global().ProgramVersion = 210;
  QString message;
  EXPECT_TRUE(CheckFileVersion(210, message));
  EXPECT_TRUE(CheckFileVersion(150, message));
  EXPECT_TRUE(message.isEmpty());
  EXPECT_FALSE(CheckFileVersion(211, message));
  EXPECT_EQ(message, U("Bu dosya üst bir versiyona ait. Lütfen programı güncelleyiniz."));
  OxSettings::ResetToDefaults();
}

TEST(OxUtils, PlusField)
{
  // The index counts the parts between plus signs from 0, so "5+ 7+" holds 5, 7 and an empty third
  // part. An empty part, one that is no number, and an index that is negative or past the end all
  // read 0. Blanks and a carriage return before the digits do not matter.
  struct Case { const char* text; int32_t index; int32_t value; } cases[] = {
      {"5+ 7+", 0, 5}, {"5+ 7+", 1, 7}, {"5+ 7+", 2, 0}, {"5+ 7+", 3, 0},
      {"a+3", 0, 0},   {"a+3", 1, 3},   {"1+2", -1, 0},  {"", 0, 0},
      {" -4 +\r9", 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.index));
    EXPECT_EQ(PlusField(c.text, c.index), c.value);
  }
}

TEST(OxUtils, NumberPrefixText)
{
  // Leading blanks go and the dot becomes a comma. The result is text and need not be a complete
  // number: "-" alone comes back, and in "1.2.3" only the first dot is changed. A sign is taken at
  // the start or after the exponent letter, so "3+4" stops at 3.
  struct Case { const char* text; const char* prefix; } cases[] = {
      {"12.5 m²", "12,5"}, {"-3,2", "-3,2"}, {"1.5E+3 kW", "1,5E+3"}, {"abc", ""},
      {"+7", "+7"},        {".5", ",5"},     {"1.2.3", "1,2.3"},      {"  42 adet", "42"},
      {"", ""},            {"-", "-"},       {"2e-3x", "2e-3"},       {"3+4", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberPrefixText(U(c.text)), U(c.prefix));
  }
}

TEST(OxUtils, Base64BothWays)
{
  // The last row gives its length explicitly, because a zero byte would otherwise end the text
  // early.
  struct Case { QByteArray bytes; const char* text; } cases[] = {
      {"abc", "YWJj"}, {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {QByteArray("\xff\xfe\x00", 3), "//4A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Base64Encode(c.bytes), QString::fromLatin1(c.text));
    bool ok = false;
    EXPECT_EQ(Base64Decode(QString::fromLatin1(c.text), &ok), c.bytes);
    EXPECT_TRUE(ok);
  }
  // Sending all 256 byte values there and back covers zero bytes and those above 127.
  QByteArray all;
  for (int i = 0; i < 256; ++i)
    all += static_cast<char>(i);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  // Line breaks inside the text are skipped, so wrapped Base64 decodes too.
  EXPECT_EQ(Base64Decode("YW\r\nJj"), "abc");

  for (const char* bad : {"YWJ", "YW!j", "YQ==YQ==", "Y===", "=AAA", "YQ=a", "çabc"}) {
    SCOPED_TRACE(bad);
    // It starts as true, so the check below passes only if the decoder itself sets it to false.
    // Bad length, foreign characters, and padding that is misplaced or followed by more data all
    // give an empty result, not a partial one.
    bool ok = true;
    EXPECT_TRUE(Base64Decode(U(bad), &ok).isEmpty());
    EXPECT_FALSE(ok);
  }
}

TEST(OxUtils, AskPinIsAMaskedPrompt)
{
  TScriptedUi ui;
  TScopedUi scope(ui);
  // One answer is queued for two prompts; the second finds none and counts as closed.
  ui.QueueInput(true, "4321");
  QString pin;
  EXPECT_TRUE(AskPin("Akıllı Kart", "PIN:", pin));
  EXPECT_EQ(pin, "4321");
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_TRUE(ui.Calls()[0].Masked);
  EXPECT_FALSE(AskPin("Akıllı Kart", "PIN:", pin));  // closed: unchanged
  EXPECT_EQ(pin, "4321");
}

TEST(OxUtils, Folders)
{
  const QString docs = TestEnv::DocumentsDir() + "/";
  EXPECT_EQ(MyDocumentsFolder(), docs);
  // The folder is removed first to show that BackupFolder(false) only builds the path, while true
  // also creates both levels.
  QDir(docs + "Projelerim").removeRecursively();
  EXPECT_EQ(BackupFolder(false), docs + "Projelerim/Yedek/");
  EXPECT_FALSE(QDir(docs + "Projelerim").exists());
  EXPECT_EQ(BackupFolder(true), docs + "Projelerim/Yedek/");
  EXPECT_TRUE(QDir(docs + "Projelerim/Yedek").exists());
  EXPECT_EQ(AppDataFolder(true), TestEnv::DataHome() + "/Ornavex/");
  EXPECT_TRUE(QDir(TestEnv::DataHome() + "/Ornavex").exists());
  // Folder functions return a closing slash, so a file name can be appended directly.
  EXPECT_TRUE(ProgramFolder().endsWith('/'));
  EXPECT_TRUE(DataFolder().endsWith("/"));
}

TEST(OxUtils, MovesOnlyKnownDataFilesAndRunsNothing)
{
  const QString dir = TestEnv::Root() + "/program";
  QDir(dir).removeRecursively();
  QDir().mkpath(dir + "/GEREKLI");
  const QStringList known = {"kapak34.vrb", "OXDuzelt.vrb", "oxDetayMR.vrb", "kombilist.dat",
                             "Regulist.dat"};
  // These have to stay where they are. The name has to fit as a whole: kapak34.vrb moves, but
  // kapak.vrb without a number does not.
  const QStringList unknown = {"secenek.dat", "ayarlar.dat", "setup.bat", "lib.dll", "other.vrb",
                               "kapak.vrb", "fanlist.dat.bak"};
  for (const QString& n : known + unknown)
    WriteFile(dir + "/" + n, n.toLatin1());
  WriteFile(dir + "/GEREKLI/kombilist.dat", "old");

  QStringList moved = MoveRequiredFiles(dir);
  // The order of the returned paths is not promised, so both lists are sorted before they are
  // compared.
  moved.sort();
  QStringList expected;
  for (const QString& n : known)
    expected << dir + "/GEREKLI/" + n;
  expected.sort();
  EXPECT_EQ(moved, expected);
  for (const QString& n : known) {
    SCOPED_TRACE(n.toStdString());
    EXPECT_FALSE(QFile::exists(dir + "/" + n));
    QFile f(dir + "/GEREKLI/" + n);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), n.toLatin1());  // overwritten with the new file
  }
  for (const QString& n : unknown) {
    SCOPED_TRACE(n.toStdString());
    EXPECT_TRUE(QFile::exists(dir + "/" + n));
    EXPECT_FALSE(QFile::exists(dir + "/GEREKLI/" + n));
  }
  // No partly written file may be left behind in the target folder.
  EXPECT_TRUE(QDir(dir + "/GEREKLI").entryList({"*.part"}).isEmpty());

  // Without a data folder nothing moves.
  const QString bare = TestEnv::Root() + "/bare";
  QDir().mkpath(bare);
  WriteFile(bare + "/kapak06.vrb", "x");
  EXPECT_TRUE(MoveRequiredFiles(bare).isEmpty());
  EXPECT_TRUE(QFile::exists(bare + "/kapak06.vrb"));
}

TEST(OxUtils, BitmapToRegion)
{
  QImage img(5, 3, QImage::Format_RGB32);
  img.fill(qRgb(240, 240, 240));
  img.setPixel(1, 0, qRgb(0, 0, 0));
  img.setPixel(2, 0, qRgb(0, 0, 0));
  img.setPixel(4, 2, qRgb(199, 250, 250));  // one channel below the range
  img.setPixel(0, 1, qRgb(255, 255, 201));  // inside the range: transparent
  // A pixel is transparent if each channel lies between the colour and the colour plus the
  // tolerance, here from 200 to 260. The upper limit may not wrap round at 255, or the pixel with
  // 255, 255, 201 would count as solid. One channel outside is enough to make a pixel solid, as
  // 199 does.
  const auto region = BitmapToRegion(img, qRgb(200, 200, 200), qRgb(60, 60, 60));
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->Area(), 3);
  EXPECT_TRUE(region->Contains(1, 0));
  EXPECT_TRUE(region->Contains(2, 0));
  EXPECT_TRUE(region->Contains(4, 2));
  EXPECT_FALSE(region->Contains(0, 1));
  // A null image gives no region at all, not an empty one.
  EXPECT_FALSE(BitmapToRegion(QImage(), 0, 0).has_value());
}

TEST(OxUtils, FetchRefusesPlainHttpToOtherHosts)
{
  TMemoryStream stream;
  EXPECT_FALSE(FetchUrl("http://www.example.com/", stream));
  // The refusal has to come before anything is written to the stream.
  EXPECT_EQ(stream.Size(), 0);
}
