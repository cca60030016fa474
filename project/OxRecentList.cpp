/*
 * Keeps the list in one function-local static and mirrors it to numbered settings values. Loading
 * replaces the list, so it has to come before the run's additions, which stay in memory until
 * SaveRecentProjects writes them.
 */
#include "project/OxRecentList.h"

#include <QFileInfo>

#include "platform/Settings.h"

QStringList& RecentProjects()
{
  static QStringList list;
  return list;
}

void AddRecentProject(const QString& FileName)
{
  QStringList& list = RecentProjects();
  const qsizetype at = list.indexOf(FileName);
  if (at >= 0) {
    list.move(at, 0);
    return;
  }
  list.prepend(FileName);
  while (list.size() > MaxRecentProjects)
    list.removeLast();
}

void LoadRecentProjects()
{
  QStringList& list = RecentProjects();
  list.clear();
  for (int n = 0; n < MaxRecentProjects; ++n) {
    const std::optional<QString> name = Settings::ReadString(RecentProjectsKey, QString::number(n));
    // Skipped values leave no gap: if only "0" and "2" qualify, they become entries 0 and 1.
    if (!name || name->isEmpty() || list.contains(*name))
      continue;
    if (QFileInfo(*name).isFile())
      list.append(*name);
  }
}

void SaveRecentProjects()
{
  const QStringList& list = RecentProjects();
  for (qsizetype n = 0; n < list.size() && n < MaxRecentProjects; ++n)
    Settings::WriteString(RecentProjectsKey, QString::number(n), list.at(n));
  // Stale entries beyond the list would come back at the next load; the
  // key's other values (the last project, "file") stay.
  for (const QString& name : Settings::ValueNames(RecentProjectsKey)) {
    bool numeric = false;
    const int n = name.toInt(&numeric);
    // With two entries, "2" and above are deleted; a name such as "file" fails the conversion and
    // is kept.
    if (numeric && n >= list.size())
      Settings::DeleteValue(RecentProjectsKey, name);
  }
}
