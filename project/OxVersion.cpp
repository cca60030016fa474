/*
 * Keeps the program version in the global OxSettings as one integer and a build number, and forms
 * the version text and the update address from them. ReadProgramVersion or
 * SetProgramVersionFromText must run first, since the text functions use whatever is stored there.
 */
#include "project/OxVersion.h"

#include <QStringList>

#include "cad/foundation/VRUtils.h"
#include "project/OxConstants.h"
#include "project/OxRegions.h"

QString VersionToDottedText(int32_t N)
{
  const QString s = QString::number(N);
  if (s.size() <= 1)
    return s;
  if (s.size() == 2)
    return s.left(1) + u'.' + s.mid(1);
  // Splits by decimal digits, not by value: 210 gives "2.1.0", and all digits after the second
  // stay together.
  return s.left(1) + u'.' + s.mid(1, 1) + u'.' + s.mid(2);
}

void ReadProgramVersion()
{
  uint16_t major = 0, minor = 0, release = 0, build = 0;
  GetExeVersion(QString(), major, minor, release, build);
  // Four zeros are taken to mean that the application has no version.
  if (major == 0 && minor == 0 && release == 0 && build == 0) {
    SetProgramVersionFromText(QString::fromLatin1(OrnavexFileVersion));
    return;
  }
  OxSettings& s = OxSettings::Global();
  s.ProgramVersion = major * 100 + minor * 10 + release;
  s.ProgramBuild = build;
}

void SetProgramVersionFromText(const QString& FileVersion)
{
  OxSettings& s = OxSettings::Global();
  // Cleared first, so each early return below leaves 0 and 0 rather than an older version.
  s.ProgramVersion = 0;
  s.ProgramBuild = 0;
  const QStringList parts = FileVersion.trimmed().split(u'.');
  if (parts.size() != 4)
    return;
  int n[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = parts.at(i).toInt(&ok);
    // The version resource holds 16-bit unsigned numbers.
    if (!ok || n[i] < 0 || n[i] > 65535)
      return;
  }
  // "2.1.0.1863" gives 200 + 10 + 0 = 210 and build 1863.
  s.ProgramVersion = n[0] * 100 + n[1] * 10 + n[2];
  s.ProgramBuild = n[3];
}

QString ProgramVersionText()
{
  const OxSettings& s = OxSettings::Global();
  return VersionToDottedText(s.ProgramVersion) + u'.' + QString::number(s.ProgramBuild) +
         s.VersionSuffix;
}

QString BuildUpdateUrl()
{
  const OxSettings& s = OxSettings::Global();
  return s.UpdateUrl + QStringLiteral("/oxupdate.asp?SeriNo=") +
         QString::number(s.InstallationNumber) + QStringLiteral("&AppName=") +
         QStringLiteral("free") + QStringLiteral("&GDFNo=") + RegionPlateText(-1) +
         QStringLiteral("&CurrentVersion=") + ProgramVersionText();
}
