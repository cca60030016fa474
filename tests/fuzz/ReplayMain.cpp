// The main of a fuzz target built as a plain program: every file named on
// the command line, and every file of every folder named there, is handed to
// LLVMFuzzerTestOneInput once, in name order. A finding crashes or is reported
// by the sanitizers; the program fails when it found no input at all.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "tests/fuzz/FuzzSupport.h"

int main(int argc, char** argv)
{
  Fuzz::SetUp();
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const QFileInfo arg(QString::fromLocal8Bit(argv[i]));
    QStringList files;
    if (arg.isDir()) {
      for (const QFileInfo& f : QDir(arg.filePath()).entryInfoList(QDir::Files, QDir::Name))
        files << f.filePath();
    } else {
      files << arg.filePath();
    }
    for (const QString& name : files) {
      QFile f(name);
      if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
        return 1;
      }
      const QByteArray data = f.readAll();
      std::printf("%s\n", qPrintable(name));
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
