#pragma once
// The sheet templates of the data folder "Gerekli": small block files built
// from our own figures (a frame, fixed labels, placeholder texts and named
// members) by the generator ornavex_templates. Their output is committed
// under data/Gerekli/; a test regenerates it and compares byte for byte.

#include <QString>
#include <memory>
#include <set>
#include <vector>

class TBlock;
class TFigure;

/// One template: its file name, the block record and the block's members.
struct TSheetTemplate {
  QString FileName;
  std::unique_ptr<TBlock> Block;
  std::vector<std::unique_ptr<TFigure>> Members;
  /// Names given on purpose (the sheets find those members by them).
  std::set<QString> KeptNames;

  /// The members as the block writer takes them.
  std::vector<TFigure*> MemberList() const;
};

/// Every template the generator writes, in a fixed order.
std::vector<TSheetTemplate> BuildSheetTemplates();
/// Writes every template into Folder (trailing "/" optional) with
/// WriteBlockFile; answers the paths written. EStreamError when one cannot be written.
std::vector<QString> WriteSheetTemplates(const QString& Folder);
