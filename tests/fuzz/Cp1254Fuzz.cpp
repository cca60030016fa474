// Code page 1254 bytes as records and text files hold them: decoded, and the
// decoded text encoded again.
#include "platform/Cp1254.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  const QByteArray bytes = Fuzz::Bytes(Data, Size);
  const QString text = Cp1254ToQString(bytes);
  bool ok = false;
  const QByteArray back = Cp1254FromQString(text, &ok);
  if (ok != Cp1254CanEncode(text))
    __builtin_trap();
  if (!ok)
    (void)Cp1254RefusalMessage(text);
  (void)Cp1254FirstUnencodable(QString::fromUtf8(bytes));
  return 0;
}
