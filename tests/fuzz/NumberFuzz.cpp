// A typed number: parsed, and an accepted value written and parsed again.
#include <cmath>

#include "platform/FormatSettings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  const QString text = QString::fromUtf8(Fuzz::Bytes(Data, Size));
  double v = 0;
  if (TryStrToFloat(text, v)) {
    if (!std::isfinite(v))
      __builtin_trap();  // a number the user typed is always finite
    double back = 0;
    if (!TryStrToFloat(FloatToStr(v), back))
      __builtin_trap();  // what the program writes it reads
  }
  int32_t i = 0;
  (void)TryStrToInt(text, i);
  return 0;
}
