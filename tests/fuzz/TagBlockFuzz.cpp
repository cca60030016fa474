// A tag block at the head of a stream: read into pairs, looked up, and
// written back in front of the same bytes, then read again.
#include "cad/foundation/VRStrings.h"
#include "platform/Stream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  TMemoryStream s(Fuzz::Bytes(Data, Size));
  T2DStringArr pairs;
  try {
    ReadTagPairs(s, pairs);
  } catch (const EStreamError&) {
    return 0;
  }
  (void)GetPairValue(QStringLiteral("Ad"), QString(), pairs);
  SetPairValue(QStringLiteral("Fuzz"), QStringLiteral("1"), pairs);
  try {
    WriteTagPairs(s, pairs);
  } catch (const EStreamError&) {
    return 0;  // a name or value the block cannot hold
  }
  T2DStringArr again;
  ReadTagPairs(s, again);
  if (again != pairs)
    __builtin_trap();  // written pairs must read back as written
  return 0;
}
