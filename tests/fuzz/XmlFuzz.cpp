// XML text as an online service answers it: parsed into an element tree,
// walked by path, written out and parsed again.
#include "project/OXException.h"
#include "project/XmlUtils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  const QString text = QString::fromUtf8(Fuzz::Bytes(Data, Size));
  try {
    TXmlInfo root(QStringLiteral("Root"), text);
    (void)root.PathText(QStringLiteral("Sonuc.Abone[2].AboneNo"));
    if (root.ChildCount() > 0)
      (void)root.Child(0)->AttributesText();
    const QString out = root.Serialize();
    TXmlInfo again(QStringLiteral("Root"), out);
    (void)again.Serialize();
  } catch (const OXException&) {
  }
  return 0;
}
