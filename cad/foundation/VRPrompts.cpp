/*
 * Forwards each prompt to the current Ui service, fetched anew on every call, and returns its
 * answer unchanged; the number and string prompts pass a null position when they have a caption,
 * or an empty caption and a point when they do not.
 */
#include "cad/foundation/VRPrompts.h"

#include <QPoint>

#include "platform/Ui.h"

bool InputFloat(const QString& Caption, const QString& Prompt, double& Value)
{
  return TUi::Current().InputFloat(Caption, Prompt, Value, nullptr);
}

bool InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value)
{
  return TUi::Current().InputInteger(Caption, Prompt, Value, nullptr);
}

bool InputString(const QString& Caption, const QString& Prompt, QString& Value)
{
  return TUi::Current().InputString(Caption, Prompt, Value, nullptr);
}

bool InputMemo(const QString& Caption, const QString& Prompt, QString& Value)
{
  return TUi::Current().InputMemo(Caption, Prompt, Value);
}

bool InputFloatAt(const QString& Prompt, double& Value, int32_t X, int32_t Y)
{
  // The point lives only until this function returns, so its address is good for this call alone.
  const QPoint at(X, Y);
  return TUi::Current().InputFloat(QString(), Prompt, Value, &at);
}

bool InputStringAt(const QString&, const QString& Prompt, QString& Value, int32_t X, int32_t Y)
{
  const QPoint at(X, Y);
  return TUi::Current().InputString(QString(), Prompt, Value, &at);
}

bool InputIntegerAt(const QString& Prompt, int32_t& Value, int32_t X, int32_t Y)
{
  const QPoint at(X, Y);
  return TUi::Current().InputInteger(QString(), Prompt, Value, &at);
}
