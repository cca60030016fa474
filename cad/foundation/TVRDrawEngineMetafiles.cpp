// Enhanced-metafile drawing of the engine: the metafile's frame laid into a
// four-corner world area, turned by the area's angle.

#include <algorithm>
#include <cstring>
#include <utility>

#include "cad/foundation/TVRDrawEngine.h"
#include "cad/foundation/VRDeviceRegions.h"
#include "cad/foundation/VRGeometry.h"
#include "cad/foundation/VRIntPoints.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"

namespace {

TPoint ToPoint(const TDoublePoint& P) { return TPoint{RoundHalfAway(P.X), RoundHalfAway(P.Y)}; }

/// Offset of the text options inside an extended text-out record.
constexpr uint32_t kTextOptionsOffset = 52;
constexpr uint32_t kOpaqueOption = 2;

/// Plays one record; text drawn with the opaque option alone gets no
/// background box (the options are cleared on a copy of the record first),
/// so that texts of a metafile never hide what lies under the figure.
void PlayMetafileRecord(TMetafilePlayer& Player, const TMetafileRecord& Record)
{
  if ((Record.Type == emrExtTextOutA || Record.Type == emrExtTextOutW) &&
      Record.Size >= kTextOptionsOffset + 4) {
    uint32_t options;
    std::memcpy(&options, Record.Data + kTextOptionsOffset, 4);
    if (options == kOpaqueOption) {
      QByteArray copy(reinterpret_cast<const char*>(Record.Data), static_cast<qsizetype>(Record.Size));
      std::memset(copy.data() + kTextOptionsOffset, 0, 4);
      TMetafileRecord patched = Record;
      patched.Data = reinterpret_cast<const uint8_t*>(copy.constData());
      Player.PlayRecord(patched);
      return;
    }
  }
  Player.PlayRecord(Record);
}

} // namespace

void TVRDrawEngine::DrawMetafileInRect(const TDoublePoint& C1, const TDoublePoint& C2, const TDoublePoint& C3,
                                       const TDoublePoint& C4, TColor APenColor, int32_t APenWidth, int32_t APenStyle,
                                       const TMetafile& Metafile, TRegionHandle& Region)
{
  SetPen(APenWidth, APenStyle, APenColor);
  SetBrush(clNone, bsClear);
  // Corners ordered in the world, so that C1 is the left (then upper) one.
  TDoublePoint c[4] = {C1, C2, C3, C4};
  OrderAreaCorners(c);
  for (auto& p : c)
    WorldToDevice(p.X, p.Y, p.Z);
  if (Region.WantsRegion())
    Region.Offer(CreateDeviceQuadRegion(ToPoint(c[0]), ToPoint(c[1]), ToPoint(c[2]), ToPoint(c[3])));
  if (Metafile.Empty() || !Canvas)
    return;
  TRect dest;
  const bool turned = TurnQuadUpright(*Canvas, c, dest);
  {
    TMetafilePlayer player(*Canvas, Metafile, dest);
    Metafile.EnumerateRecords([&](const TMetafileRecord& R) {
      PlayMetafileRecord(player, R);
      return true;
    });
  }
  if (turned)
    Canvas->ResetWorldTransform();
}
