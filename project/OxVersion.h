#pragma once
// The program's version number and version text, and the address of the
// update request that reports them.

#include <QString>
#include <cstdint>

/// The program file's version (major.minor.release.build). The program
/// publishes it as the application version at start-up; it is the stand-in
/// for the version resource of the program file.
inline constexpr const char* OrnavexFileVersion = "2.1.0.1863";

/// "201" -> "2.0.1", "21" -> "2.1", "7" -> "7", "1234" -> "1.2.34".
QString VersionToDottedText(int32_t N);
/// Sets ProgramVersion (major * 100 + minor * 10 + release) and ProgramBuild
/// from the application's version; OrnavexFileVersion when it has none.
void ReadProgramVersion();
/// The same from a file version text "a.b.c.d"; a text that is not one gives 0 and 0.
void SetProgramVersionFromText(const QString& FileVersion);
/// VersionToDottedText(ProgramVersion) + "." + ProgramBuild + VersionSuffix.
QString ProgramVersionText();
/// The update server's request address for this installation, region and version.
QString BuildUpdateUrl();
