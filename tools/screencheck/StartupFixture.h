#pragma once
// The small project the real-display check and the start-up benchmark open:
// written by our project writer, a few free plan lines in red.

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <exception>
#include <memory>

#include "cad/figures/TLine.h"
#include "project/TOxProje.h"

/// Writes the project to Path; false (with the reason on stderr) when it could not.
inline bool WriteStartupFixture(const QString& Path)
{
  TOxProje project;
  for (int i = 0; i < 4; ++i)
    project.AddPlanFigure(
        std::make_unique<TLine>(6, 20.0 + 40 * i, 20.0, 60.0 + 40 * i, 160.0, 0, 0x0000FF, 0, nullptr, 1, nullptr));
  try {
    project.SaveToFile(Path, true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fixture: %s\n", e.what());
    return false;
  }
  return QFileInfo(Path).isFile();
}
