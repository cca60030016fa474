// ornavex_templates FOLDER: writes the sheet templates into FOLDER
// (data/Gerekli of the source tree when they are regenerated for a commit).

#include <QCoreApplication>
#include <QTextStream>

#include "cad/foundation/VRTypes.h"
#include "platform/Stream.h"
#include "tools/templates/SheetTemplates.h"

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    err << "usage: ornavex_templates FOLDER\n";
    return 2;
  }
  try {
    for (const QString& path : WriteSheetTemplates(args[1]))
      QTextStream(stdout) << path << '\n';
  } catch (const EStreamError& e) {
    err << e.Message() << '\n';
    return 1;
  }
  return 0;
}
