// Material quantities: pipe metres per size, the junction fittings of the
// walk from the root and the live-line starts with the parts' own rows, and
// the meter summary by size.

#include <QStringList>
#include <algorithm>
#include <array>

#include "model/devices/TPipeFittings.h"
#include "model/network/THatWay.h"
#include "model/network/TPipe.h"
#include "platform/FormatSettings.h"
#include "project/HesapTables.h"

namespace {

// An index past the end of the table is read as its last entry, so the lookup never runs out of
// bounds.
QString Dn(const TPipePath& S)
{
  return QStringLiteral("DN") + QString::number(PipeDnTable[std::min<size_t>(S.DiameterIndex, PipeDnTable.size() - 1)]);
}

QString Row(const QString& Name, const QString& Size, const QString& Quantity)
{
  return Name + QLatin1Char(',') + Size + QLatin1Char(',') + Quantity;
}

} // namespace

void TPipePath::AddFittingMaterials(QStringList& List)
{
  if (!Owner)
    return;
  // The walk keeps its own order (depth first, each segment once), so a
  // long chain or a loop ends.
  for (TPipePath* s : Owner->SubtreeOf(this)) {
    if (s->EndFitting)
      s->EndFitting->AddMaterials(List);
    if (s->EndDevice)
      s->EndDevice->AddMaterials(List);
    // The number of segments that continue from this one picks the fitting: one can give an elbow,
    // a reducer or both, two give a tee, three a cross. None, or more than three, adds no row
    // here.
    const auto& d = s->Downstream;
    const QString one = QStringLiteral("1");
    if (d.size() == 1) {
      if (!KnotsRunStraight(*s->GetStartKnot(), *s->GetEndKnot(), *d[0]->GetEndKnot()))
        List.append(Row(QStringLiteral("DİRSEK"), Dn(*s), one));
      if (d[0]->DiameterIndex != s->DiameterIndex)
        List.append(Row(QStringLiteral("REDÜKSİYON"), Dn(*s) + QStringLiteral(" X ") + Dn(*d[0]), one));
    } else if (d.size() == 2 || d.size() == 3) {
      QString size = Dn(*s);
      // The incoming size comes first, then the branches in Downstream order, so a tee has three
      // sizes and a cross four.
      for (const TPipePath* b : d)
        size += QStringLiteral(" X ") + Dn(*b);
      List.append(Row(d.size() == 2 ? QStringLiteral("TE") : QStringLiteral("HAÇ"), size, one));
    }
  }
}

void TPipe::AddMaterials(QStringList& List)
{
  if (!CalcEnabled)
    return;
  // Lengths are summed per size index before any row is written, so segments of 2.5 m and 1.5 m in
  // one size give a single row of 4.
  std::array<double, SteelSizeCount> totals{};
  for (auto& p : Paths)
    totals[std::min<size_t>(p->DiameterIndex, totals.size() - 1)] += p->GetLengthM();
  // The comma separates the fields of a row, so a decimal comma in the length is turned into a
  // point.
  for (size_t i = 0; i < totals.size(); ++i)
    if (totals[i] > 0)
      List.append(Row(QStringLiteral("Doğalgaz Borusu"), QStringLiteral("DN") + QString::number(PipeDnTable[i]),
                      FloatToStr(totals[i]).replace(QLatin1Char(','), QLatin1Char('.'))));
  if (TPipePath* top = RootKnot ? FindPathStartingAt(RootKnot) : nullptr)
    top->AddFittingMaterials(List);
  // Each live-line start begins a walk of its own beside the one from the root; a start knot with
  // no segment leaving it is skipped.
  for (TPipeKnot* k : LiveLineStarts)
    if (TPipePath* start = FindPathStartingAt(k))
      start->AddFittingMaterials(List);
}

void TPipe::GetCounterSizeCounts(QStringList& List) const
{
  static const char* const names[MeterSizeCount] = {"G4x",  "G6x",  "G10x",  "G16x",  "G25x",
                                                    "G40x", "G65x", "G100x", "G160x", "G250x"};
  std::array<int32_t, MeterSizeCount> counts{};
  // Meters whose size index lies outside the name table are left out. The names end in "x", so
  // three meters of index 0 give "G4x3".
  for (const auto& p : Parts)
    if (const auto* m = dynamic_cast<const TCounter*>(p.get()); m && m->SizeIndex < MeterSizeCount)
      ++counts[m->SizeIndex];
  for (int32_t i = 0; i < MeterSizeCount; ++i)
    if (counts[i] > 0)
      List.append(QString::fromLatin1(names[i]) + QString::number(counts[i]));
}
