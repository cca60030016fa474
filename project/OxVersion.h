#pragma once
// The program's version number and version text, and the address of the
// update request that reports them.

#include <QString>
#include <cstdint>

/// The program file's version (major.minor.release.build); the stand-in for
/// the version resource of the program file.
inline constexpr const char* OrnavexFileVersion = "2.1.0.1863";

/// "201" -> "2.0.1", "21" -> "2.1", "7" -> "7", "1234" -> "1.2.34".
QString VersionToDottedText(int32_t N);
/// Sets ProgramVersion (major * 100 + minor * 10 + release) and ProgramBuild
/// from a file version "a.b.c.d"; a text that is not one gives 0 and 0.
void ReadProgramVersion(const QString& FileVersion = QString::fromLatin1(OrnavexFileVersion));
/// VersionToDottedText(ProgramVersion) + "." + ProgramBuild + VersionSuffix.
QString ProgramVersionText();
/// The update server's request address for this installation, region and version.
QString BuildUpdateUrl();
