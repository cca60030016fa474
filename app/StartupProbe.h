#pragma once
// The start-up probe: with the environment variable ORNAVEX_STARTUP_PROBE
// set, the program reports the first completed paint of its main window on
// standard output and, for the value "quit", ends there. The benchmark and
// the real-display check read it; arguments stay the user's.
//
// The report is one line per item, each starting "ornavex-probe":
//   painted <ms since the probe was armed>
//   libraries <n>                   shared objects loaded by then (plug-ins too)
//   window <x> <y> <w> <h>          the main window's frame on the screen
//   menubar <x> <y> <w> <h>         when the window has a menu bar
//   toolbar <x> <y> <w> <h>         one per visible tool bar
//   page <x> <y> <w> <h> <#rrggbb>  the drawing's surface and page colour
//   end

class QWidget;
class QElapsedTimer;

/// Arms the probe for Window when the variable is set; Clock runs since the
/// process began its start (the report's milliseconds). Does nothing otherwise.
void InstallStartupProbe(QWidget* Window, const QElapsedTimer& Clock);
