#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

#include "cad/control/TVectrune.h"
#include "cad/figures/TFigure.h"
#include "platform/FormatSettings.h"

namespace Fuzz {

void SetUp()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  // Settings, data and documents go to a private folder, never the user's.
  static QTemporaryDir root(QDir::tempPath() + "/ornavex-fuzz-XXXXXX");
  const QByteArray r = root.path().toLocal8Bit();
  for (const char* sub : {"/config", "/data", "/home", "/cache", "/runtime"})
    QDir().mkpath(root.path() + sub);
  QFile::setPermissions(root.path() + "/runtime",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setenv("HOME", (r + "/home").constData(), 1);
  setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
  setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
  setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
  setenv("XDG_RUNTIME_DIR", (r + "/runtime").constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  static int argc = 1;
  static char name[] = "ornavex-fuzz";
  static char* argv[] = {name, nullptr};
  // Never destroyed: libFuzzer ends the process with exit(), and tearing
  // the application down then runs Qt's post routines after statics they
  // use are gone (a crash at the end of a long run, not of an input).
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  FormatSettings::ResetToDefaults();
}

QByteArray Bytes(const uint8_t* Data, size_t Size)
{
  return QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

std::unique_ptr<TVectrune> NewDrawing()
{
  auto d = std::make_unique<TVectrune>();
  d->resize(64, 48);
  d->SetAutoRepaint(false);
  d->SetRecordUndo(true);
  return d;
}

namespace {
TVectrune* SharedDrawing()
{
  static TVectrune* d = NewDrawing().release();
  return d;
}

void Empty(TVectrune& D)
{
  D.ClearUndo();
  D.ClearLayer(0, false);  // layer 0 stands for every layer
  D.SetRecordUndo(true);
}
}  // namespace

TScene::TScene() : D(SharedDrawing())
{
  Empty(*D);
}

TScene::~TScene()
{
  Empty(*D);
}

void Paint(TVectrune& Drawing)
{
  Drawing.PaintNow();
  for (int32_t i = 0; i < Drawing.FigureCount(); ++i)
    Drawing.SelectFigure(Drawing.GetFigure(i));
  Drawing.PaintNow();
  Drawing.DeselectAll(0);
}

}  // namespace Fuzz
