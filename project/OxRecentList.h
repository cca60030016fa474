#pragma once
// The list of recently opened projects (newest first, at most six), kept in
// the settings under "\Software\Brevanstoke\OrnaVex\Ayarlar\SonProje\" as
// values "0" to "5".

#include <QString>
#include <QStringList>

inline const QString RecentProjectsKey =
    QStringLiteral("\\Software\\Brevanstoke\\OrnaVex\\Ayarlar\\SonProje\\");
inline constexpr int MaxRecentProjects = 6;

/// The list itself, newest first; lives for the whole run.
QStringList& RecentProjects();
/// Puts FileName at the head: moved there when already listed (exact
/// comparison), otherwise inserted, dropping the oldest beyond six.
void AddRecentProject(const QString& FileName);
/// Reads the stored list: values "0" to "5" naming existing files, each file
/// once, in stored order. A missing key leaves the list empty.
void LoadRecentProjects();
/// Writes the list as values "0", "1", ... and deletes the numbered values
/// beyond it. Failures are silent.
void SaveRecentProjects();
