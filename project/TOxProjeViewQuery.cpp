// The gas company's subscriber lookup and project check: the request texts
// the shell posts to the web bridge, and the replies applied to the meter or
// shown to the user. Replies are outside data: they go through the checking
// XML reader, and nothing of them reaches a log.

#include <memory>

#include "platform/Cp1254.h"
#include "platform/Ui.h"
#include "project/IPipeParts.h"
#include "project/OXException.h"
#include "project/OrnaMesaj.h"
#include "project/OxConstants.h"
#include "project/OxRegions.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"
#include "project/XmlUtils.h"

namespace {
const char* const HexDigits = "0123456789ABCDEF";

void AppendHex(QString& Out, uint8_t B)
{
  Out += QLatin1Char('%');
  Out += QLatin1Char(HexDigits[B >> 4]);
  Out += QLatin1Char(HexDigits[B & 15]);
}

void ErrorBox(const QString& Text) { TUi::Current().MessageBox(Text, QStringLiteral("Hata"), ubOK, icError); }

QString CommunicationError(const QString& Reply)
{
  return QStringLiteral("İletişim Hatası OLuştu") + QLatin1Char('\r') + Reply;
}

/// The reply parsed under a node named "Root"; nullptr when the reader
/// refuses it (too large or too deep), which reads as a reply without a result.
std::unique_ptr<TXmlInfo> ParseReply(const QString& Reply)
{
  try {
    return std::make_unique<TXmlInfo>(QStringLiteral("Root"), Reply);
  } catch (const OXException&) {
    return nullptr;
  }
}
}  // namespace

QString TOxProjeView::EncodeQueryValue(const QString& Value)
{
  QString out;
  for (char c : Cp1254FromQString(Value)) {
    const auto b = static_cast<uint8_t>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~')
      out += QLatin1Char(c);
    else
      AppendHex(out, b);
  }
  return out;
}

QString TOxProjeView::EncodeXmlValue(const QByteArray& Cp1254)
{
  QString out;
  out.reserve(Cp1254.size());
  for (char c : Cp1254) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 || b >= 128 || c == ' ' || c == '#' || c == '%' || c == '&' || c == '*' || c == '+' || c == '<' ||
        c == '>')
      AppendHex(out, b);
    else
      out += QLatin1Char(c);
  }
  return out;
}

QString TOxProjeView::AboneQueryParams(IMeter* Meter) const
{
  IValve* valve = Meter ? Meter->ConsumptionValve() : nullptr;
  if (!valve)
    throw OXException(QStringLiteral("Sayaçtan önce ağız vanası olmalıdır."));
  const uint8_t kind = valve->UnitKind();
  // Flats (basement flats too) and boiler rooms are dwellings, the rest workplaces.
  const bool dwelling = kind == 0 || kind == 4 || kind == 3;
  return QStringLiteral("PIslem=4&GDF_No=") + EncodeQueryValue(RegionPlateText(-1)) +
         QStringLiteral("&BinaKodu=") + EncodeQueryValue(Proje->TesisatNo) + QStringLiteral("&DaireNo=") +
         EncodeQueryValue(Meter->GetUnitNumber()) + QStringLiteral("&DaireIsyeri=") +
         (dwelling ? QStringLiteral("1") : QStringLiteral("2")) + QStringLiteral("&App=Ornavex&ShowXml=");
}

QString TOxProjeView::AbysProjectQueryParams(const QString& ShowXml) const
{
  return QStringLiteral("PIslem=8&GDF_No=") + EncodeQueryValue(RegionPlateText(-1)) + QStringLiteral("&P_XML=") +
         EncodeXmlValue(Cp1254FromQString(Proje->BuildProjectXml())) + QStringLiteral("&App=Ornavex&ShowXml=") +
         EncodeQueryValue(ShowXml);
}

void TOxProjeView::ShowAbysProjectReply(const QString& Reply)
{
  std::unique_ptr<TXmlInfo> root = ParseReply(Reply);
  const QString code = root ? root->PathText(QStringLiteral("Sonuc.HataKodu")) : QString();
  if (code == QLatin1String("0"))
    TUi::Current().MessageBox(QStringLiteral("Proje ABYS açısından uygun durumda."), QStringLiteral("Bilgi"), ubOK,
                              icInformation);
  else if (code.isEmpty())
    ErrorBox(CommunicationError(Reply));
  else
    ErrorBox(root->PathText(QStringLiteral("Sonuc.HataMesaj")));
}

void TOxProjeView::ApplyAboneReply(const QString& Reply, IMeter* Meter)
{
  if (!Meter) {
    ShowMessageDialog(QStringLiteral("Sonuçla ilişkilendirilecek sayaç seçili değil"), QStringLiteral("Hata Mesajı"));
    return;
  }
  std::unique_ptr<TXmlInfo> root = ParseReply(Reply);
  TXmlInfo* result = root ? root->ChildByName(QStringLiteral("Sonuc"), 1) : nullptr;
  const QString code = result ? result->ChildText(QStringLiteral("HataKodu")) : QString();
  if (code == QLatin1String("0")) {
    TXmlInfo* abone = result->NodeByPath(QStringLiteral("Abone"));
    if (!abone)
      return;
    bool ok = false;
    const int32_t gdfType = abone->ChildText(QStringLiteral("AboneTipKodu")).trimmed().toInt(&ok);
    // The identity number goes into the meter only: never into a log or a status text.
    Meter->SetSubscriber(abone->ChildText(QStringLiteral("AboneNo")), abone->ChildText(QStringLiteral("Isim")),
                         AboneTipFromGDF(ok ? gdfType : -1), abone->ChildText(QStringLiteral("TcKimlikNo")));
    if (Shell().HasPropertyEditor())
      Shell().UpdatePanel(44);
  } else if (code.isEmpty()) {
    ErrorBox(CommunicationError(Reply));
  } else {
    ErrorBox(result->ChildText(QStringLiteral("HataMesaj")));
  }
}
