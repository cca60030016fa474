#pragma once
// The program's command line: an optional project file and switches that
// replace service addresses for the run.

#include <QString>
#include <QStringList>

/// Reads Arguments (Arguments[0] is the program, as QCoreApplication::arguments
/// gives them). Returns the project file to open: the first argument, trimmed,
/// that does not begin with "-" and is not the value of a switch; empty when
/// none. "-MURL", "-FURL", "-OURL", "-UURL" and "-APIN" (any letter case) take
/// the next argument, trimmed, as the web panel, support, approval and update
/// address and the approval page name. An address must be https (http only
/// to this machine) and a page name a plain file name; a refused value leaves
/// its setting as it was and its message is appended to Rejected.
QString ParseCommandLine(const QStringList& Arguments, QStringList* Rejected = nullptr);
