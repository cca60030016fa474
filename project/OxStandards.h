#pragma once
// Fixed lists of the standards sheet and of the service-box models, and the
// record of one project row of the online approval list.

#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

/// A material and the standards it must meet.
class TStandartItem {
public:
  TStandartItem(const QString& MaterialName, const QString& StandardText)
      : MaterialName(MaterialName), StandardText(StandardText)
  {
  }
  QString MaterialName;
  QString StandardText;
};

/// The materials-and-standards list of the standards sheet, in print order.
const std::vector<TStandartItem>& StandardsList();
/// The service-box models, each with its index: "S200" 0 ... "IYS08" 5.
const std::vector<std::pair<QString, int32_t>>& ServiceBoxModels();

/// One project row of the online approval list: 25 "|"-separated values,
/// integers (32 bits) and texts in a fixed order.
class TProjeRec {
public:
  /// Reads a row; with fewer than 24 values the record is invalid and empty.
  explicit TProjeRec(const QString& Row);

  static constexpr int ValueCount = 25;
  /// True when value N (1-based) is an integer.
  static bool IsIntValue(int N);

  bool Valid() const { return fValid; }
  /// Integer value N (1-based); 0 for a text value or out of range.
  int32_t IntValue(int N) const;
  /// Text value N (1-based); the decimal text of an integer value; empty out of range.
  QString TextValue(int N) const;

private:
  bool fValid = false;
  std::array<int32_t, ValueCount> fInts{};
  std::array<QString, ValueCount> fTexts;
};
