#pragma once
// The network's insertion commands as the menus offer them: one table of
// captions and tags, in menu order. The network's context menu builds its
// "Tesisat Parçası Ekle" submenu from it and the main window its insertion
// popup; both route the tag to TPipe::RunInsertCommand.

#include <QString>
#include <cstdint>
#include <vector>

/// One insertion command: its menu caption and its tag.
struct TInsertCommand {
  int32_t Tag = 0;
  QString Caption;
};

/// Every insertion command, in menu order.
const std::vector<TInsertCommand>& InsertCommands();
/// The caption of the tag; empty for a tag of no insertion command.
QString InsertCommandCaption(int32_t Tag);
