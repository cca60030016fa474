#pragma once
#include <QString>

/// Paths of the private folder every test program runs in: settings, the
/// per-user data folder and the documents folder all live below it, so no
/// test reads or writes the user's own.
namespace TestEnv {
QString Root();
QString ConfigHome();
QString DataHome();
QString DocumentsDir();
/// Folder of the checked-in fixtures (tests/data).
QString FixtureDir();
}  // namespace TestEnv
