/*
 * Checks a settings store that maps backslash-separated key paths to groups of an INI file. The
 * file path is state shared by the whole process, so the fixture points it at a fresh file before
 * each test and resets it afterwards. The tests then write, read, list and delete through the
 * static calls, covering spelling, Turkish text, missing values and writes that cannot succeed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestEnv.h"
#include "platform/Settings.h"

namespace {

// The mixed case and the outer backslashes are deliberate: lookups must give the same group
// without them.
const QString kKey = QStringLiteral("\\Software\\Brevanstoke\\Vectrune\\Settings\\");

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The running test's name goes into the file name, so tests do not see each other's values.
    // Removing the file clears what an earlier run left behind, which the check that reads create
    // no file depends on.
    path_ = TestEnv::Root() + "/settings-" +
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini";
    QFile::remove(path_);
    Settings::SetFilePath(path_);
  }
  // An empty path brings back the default file, so later tests do not go on using this one's.
  void TearDown() override { Settings::SetFilePath(QString()); }
  QString path_;
};

}  // namespace

TEST_F(SettingsTest, DefaultFileIsPerUser)
{
  // Undoes the path chosen in SetUp, as the default location is what is being tested.
  Settings::SetFilePath(QString());
  EXPECT_TRUE(Settings::FilePath().startsWith(TestEnv::ConfigHome())) << Settings::FilePath().toStdString();
}

TEST_F(SettingsTest, GroupPathsKeepTheKeyPath)
{
  // Outer backslashes are dropped, inner ones become "/", and the letters are lowered.
  EXPECT_EQ(Settings::GroupPath(kKey), QStringLiteral("software/brevanstoke/vectrune/settings"));
  EXPECT_EQ(Settings::GroupPath(QStringLiteral("SOFTWARE\\Brevanstoke\\Ornavex")),
            Settings::GroupPath(QStringLiteral("\\Software\\Brevanstoke\\OrnaVex\\")));
}

TEST_F(SettingsTest, ValuesRoundTripWithTurkishText)
{
  ASSERT_TRUE(Settings::WriteString(kKey, QStringLiteral("BlockDir"), QStringLiteral("/home/kullanıcı/Şablonlar")));
  ASSERT_TRUE(Settings::WriteInteger(kKey, QStringLiteral("Aralık"), -15));
  EXPECT_EQ(Settings::ReadString(kKey, QStringLiteral("BlockDir")), QStringLiteral("/home/kullanıcı/Şablonlar"));
  EXPECT_EQ(Settings::ReadInteger(kKey, QStringLiteral("Aralık")), -15);
  // Key paths and value names are found without regard to ASCII case.
  EXPECT_EQ(Settings::ReadString(QStringLiteral("software\\BREVANSTOKE\\vectrune\\settings"), QStringLiteral("blockdir")),
            QStringLiteral("/home/kullanıcı/Şablonlar"));
  ASSERT_TRUE(Settings::WriteString(kKey, QStringLiteral("BLOCKDIR"), QStringLiteral("/x")));
  // The search in the list is case-sensitive, so this also shows that the first spelling,
  // "BlockDir", is kept when "BLOCKDIR" overwrites the value.
  EXPECT_EQ(Settings::ValueNames(kKey).count(QStringLiteral("BlockDir")), 1);
  EXPECT_EQ(Settings::ValueNames(kKey).size(), 2) << "the same value is overwritten, not doubled";
  // A value name holding separators stays one value.
  ASSERT_TRUE(Settings::WriteString(kKey, QStringLiteral("a/b\\c%"), QStringLiteral("v")));
  EXPECT_EQ(Settings::ReadString(kKey, QStringLiteral("a/b\\c%")), QStringLiteral("v"));
  EXPECT_TRUE(Settings::ValueNames(kKey).contains(QStringLiteral("a/b\\c%")));
  EXPECT_TRUE(Settings::KeyNames(QStringLiteral("Software\\Brevanstoke")).contains(QStringLiteral("vectrune")));
  ASSERT_TRUE(Settings::DeleteValue(kKey, QStringLiteral("blockdir")));
  EXPECT_FALSE(Settings::ValueExists(kKey, QStringLiteral("BlockDir")));
  // Deleting a parent key takes the keys below it along, so kKey is left without values.
  ASSERT_TRUE(Settings::DeleteKey(QStringLiteral("Software\\Brevanstoke")));
  EXPECT_TRUE(Settings::ValueNames(kKey).isEmpty());
}

TEST_F(SettingsTest, ReadsOfMissingValuesCreateNothing)
{
  EXPECT_FALSE(Settings::ReadString(kKey, QStringLiteral("Missing")).has_value());
  EXPECT_FALSE(Settings::ReadInteger(kKey, QStringLiteral("Missing")).has_value());
  // Has to come before the first write, which creates the file.
  EXPECT_FALSE(QFile::exists(path_));
  ASSERT_TRUE(Settings::WriteString(kKey, QStringLiteral("Text"), QStringLiteral("abc")));
  EXPECT_FALSE(Settings::ReadInteger(kKey, QStringLiteral("Text")).has_value()) << "not an integer";
}

TEST_F(SettingsTest, FailedWritesAreReported)
{
  // The file's folder cannot exist: its parent is a plain file.
  const QString blocker = TestEnv::Root() + "/settings-blocker";
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  Settings::SetFilePath(blocker + "/sub/settings.ini");
  EXPECT_FALSE(Settings::WriteString(kKey, QStringLiteral("A"), QStringLiteral("1")));
  EXPECT_FALSE(Settings::WriteInteger(kKey, QStringLiteral("A"), 1));
}
