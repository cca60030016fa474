/*
 * Walks the argument list once, returns the project file and writes accepted switch values
 * straight into the global OxSettings. kSwitches ties a switch name to the setting it fills and
 * the check its value must pass. Load the installation settings before this runs, or stored values
 * replace those given here.
 */
#include "project/OxCommandLine.h"

#include <QRegularExpression>

#include "platform/Http.h"
#include "project/OxConstants.h"
#include "project/TurkishCase.h"

namespace {

enum SwitchKind { swAddress, swPageName };

struct Switch {
  const char* Name;
  QString OxSettings::*Setting;
  SwitchKind Kind;
};

const Switch kSwitches[] = {
    {"-MURL", &OxSettings::WebPanelUrl, swAddress},
    {"-FURL", &OxSettings::SupportUrl, swAddress},
    {"-OURL", &OxSettings::OnayUrl, swAddress},
    {"-UURL", &OxSettings::UpdateUrl, swAddress},
    {"-APIN", &OxSettings::OnayPageName, swPageName},
};

// The page name is appended to the approval address: it must not be able to
// reach another folder, host or query.
bool IsPlainPageName(const QString& Name)
{
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  // The pattern allows dots, so the folder names "." and ".." are refused separately; "padmin.asp"
  // passes, "a/b.asp" does not.
  return plain.match(Name).hasMatch() && Name != QLatin1String(".") && Name != QLatin1String("..");
}

}  // namespace

QString ParseCommandLine(const QStringList& Arguments, QStringList* Rejected)
{
  QString project;
  bool haveProject = false;
  OxSettings& settings = OxSettings::Global();
  qsizetype i = 1;
  while (i < Arguments.size()) {
    const QString& arg = Arguments.at(i);
    if (!arg.startsWith(u'-') && !haveProject) {
      project = arg.trimmed();
      haveProject = true;
    }
    const Switch* sw = nullptr;
    const QString upper = arg.toUpper();  // switch names are ASCII
    for (const Switch& s : kSwitches)
      if (upper == QLatin1String(s.Name))
        sw = &s;
    // An unknown switch claims no value: after "-X" in "-X plan", the word plan is read next and
    // can become the project.
    if (!sw) {
      ++i;
      continue;
    }
    // A switch as the last argument gives its setting the empty text.
    const QString value = i + 1 < Arguments.size() ? Arguments.at(i + 1).trimmed() : QString();
    const bool ok = value.isEmpty() ||
                    (sw->Kind == swAddress ? IsAllowedServiceUrl(value) : IsPlainPageName(value));
    if (ok) {
      settings.*(sw->Setting) = value;
    } else if (Rejected) {
      *Rejected << (sw->Kind == swAddress
                        ? QStringLiteral("%1: yalnız https adresi kabul edilir; ayar değişmedi.")
                        : QStringLiteral("%1: geçersiz sayfa adı; ayar değişmedi."))
                       .arg(QLatin1String(sw->Name));
    }
    // Steps over the value, refused or not, so it is not taken for the project file.
    i += 2;
  }
  return project;
}
