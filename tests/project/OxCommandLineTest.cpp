/*
 * Checks two pieces of process-wide state: the settings that command line switches change, and the
 * list of recent projects with its copy in the settings store. The command line tests hand an
 * argument list to ParseCommandLine, then compare the project name it returns, the fields of
 * OxSettings::Global() and the collected refusals. The recent list tests fill the list or the
 * store, run the add, load or save function, and look at the other side. RecentProjects() gives
 * access to the one shared list, so tests also assign to it directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestEnv.h"
#include "platform/Settings.h"
#include "project/OxCommandLine.h"
#include "project/OxConstants.h"
#include "project/OxRecentList.h"

namespace {

class OxCommandLine : public ::testing::Test {
protected:
  // The settings outlive a test, so they are reset on both sides; a switch parsed here would
  // otherwise still hold in whatever test runs next.
  void SetUp() override { OxSettings::ResetToDefaults(); }
  void TearDown() override { OxSettings::ResetToDefaults(); }
};

}  // namespace

TEST_F(OxCommandLine, ProjectFileAndSwitches)
{
  // This must be a copy: the loop below keeps changing the global object, and the expected values
  // may not move with it.
  const OxSettings defaults = OxSettings::Global();
  // The first element is the program name and never the project. A switch takes the next argument
  // as its value whatever it looks like, so in the last row -APIN stores "-MURL" and b.opt is left
  // as the project. Of several free arguments the first wins: x.opt, not y.opt. An unknown dash
  // argument takes no value, so a.opt after -x is the project. A switch at the very end stores an
  // empty value, which is why that row expects an empty panel address.
  struct Case {
    const char* name;
    QStringList args;
    QString project;
    QString panel, support, onay, update, page;
  } cases[] = {
      {"switch value is no project", {"ox", "x.opt", "-MURL", "https://a/", "y.opt"}, "x.opt",
       "https://a/", defaults.SupportUrl, defaults.OnayUrl, defaults.UpdateUrl, "padmin.asp"},
      {"any letter case", {"ox", "-murl", "https://addr/"}, "", "https://addr/",
       defaults.SupportUrl, defaults.OnayUrl, defaults.UpdateUrl, "padmin.asp"},
      {"all switches, trimmed",
       {"ox", "-FURL", " https://f/ ", "-OURL", "https://o/", "  p.opt ", "-UURL",
        "http://127.0.0.1:8080", "-apin", "onay.asp"},
       "p.opt", defaults.WebPanelUrl, "https://f/", "https://o/", "http://127.0.0.1:8080", "onay.asp"},
      {"other dash arguments count alone", {"ox", "-x", "a.opt", "-MURL"}, "a.opt", "",
       defaults.SupportUrl, defaults.OnayUrl, defaults.UpdateUrl, "padmin.asp"},
      {"no arguments", {"ox"}, "", defaults.WebPanelUrl, defaults.SupportUrl, defaults.OnayUrl,
       defaults.UpdateUrl, "padmin.asp"},
      {"switch takes a dash value", {"ox", "-APIN", "-MURL", "b.opt"}, "b.opt",
       defaults.WebPanelUrl, defaults.SupportUrl, defaults.OnayUrl, defaults.UpdateUrl, "-MURL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the panel address set by the first row would still be there in rows that
    // expect the default.
    OxSettings::ResetToDefaults();
    QStringList rejected;
    EXPECT_EQ(ParseCommandLine(c.args, &rejected), c.project);
    const OxSettings& s = OxSettings::Global();
    EXPECT_EQ(s.WebPanelUrl, c.panel);
    EXPECT_EQ(s.SupportUrl, c.support);
    EXPECT_EQ(s.OnayUrl, c.onay);
    EXPECT_EQ(s.UpdateUrl, c.update);
    EXPECT_EQ(s.OnayPageName, c.page);
    // No switch in the table concerns this address, so it has to stay at its default in each row.
    EXPECT_EQ(s.WebBridgeUrl, defaults.WebBridgeUrl);
    EXPECT_TRUE(rejected.isEmpty()) << rejected.join('\n').toStdString();
  }
}

// A refused value leaves its setting at the default but is still consumed, so "../x.asp" does not
// become the project. Parsing then goes on, and -FURL and z.opt after the refusals take effect.
TEST_F(OxCommandLine, RefusesAddressesThatAreNotHttps)
{
  const OxSettings defaults = OxSettings::Global();
  QStringList rejected;
  const QString project = ParseCommandLine(
      {"ox", "-MURL", "http://evil.example/", "-OURL", "ftp://h/", "-UURL", "javascript:x",
       "-APIN", "../x.asp", "-FURL", "https://ok/", "z.opt"},
      &rejected);
  EXPECT_EQ(project, "z.opt");
  const OxSettings& s = OxSettings::Global();
  EXPECT_EQ(s.WebPanelUrl, defaults.WebPanelUrl);
  EXPECT_EQ(s.OnayUrl, defaults.OnayUrl);
  EXPECT_EQ(s.UpdateUrl, defaults.UpdateUrl);
  EXPECT_EQ(s.OnayPageName, defaults.OnayPageName);
  EXPECT_EQ(s.SupportUrl, "https://ok/");
  // Refusals are listed in argument order: -MURL, -OURL, -UURL, -APIN. The size is asserted
  // because the indexes below would be out of range in a shorter list.
  ASSERT_EQ(rejected.size(), 4);
  EXPECT_TRUE(rejected[0].startsWith("-MURL"));
  EXPECT_TRUE(rejected[3].startsWith("-APIN"));
  // Without a list the refusals are silent.
  EXPECT_EQ(ParseCommandLine({"ox", "-MURL", "http://evil.example/"}), "");
}

namespace {

class OxRecentList : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir_ = TestEnv::Root() + "/recent";
    // The folder is emptied before the store is pointed at it, so neither settings.ini nor project
    // files of an earlier test can be read.
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
    Settings::SetFilePath(dir_ + "/settings.ini");
    RecentProjects().clear();
  }
  void TearDown() override
  {
    Settings::SetFilePath(QString());
    RecentProjects().clear();
  }
  // Opening for writing is enough to create the empty file, and the destructor closes it. Loading
  // drops names whose file is gone, so tests that load need real files.
  QString MakeFile(const QString& name)
  {
    const QString path = dir_ + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
  }
  QString dir_;
};

}  // namespace

TEST_F(OxRecentList, AddMovesOrInsertsAndKeepsSix)
{
  for (int i = 1; i <= 6; ++i)
    AddRecentProject(QString("p%1.opt").arg(i));
  EXPECT_EQ(RecentProjects(), (QStringList{"p6.opt", "p5.opt", "p4.opt", "p3.opt", "p2.opt", "p1.opt"}));
  // The list is full, so the new head pushes out the oldest entry, p1.opt. It now reads p7, p6,
  // p5, p4, p3, p2.
  AddRecentProject("p7.opt");
  EXPECT_EQ(RecentProjects().size(), 6);
  EXPECT_EQ(RecentProjects().front(), "p7.opt");
  EXPECT_FALSE(RecentProjects().contains("p1.opt"));
  AddRecentProject("p5.opt");  // third: moves to the head
  EXPECT_EQ(RecentProjects(), (QStringList{"p5.opt", "p7.opt", "p6.opt", "p4.opt", "p3.opt", "p2.opt"}));
  AddRecentProject("P5.opt");  // names are compared exactly
  EXPECT_EQ(RecentProjects().front(), "P5.opt");
  EXPECT_EQ(RecentProjects().size(), 6);
}

TEST_F(OxRecentList, LoadSkipsMissingFilesAndDuplicates)
{
  const QString a = MakeFile("a.opt"), b = MakeFile("b.opt"), c = MakeFile("c.opt");
  // The value names are positions 0 to 5. Position 2 repeats b, 3 names a file that was never made
  // and 4 is not written at all, yet c at 5 is still found: a gap does not end the reading.
  Settings::WriteString(RecentProjectsKey, "0", b);
  Settings::WriteString(RecentProjectsKey, "1", a);
  Settings::WriteString(RecentProjectsKey, "2", b);
  Settings::WriteString(RecentProjectsKey, "3", dir_ + "/deleted.opt");
  Settings::WriteString(RecentProjectsKey, "5", c);
  Settings::WriteString(RecentProjectsKey, "6", a);  // beyond the six values
  Settings::WriteString(RecentProjectsKey, "file", c);
  // Loading replaces the list and does not append to it, so this entry has to vanish.
  RecentProjects() << "stale";
  LoadRecentProjects();
  EXPECT_EQ(RecentProjects(), (QStringList{b, a, c}));
}

TEST_F(OxRecentList, SaveWritesTheListAndDeletesWhatIsBeyondIt)
{
  // All six positions are filled first, so saving two entries has to delete positions 2 to 5. The
  // value "file" lies under the same key and must survive, so the key cannot simply be wiped.
  for (int n = 0; n < 6; ++n)
    Settings::WriteString(RecentProjectsKey, QString::number(n), QString("old%1").arg(n));
  Settings::WriteString(RecentProjectsKey, "file", "last.opt");
  RecentProjects() = QStringList{"x.opt", "y.opt"};
  SaveRecentProjects();
  EXPECT_EQ(Settings::ReadString(RecentProjectsKey, "0"), std::optional<QString>("x.opt"));
  EXPECT_EQ(Settings::ReadString(RecentProjectsKey, "1"), std::optional<QString>("y.opt"));
  for (int n = 2; n < 6; ++n)
    EXPECT_FALSE(Settings::ValueExists(RecentProjectsKey, QString::number(n))) << n;
  EXPECT_EQ(Settings::ReadString(RecentProjectsKey, "file"), std::optional<QString>("last.opt"));

  // A round trip through the store keeps the order.
  const QString a = MakeFile("a.opt"), b = MakeFile("b.opt");
  RecentProjects() = QStringList{b, a};
  SaveRecentProjects();
  // Clearing in between makes sure that the order b, a can only come from the store.
  RecentProjects().clear();
  LoadRecentProjects();
  EXPECT_EQ(RecentProjects(), (QStringList{b, a}));
}

TEST_F(OxRecentList, InstallationSettingsReplaceTheDefaults)
{
  // The fixture looks after the recent list only, so this test resets the settings itself at both
  // ends.
  OxSettings::ResetToDefaults();
  const QString key = "\\Software\\Brevanstoke\\OrnaVex\\Ayarlar\\Servis\\";
  Settings::WriteString(key, "WebApiAccessCode", "123456-A1234567BC-DEF-GH");
  Settings::WriteString(key, "UpdateUrl", "https://upd.example");
  Settings::WriteInteger(key, "InstallationNumber", 99);
  OxSettings& s = OxSettings::Global();
  // No bridge address is written under the key, so loading must keep the one already in place.
  const QString bridge = s.WebBridgeUrl;
  s.LoadInstallationSettings();
  EXPECT_EQ(s.WebApiAccessCode, "123456-A1234567BC-DEF-GH");
  EXPECT_EQ(s.UpdateUrl, "https://upd.example");
  EXPECT_EQ(s.InstallationNumber, 99);
  EXPECT_EQ(s.WebBridgeUrl, bridge);
  OxSettings::ResetToDefaults();
}
