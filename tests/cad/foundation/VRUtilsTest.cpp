/*
 * Exercises the general helpers of the drawing library: settings, file names, file headers,
 * desktop registration, number and date conversion, and text encoding. Most tests walk literal
 * cases, and the tables name the current case through SCOPED_TRACE so a failure can be traced to
 * its row. File tests write under the folders TestEnv supplies, and the preview test builds its
 * input from DrawingHead and BmpOf. Some tests touch process-wide state, namely the settings
 * store, the application version and the floating-point rounding mode, so they must leave it fit
 * for the tests that follow.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <cfenv>
#include <set>

#include "TestEnv.h"
#include "cad/foundation/VRUtils.h"
#include "platform/Settings.h"
#include "platform/Stream.h"

TEST(VRUtilsTest, SettingsKeepTheCallersDefault)
{
  // The variable carries the default in: a failed read returns false and must leave this text
  // untouched.
  QString v = QStringLiteral("varsayılan");
  EXPECT_FALSE(ReadSettingString(QStringLiteral("BlockDir"), v));
  EXPECT_EQ(v, QStringLiteral("varsayılan"));
  ASSERT_TRUE(WriteSettingString(QStringLiteral("BlockDir"), QStringLiteral("/bloklar")));
  EXPECT_TRUE(ReadSettingString(QStringLiteral("BlockDir"), v));
  EXPECT_EQ(v, QStringLiteral("/bloklar"));
  EXPECT_EQ(Settings::ReadString(VR_SETTINGS_KEY, QStringLiteral("BlockDir")), QStringLiteral("/bloklar"))
      << "an empty key means the library's settings key";
  // Written and read back with different letter case in both key and name, and with a leading
  // backslash only on the write, so the lookup has to treat both spellings as one. The integer
  // comes back as text.
  ASSERT_TRUE(WriteSettingInteger(QStringLiteral("Aralik"), 10, QStringLiteral("\\SOFTWARE\\Brevanstoke\\Ornavex")));
  EXPECT_TRUE(ReadSettingString(QStringLiteral("aralik"), v, QStringLiteral("Software\\Brevanstoke\\OrnaVex")));
  EXPECT_EQ(v, QStringLiteral("10"));
  // Removes the whole branch so that values written here do not reach later tests.
  Settings::DeleteKey(QStringLiteral("Software"));
}

TEST(VRUtilsTest, FileNames)
{
  // An extension that matches apart from case is kept as typed, a different one is extended rather
  // than replaced, and a dot in a folder name does not count as an extension.
  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  } cases[] = {
      {"A.VRD", ".vrd", "A.VRD"},
      {"A.txt", ".vrd", "A.txt.vrd"},
      {"dir.x/A", ".vrd", "dir.x/A.vrd"},
      {"plan", ".vrb", "plan.vrb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnsureFileExt(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)), QString::fromUtf8(c.result));
  }
  EXPECT_EQ(AddFileNameSuffix(QStringLiteral("plan.vrd"), QStringLiteral("_1")), QStringLiteral("plan_1.vrd"));
  // Without an extension the suffix goes at the very end; the dot in the folder must not attract
  // it.
  EXPECT_EQ(AddFileNameSuffix(QStringLiteral("/a.b/plan"), QStringLiteral("_1")), QStringLiteral("/a.b/plan_1"));
}

TEST(VRUtilsTest, BitmapFileDpi)
{
  // A BMP header stores the horizontal resolution in pixels per metre from byte 38 on, so the
  // expected dpi is that number divided by 39.370079 and rounded.
  struct Case {
    const char* name;
    int perMetre;
    int size;
    int dpi;
  } cases[] = {
      {"72 dpi", 2835, 54, 72},  // 2835 / 39.370079 = 72.008
      {"96 dpi", 3780, 54, 96},  // 3780 / 39.370079 = 96.012
      {"header too short", 3780, 39, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes(c.size, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Little-endian: 3780 is 0x0EC4, so byte 38 gets C4 and byte 39 gets 0E. The 39-byte case ends
    // at index 38 and has no room for the second byte.
    if (c.size >= 40) {
      bytes[38] = static_cast<char>(c.perMetre & 0xFF);
      bytes[39] = static_cast<char>(c.perMetre >> 8);
    }
    const QString path = TestEnv::Root() + "/dpi.bmp";
    TMemoryStream(bytes).SaveToFile(path);
    EXPECT_EQ(BitmapFileDpi(path), c.dpi);
  }
  // A file that cannot be opened throws, unlike a short header, which answers 0.
  EXPECT_THROW(BitmapFileDpi(TestEnv::Root() + "/missing.bmp"), EStreamError);
}

namespace {

// Builds the start of a drawing file up to the first section's name, so that whatever the caller
// appends lands where the preview bitmap belongs.
QByteArray DrawingHead(const char* firstSection)
{
  TMemoryStream s;
  const uint8_t signature[8] = {0x7B, 0x7D, 0xD4, 0xEA, 0x4C, 0x41, 0xA9, 0xD6};
  s.WriteBuffer(signature, 8);
  s.WriteInt16(350);
  s.WriteByte(2);
  s.WriteInt32(0);  // section length, skipped
  // The extra byte writes the name's terminating zero; the bitmap has to start right after it.
  s.WriteBuffer(firstSection, static_cast<int64_t>(strlen(firstSection)) + 1);
  return s.Bytes();
}

QByteArray BmpOf(int w, int h)
{
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "BMP");
  return bytes;
}

}  // namespace

TEST(VRUtilsTest, ReadDrawingPreview)
{
  const QString path = TestEnv::Root() + "/preview.vrd";
  const QByteArray bmp = BmpOf(5, 3);
  // Bytes follow the bitmap as they would in a full drawing, so the reader must cope with data
  // that does not end with the picture.
  TMemoryStream(DrawingHead("Preview") + bmp + QByteArray("rest of the drawing")).SaveToFile(path);
  const QImage img = ReadDrawingPreview(path);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(5, 3));

  // Each row breaks one condition and must give a null image, not an exception. The wrong
  // signature differs only in its last byte, and mid(8) drops the good one. Cutting at 12 bytes
  // stops inside the section length, which occupies bytes 11 to 14.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"first section not Preview", DrawingHead("Document") + bmp},
      {"wrong signature", QByteArray("\x7B\x7D\xD4\xEA\x4C\x41\xA9\xD7", 8) + DrawingHead("Preview").mid(8) + bmp},
      {"bitmap cut short", DrawingHead("Preview") + bmp.left(bmp.size() - 4)},
      {"no bitmap", DrawingHead("Preview") + QByteArray(20, 'x')},
      {"file too short", DrawingHead("Preview").left(12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream(c.bytes).SaveToFile(path);
    EXPECT_TRUE(ReadDrawingPreview(path).isNull());
  }
  EXPECT_THROW(ReadDrawingPreview(TestEnv::Root() + "/missing.vrd"), EStreamError);
}

TEST(VRUtilsTest, RegisterFileTypeWritesAQuotedDesktopEntry)
{
  // An extension is refused when it is blank after trimming or contains a slash or semicolon. It
  // becomes part of file names and of the MimeType list, where a semicolon separates entries.
  EXPECT_FALSE(RegisterFileType(QStringLiteral("/usr/bin/ornavex"), QStringLiteral("  "), QString(), QString()));
  EXPECT_FALSE(RegisterFileType(QStringLiteral("/usr/bin/ornavex"), QStringLiteral(".a/b"), QString(), QString()));
  EXPECT_FALSE(RegisterFileType(QStringLiteral("/usr/bin/ornavex"), QStringLiteral("x;y"), QString(), QString()));

  // The path combines a space, a dollar sign, a quote and a percent sign, the characters that need
  // care in an Exec line.
  const QString exe = QStringLiteral("/opt/Orna Vex/$bin\"x%");
  // The blanks around the extension are trimmed, and the icon index after the comma does not reach
  // the Icon line.
  ASSERT_TRUE(RegisterFileType(exe, QStringLiteral(" opd "), QStringLiteral("Ornavex Projesi"),
                               QStringLiteral("/opt/ornavex.png,0")));
  QFile f(TestEnv::DataHome() + "/applications/ornavex-opdfile.desktop");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString entry = QString::fromUtf8(f.readAll());
  // Inside the quotes $ and " are escaped with a backslash and % doubled;
  // the desktop string escape then doubles each backslash.
  EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/Orna Vex/\\\\$bin\\\\\"x%%\" %f\n"))) << entry.toStdString();
  EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-opdfile;")));
  EXPECT_TRUE(entry.contains(QStringLiteral("Icon=/opt/ornavex.png\n")));
  EXPECT_TRUE(QFile::exists(TestEnv::DataHome() + "/mime/packages/ornavex-opdfile.xml"));
}

TEST(VRUtilsTest, VersionFromTheApplication)
{
  const QString saved = QCoreApplication::applicationVersion();
  // Starting from 9 shows that all four outputs are written, even when the version is empty and
  // the answer is zeros.
  uint16_t a = 9, b = 9, c = 9, d = 9;
  QCoreApplication::setApplicationVersion(QStringLiteral("3.5.2.17"));
  GetExeVersion(QString(), a, b, c, d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{3, 5, 2, 17}));
  QCoreApplication::setApplicationVersion(QString());
  GetExeVersion(QString(), a, b, c, d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{0, 0, 0, 0}));
  QCoreApplication::setApplicationVersion(saved);
}

TEST(VRUtilsTest, NewObjectIdsAreUniqueWithinTheRun)
{
  std::set<int32_t> ids;
  for (int i = 0; i < 20000; ++i)
    ids.insert(NewObjectId());
  // The set drops duplicates, so a single repeated id would make it smaller than 20000. Its first
  // element is the smallest, so the next check covers every id.
  EXPECT_EQ(ids.size(), 20000u);
  EXPECT_GE(*ids.begin(), 0);
}

TEST(VRUtilsTest, ShiftAndKeyState)
{
  // Bits 1 and 2 trade places, so 4 becomes 2 and 2 becomes 4, while 6 has both and stays 6. The
  // other low bits pass through. Bit 7 is dropped, which is why the way back is compared with the
  // shift masked by 0x7F.
  struct Case {
    uint8_t shift, key;
  } cases[] = {{4, 2}, {2, 4}, {9, 9}, {6, 6}, {0x80, 0}, {0x7F, 0x7F}, {0x41, 0x41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    EXPECT_EQ(ShiftToKeyState(c.shift), c.key);
    EXPECT_EQ(KeyStateToShift(c.key), c.shift & 0x7F);
  }
}

TEST(VRUtilsTest, Numbers)
{
  EXPECT_EQ(TextToFloatDef(QStringLiteral("2,5"), 0), 2.5);
  EXPECT_EQ(TextToFloatDef(QStringLiteral("2.5"), 0), 2.5);
  EXPECT_EQ(TextToFloatDef(QStringLiteral("iki"), -1), -1);
  EXPECT_EQ(BoolToByte(true), 1);
  EXPECT_EQ(BoolToByte(false), 0);
  EXPECT_TRUE(ByteToBool(1));
  // Only the exact value 1 reads as true here; 2 is false, unlike a C++ conversion from integer to
  // bool.
  EXPECT_FALSE(ByteToBool(2));
  EXPECT_FALSE(ByteToBool(0));

  // 2.125 is exact in binary, so times 100 it is a true tie at 212.5, which goes away from zero to
  // 213.
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 2.125), 2.13);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, -2.125), -2.13);
  EXPECT_DOUBLE_EQ(RoundToDecimals(0, 2.5), 3);
  // 3e9 * 100 = 3e11 does not fit 32 bits; the value must not wrap.
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 3e9 + 0.125), 3e9 + 0.13);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 1e300), 1e300);

  // Starts from a mode that would pull 2.5 down to 2, to prove the function does not depend on the
  // caller's mode. It leaves the mode at nearest instead of restoring the old one, and later tests
  // run with that.
  std::fesetround(FE_DOWNWARD);
  EXPECT_EQ(RoundInUpMode(2.5), 3);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(RoundInUpMode(-2.5), -3);
  EXPECT_EQ(RoundInUpMode(1.2), 1);
}

TEST(VRUtilsTest, MatrixMultiplyAccumulates)
{
  // B = identity scaled by 2, A = rows 1..16: C += B * A = 2 * A.
  TDoubleArray a(16), b(16, 0.0), c(16, 1.0);
  for (int i = 0; i < 16; ++i)
    a[static_cast<size_t>(i)] = i + 1;
  // Index i * 5 walks the diagonal of a 4 x 4 matrix stored row by row.
  for (int i = 0; i < 4; ++i)
    b[static_cast<size_t>(i * 5)] = 2;
  MatrixMultiply(4, a, b, c);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(c[static_cast<size_t>(i)], 1 + 2 * (i + 1));
  // Only the first N rows and columns take part; C may be A itself.
  TDoubleArray m = a;
  MatrixMultiply(2, m, b, m);
  EXPECT_EQ(m[0], 1 + 2);
  // Index 5 is row 1, column 1 of a matrix four wide, so rows stay four apart even when N is 2.
  EXPECT_EQ(m[5], 6 + 12);
  EXPECT_EQ(m[2], 3) << "column 2 is outside N = 2";
  TDoubleArray shortArr(3);
  MatrixMultiply(4, shortArr, b, c);  // too short: nothing happens
  // Still 1 + 2 * 1 from the first multiplication.
  EXPECT_EQ(c[0], 3);
}

TEST(VRUtilsTest, Texts)
{
  // Blanks in front and letter case are ignored, and the first word alone is enough for a match.
  EXPECT_TRUE(SameTextOrFirstWord(QStringLiteral(" kombi 24"), QStringLiteral("KOMBI")));
  EXPECT_FALSE(SameTextOrFirstWord(QStringLiteral("Ali"), QStringLiteral("Veli")));
  EXPECT_TRUE(SameTextOrFirstWord(QStringLiteral("a b"), QStringLiteral("A B")));
  EXPECT_FALSE(SameTextOrFirstWord(QString(), QStringLiteral("x")));
  EXPECT_EQ(ByteToHex(0x0A), QStringLiteral("0A"));
  EXPECT_EQ(ByteToHex(0xFF), QStringLiteral("FF"));
  EXPECT_EQ(IntToZeroPadStr(7, 3), QStringLiteral("007"));
  // The width is a minimum: longer numbers are not cut.
  EXPECT_EQ(IntToZeroPadStr(1234, 3), QStringLiteral("1234"));
  EXPECT_EQ(ZeroPadStr(QStringLiteral("ab"), 4), QStringLiteral("00ab"));
}

TEST(VRUtilsTest, Dates)
{
  // 1 January 2024 is 24 years of 365 days and 6 leap days after 1 January
  // 2000: 36526 + 8766 = 45292; the 31st is 30 days later.
  EXPECT_EQ(IntYMDToDate(20240131), 45322);
  EXPECT_EQ(DateToIntYMD(45322), 20240131);
  EXPECT_EQ(DateToIntYMD(36526), 20000101);
  bool valid = true;
  // The fallback equals the day number of a real date, 1 January 2000, so only the flag tells the
  // two apart.
  EXPECT_EQ(IntYMDToDate(20230230, &valid), 36526);
  EXPECT_FALSE(valid) << "the caller learns that 30 February is no date";
  EXPECT_EQ(IntYMDToDate(20000101, &valid), 36526);
  EXPECT_TRUE(valid);
  // Zero, a negative number, month 13, day 0 and a nine-digit number.
  for (int32_t bad : {0, -20240101, 20241301, 20240100, 99999999 + 1}) {
    SCOPED_TRACE(bad);
    IntYMDToDate(bad, &valid);
    EXPECT_FALSE(valid);
  }
}

TEST(VRUtilsTest, LanguagesAndCodePages)
{
  EXPECT_EQ(GetLanguageCodePage(0x041F), 1254);
  EXPECT_EQ(GetLanguageCharset(0x041F), 162);
  EXPECT_EQ(GetLanguageCodePage(0x0419), 1251);
  // The low ten bits of a language id hold the primary language: 0x0C09 gives 0x009, English.
  EXPECT_EQ(GetLanguageCodePage(0x0C09), 1252) << "another English resolves by its primary language";
  // An id without a name still gets a code page, 1254.
  EXPECT_EQ(GetLanguageCodePage(0x007F), 1254);
  EXPECT_TRUE(GetLanguageName(0x041F).startsWith(QStringLiteral("Turkish")));
  EXPECT_TRUE(GetLanguageName(0x007F).isEmpty());
  EXPECT_EQ(AnsiToWideCP(QByteArray("\xFD\xDD"), 1254), QStringLiteral("ıİ"));
  EXPECT_EQ(WideToAnsiCP(QStringLiteral("ıİ"), 1254), QByteArray("\xFD\xDD"));
  // The same byte stands for another letter in 1254, so the code page passed in must decide the
  // result.
  EXPECT_EQ(WideToAnsiCP(QStringLiteral("Ж"), 1251), QByteArray("\xC6"));
  EXPECT_EQ(AnsiToWideCP(QByteArray("\xC6"), 1251), QStringLiteral("Ж"));
  EXPECT_TRUE(AnsiToWideCP(QByteArray(), 1252).isEmpty());
}
