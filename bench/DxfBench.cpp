// DXF import of a whole building: a generated R2000-style ASCII DXF of
// 500,000 entities (about 100 MB: lines, polylines with vertices, arcs,
// circles, texts and inserts of a block on 20 layers). The read into a
// DXF_Object must stay well under 1 s with a peak below 300 MB; the whole
// import into an offscreen drawing is reported beside it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <string>

#include "BenchMain.h"
#include "cad/control/DxfReader.h"
#include "cad/control/TVectrune.h"
#include "platform/Ui.h"

namespace {

// Appends one DXF group, the code on its own line and the value on the next, both ended by CR LF.
// Pair(S, 8, "Layer3") adds "  8", then "Layer3". The value goes in unchanged, so it must not hold
// a line break.
void Pair(QByteArray& S, int Code, const std::string& Value)
{
  // Pads the code to three columns: "  5", " 62", "330".
  S += Code < 10 ? "  " : Code < 100 ? " " : "";
  const std::string code = std::to_string(Code);
  S.append(code.data(), qsizetype(code.size()));
  S += "\r\n";
  S.append(Value.data(), qsizetype(Value.size()));
  S += "\r\n";
}

// Fixed notation with six decimals, 1.5 giving "1.500000". The coordinates passed here stay below
// 1500, far within the 32 bytes.
std::string Num(double V)
{
  char b[32];
  const int n = std::snprintf(b, sizeof b, "%.6f", V);
  return std::string(b, size_t(n));
}

/// Handle, owner and subclass markers as current CAD programs write them.
void Entity(QByteArray& S, const char* Type, int& Handle, int Layer, const char* Subclass)
{
  Pair(S, 0, Type);
  // Handle is taken by reference, so the count runs on through layers, block members, entities and
  // vertices and no number comes twice.
  Pair(S, 5, std::to_string(Handle++));
  Pair(S, 330, "1F");
  Pair(S, 100, "AcDbEntity");
  Pair(S, 8, "Layer" + std::to_string(Layer));
  Pair(S, 100, Subclass);
}

// Built on the first call and kept until the program ends. Both benchmarks call it ahead of their
// timed loop, so generating the text is not measured.
const QByteArray& BuildingDxf()
{
  // Written straight into the buffer the reader gets: the process's peak
  // then holds the file once, as a memory-mapped file would.
  static const QByteArray bytes = [] {
    QByteArray s;
    // Room for 110 MiB at once: growing step by step would copy the text and could hold two
    // buffers together, which would raise the peak reported later.
    s.reserve(110 << 20);
    int handle = 0x100;
    Pair(s, 0, "SECTION");
    Pair(s, 2, "HEADER");
    Pair(s, 9, "$ACADVER");
    Pair(s, 1, "AC1015");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "CLASSES");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "TABLES");
    Pair(s, 0, "TABLE");
    Pair(s, 2, "LAYER");
    for (int l = 0; l < 20; ++l) {
      Pair(s, 0, "LAYER");
      Pair(s, 5, std::to_string(handle++));
      Pair(s, 100, "AcDbSymbolTableRecord");
      Pair(s, 100, "AcDbLayerTableRecord");
      // These names must match the ones Entity writes under code 8.
      Pair(s, 2, "Layer" + std::to_string(l));
      Pair(s, 70, "0");
      // Colours 1 to 12 in turn: layer 11 gets 12, layer 12 starts again at 1.
      Pair(s, 62, std::to_string(l % 12 + 1));
    }
    Pair(s, 0, "ENDTAB");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "BLOCKS");
    Pair(s, 0, "BLOCK");
    Pair(s, 8, "0");
    Pair(s, 2, "Door");
    Pair(s, 10, "0");
    Pair(s, 20, "0");
    Entity(s, "LINE", handle, 0, "AcDbLine");
    Pair(s, 10, "0");
    Pair(s, 20, "0");
    Pair(s, 11, "0.9");
    Pair(s, 21, "0");
    Entity(s, "ARC", handle, 0, "AcDbCircle");
    Pair(s, 10, "0");
    Pair(s, 20, "0");
    Pair(s, 40, "0.9");
    Pair(s, 50, "0");
    Pair(s, 51, "90");
    Pair(s, 0, "ENDBLK");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "ENTITIES");
    for (int i = 0; i < 500000; ++i) {
      const int layer = i % 20;
      // A grid of 1000 columns and 500 rows, 1.5 apart: i = 1234 lies at x = 351, y = 1.5.
      const double x = (i % 1000) * 1.5, y = (i / 1000) * 1.5;
      // Of every ten entities four are lines, two arcs, and one each a polyline, circle, text and
      // insert. As the layer is i % 20, a layer holds a single kind: the circles are all on layers
      // 7 and 17.
      switch (i % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
        Entity(s, "LINE", handle, layer, "AcDbLine");
        Pair(s, 10, Num(x));
        Pair(s, 20, Num(y));
        Pair(s, 30, "0.0");
        Pair(s, 11, Num(x + 1.25));
        Pair(s, 21, Num(y + 0.75));
        Pair(s, 31, "0.0");
        break;
      case 4:
        Entity(s, "POLYLINE", handle, layer, "AcDb2dPolyline");
        // Code 66 announces that vertices follow; 70 with 1 closes the polyline.
        Pair(s, 66, "1");
        Pair(s, 70, "1");
        for (int v = 0; v < 4; ++v) {
          Entity(s, "VERTEX", handle, layer, "AcDbVertex");
          // Bit 0 of v moves x and bit 1 moves y: (0,0), (1,0), (0,1), (1,1). Closed, this outline
          // crosses itself.
          Pair(s, 10, Num(x + (v & 1)));
          Pair(s, 20, Num(y + (v >> 1)));
        }
        // Ends the vertex run; the next entity may only start after it.
        Pair(s, 0, "SEQEND");
        Pair(s, 8, "Layer" + std::to_string(layer));
        break;
      case 5:
      case 6:
        Entity(s, "ARC", handle, layer, "AcDbCircle");
        Pair(s, 10, Num(x));
        Pair(s, 20, Num(y));
        Pair(s, 40, "0.5");
        Pair(s, 50, "15.0");
        Pair(s, 51, "200.0");
        break;
      case 7:
        Entity(s, "CIRCLE", handle, layer, "AcDbCircle");
        Pair(s, 10, Num(x));
        Pair(s, 20, Num(y));
        Pair(s, 40, "0.25");
        break;
      case 8:
        Entity(s, "TEXT", handle, layer, "AcDbText");
        Pair(s, 10, Num(x));
        Pair(s, 20, Num(y));
        Pair(s, 40, "0.3");
        Pair(s, 1, "Oda " + std::to_string(i));
        break;
      default:
        Entity(s, "INSERT", handle, layer, "AcDbBlockReference");
        Pair(s, 2, "Door");
        Pair(s, 10, Num(x));
        Pair(s, 20, Num(y));
        Pair(s, 50, "90.0");
        break;
      }
    }
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "OBJECTS");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "EOF");
    return s;
  }();
  return bytes;
}

double PeakMegabytes()
{
  // Linux gives ru_maxrss in kilobytes. It is the highest value since the process started and
  // never falls, so a later benchmark's figure includes what earlier ones used.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

void BM_ReadDxf(benchmark::State& State)
{
  const QByteArray& bytes = BuildingDxf();
  DXF_Services::PauseMilliseconds = 0;
  size_t layers = 0;
  for (auto _ : State) {
    // The object is built and destroyed within each iteration, so the time covers its teardown
    // too.
    DXF_Object o(bytes, QStringLiteral("building.dxf"));
    layers = o.Layers.size();
    benchmark::DoNotOptimize(layers);
  }
  State.counters["MB"] = double(bytes.size()) / (1 << 20);
  State.counters["layers"] = double(layers);
  State.counters["peak MB (file included)"] = PeakMegabytes();
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportDxfIntoDrawing(benchmark::State& State)
{
  const QByteArray& bytes = BuildingDxf();
  DXF_Services::PauseMilliseconds = 0;
  TScriptedUi ui;
  TScopedUi scoped{ui};
  int32_t figures = 0;
  for (auto _ : State) {
    // A fresh drawing per iteration, so that figures doesn't add up over several imports.
    TVectrune d;
    d.resize(640, 480);
    d.SetAutoRepaint(false);
    ImportDxfBytes(d, bytes, QStringLiteral("building.dxf"), true, false);
    figures = d.FigureCount();
  }
  State.counters["figures"] = figures;
  State.counters["peak MB"] = PeakMegabytes();
}
BENCHMARK(BM_ImportDxfIntoDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }
