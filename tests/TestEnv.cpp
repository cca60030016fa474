/*
 * Builds the test folders by appending fixed subpaths to one environment variable; the fixture
 * folder comes from a compile-time macro instead.
 */
#include "TestEnv.h"

namespace TestEnv {
QString Root() { return qEnvironmentVariable("ORNAVEX_TEST_ROOT"); }
QString ConfigHome() { return Root() + "/config"; }
QString DataHome() { return Root() + "/data"; }
QString DocumentsDir() { return Root() + "/home/Documents"; }
QString FixtureDir()
{
#ifdef ORNAVEX_TEST_DATA
  return QStringLiteral(ORNAVEX_TEST_DATA);
#else
  return QString();
#endif
}
}  // namespace TestEnv
