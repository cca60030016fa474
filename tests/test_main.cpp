// Shared main of every test program: headless Qt, a pinned number format and
// a private temporary folder for settings, data and documents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

#include "platform/FormatSettings.h"

namespace {

// Runs once, before the first test; the listener below repeats the reset before each test, so a
// test that changes the global separator cannot affect the next.
class PinnedEnvironment : public ::testing::Environment {
public:
  void SetUp() override { FormatSettings::ResetToDefaults(); }
};

class PinFormatPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { FormatSettings::ResetToDefaults(); }
};

}  // namespace

int main(int argc, char** argv)
{
  // Lives until main returns, after the tests have run, and its destructor then deletes the
  // folder.
  QTemporaryDir root(QDir::tempPath() + "/ornavex-test-XXXXXX");
  const QByteArray r = root.path().toLocal8Bit();
  for (const char* sub : {"/config", "/data", "/home/Documents", "/cache", "/runtime"})
    QDir().mkpath(root.path() + sub);
  // The XDG rules require the runtime folder to be accessible to its owner alone, and Qt checks
  // this.
  QFile::setPermissions(root.path() + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The variables must be set before QApplication is constructed, because Qt chooses its platform
  // plugin there. The final 1 overwrites values inherited from the user's session.
  setenv("ORNAVEX_TEST_ROOT", r.constData(), 1);
  setenv("HOME", (r + "/home").constData(), 1);
  setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
  setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
  setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
  setenv("XDG_RUNTIME_DIR", (r + "/runtime").constData(), 1);
  setenv("XDG_DOCUMENTS_DIR", (r + "/home/Documents").constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");

  QApplication app(argc, argv);
  QApplication::setOrganizationName("Brevanstoke");
  QApplication::setApplicationName("OrnaVex");

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new PinnedEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new PinFormatPerTest);
  return RUN_ALL_TESTS();
}
