// Base64 text as the online services send it: decoded, and decoded bytes
// encoded and decoded again.
#include "project/OxUtils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  bool ok = false;
  const QByteArray decoded = Base64Decode(QString::fromLatin1(Fuzz::Bytes(Data, Size)), &ok);
  if (!ok)
    return 0;
  bool again = false;
  if (Base64Decode(Base64Encode(decoded), &again) != decoded || !again)
    __builtin_trap();  // what is encoded decodes to the same bytes
  return 0;
}
