/*
 * Turns the class name stored in a part record into a new part of that class. One table serves
 * both the lookup and the list of names, so a row added there reaches both. The table is built on
 * first use and lasts until the program ends, so the pointers handed out stay valid.
 */
#include "model/devices/PartClasses.h"

#include <utility>
#include <vector>

#include "model/devices/TCihaz.h"
#include "model/devices/TPipeFittings.h"
#include "model/devices/TPipePart.h"

namespace {
// Name is the key as part records hold it; changing one makes records with the old name
// unfindable.
struct TEntry {
  QString Name;
  TPartCreator Create;
};

// The lambdas supply constructor arguments the creator signature lacks, as zero or false. TSBox
// takes the start knot and ignores the path.
const std::vector<TEntry>& Table()
{
  // The names of part records, compared exactly. The factory makes each part
  // bare: the record gives what a command's constructor would add (the
  // output knot of a meter or line regulator, the valve's kind and size).
  static const std::vector<TEntry> table = {
      {QStringLiteral("THatLabel"), NewOnPath<THatLabel>},
      {QStringLiteral("TVane"),
       [](TPipe& Net, TPipePath* Path, TPipeKnot*) { return std::make_unique<TVane>(&Net, Path, 0); }},
      {QStringLiteral("TRegulator"), NewOnPath<TRegulator>},
      {QStringLiteral("TRegulatorX"),
       [](TPipe& Net, TPipePath* Path, TPipeKnot*) { return std::make_unique<TRegulatorX>(&Net, Path, false); }},
      {QStringLiteral("TToprak"), NewOnPath<TToprak>},
      {QStringLiteral("TFiltre"), NewOnPath<TFiltre>},
      {QStringLiteral("TIzoFlans"), NewOnPath<TIzoFlans>},
      {QStringLiteral("TSBox"),
       [](TPipe& Net, TPipePath*, TPipeKnot* Start) { return std::make_unique<TSBox>(&Net, 0, Start); }},
      {QStringLiteral("TCounter"),
       [](TPipe& Net, TPipePath* Path, TPipeKnot*) { return std::make_unique<TCounter>(&Net, Path, 0, false, false); }},
      {QStringLiteral("TKombi"), NewOnPath<TKombi>},
      {QStringLiteral("TOcak"), NewOnPath<TOcak>},
      {QStringLiteral("TSoba"), NewOnPath<TSoba>},
      {QStringLiteral("TSofben"), NewOnPath<TSofben>},
      {QStringLiteral("TGnCihaz"), NewOnPath<TGnCihaz>},
      {QStringLiteral("TKazan"), NewOnPath<TKazan>},
      {QStringLiteral("TKombiKazan"), NewOnPath<TKombiKazan>},
      {QStringLiteral("TKompans"), NewOnPath<TKompans>},
      {QStringLiteral("TCookOcak"), NewOnPath<TCookOcak>},
      {QStringLiteral("THeatOcak"), NewOnPath<THeatOcak>},
      {QStringLiteral("TEndustriyelCihaz"), NewOnPath<TEndustriyelCihaz>},
      {QStringLiteral("TBenmari"), NewOnPath<TBenmari>},
      {QStringLiteral("TFurnace"), NewOnPath<TFurnace>},
      {QStringLiteral("TKuzine"), NewOnPath<TKuzine>},
      {QStringLiteral("TRadiantOcak"), NewOnPath<TRadiantOcak>},
  };
  return table;
}
} // namespace

const TPartCreator* FindPartCreator(const QString& Name)
{
  // A linear, case-sensitive search. The result points into the static table, so the caller must
  // not delete it.
  for (const TEntry& e : Table())
    if (e.Name == Name)
      return &e.Create;
  return nullptr;
}

const QStringList& PartClassNames()
{
  // Collected once, in table order; later calls return the same list.
  static const QStringList names = [] {
    QStringList l;
    for (const TEntry& e : Table())
      l << e.Name;
    return l;
  }();
  return names;
}
