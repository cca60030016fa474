// A reply of the gas company's web bridge as the view handles it: applied
// to a meter (subscriber lookup) and shown (project check). Nothing but the
// subscriber fields may change, and only all together.
#include "platform/Cp1254.h"
#include "platform/Ui.h"
#include "project/IPipeParts.h"
#include "project/OxConstants.h"
#include "project/TOxProje.h"
#include "project/TOxProjeView.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
/// A meter that answers nothing and keeps what the reply sets.
class ReplyMeter : public IMeter {
public:
  int32_t GetUnitCategory() override { return 0; }
  QString SubscriberName() override { return Name; }
  int32_t SubscriberTypeCode() override { return Type; }
  QString SubscriberTypeText() override { return {}; }
  int32_t GdfSubscriberTypeCode() override { return -1; }
  QString GetUnitIdentity() override { return {}; }
  QString GetUnitNumber() override { return {}; }
  QString GetShopUnitNumber() override { return {}; }
  QString GetSizeName() override { return {}; }
  double PathFlow() override { return 0; }
  double GetFlow() override { return 0; }
  double GetUnitArea() override { return 0; }
  double GetGrossArea() override { return 0; }
  int32_t UsageTypeCode() override { return 0; }
  QString UsageTypeText() override { return {}; }
  QString FitterName() override { return {}; }
  QString FitterNumber() override { return {}; }
  bool Welded() override { return false; }
  bool Modified() override { return false; }
  std::vector<IAppliance*> Appliances() override { return {}; }
  void GetExtraDevices(QStringList&) override {}
  int32_t PathPressure() const override { return 21; }
  QString GetUnitTextWithUse() override { return {}; }
  QString GetUnitCode() override { return {}; }
  IValve* ConsumptionValve() override { return nullptr; }
  void SetSubscriber(const QString& N, const QString& Nm, int32_t T, const QString& Id) override
  {
    ++Sets;
    Number = N;
    Name = Nm;
    Type = T;
    Identity = Id;
  }
  QString Number, Name, Identity;
  int32_t Type = -7;
  int Sets = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  Fuzz::SetUp();
  static TScriptedUi ui;
  static TScopedUi scoped(ui);
  static TOxProjeView view(nullptr);
  ui.ClearCalls();
  const QString reply = Cp1254ToQString(Fuzz::Bytes(Data, Size));
  ReplyMeter meter;
  view.ApplyAboneReply(reply, &meter);
  // Either untouched (a box may tell why) or set once, with a known type or -1.
  if (meter.Sets > 1 || (meter.Sets == 0 && meter.Type != -7))
    __builtin_trap();
  if (meter.Sets == 1 && meter.Type != -1 && AboneTipToGDF(meter.Type) < 0)
    __builtin_trap();
  if (meter.Sets == 1 && !ui.Calls().empty())
    __builtin_trap();
  view.ShowAbysProjectReply(reply);
  return 0;
}
