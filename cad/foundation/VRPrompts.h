#pragma once
// The library's prompt wrappers: each asks the user for one value through
// the Ui service (the input form or the memo form) and changes Value only
// when the user confirmed. The "At" variants place the small borderless
// edit at a screen point (pixels) and show no caption.

#include <QString>
#include <cstdint>

bool InputFloat(const QString& Caption, const QString& Prompt, double& Value);
bool InputInteger(const QString& Caption, const QString& Prompt, int32_t& Value);
bool InputString(const QString& Caption, const QString& Prompt, QString& Value);
bool InputMemo(const QString& Caption, const QString& Prompt, QString& Value);
bool InputFloatAt(const QString& Prompt, double& Value, int32_t X, int32_t Y);
/// Caption is not shown.
bool InputStringAt(const QString& Caption, const QString& Prompt, QString& Value, int32_t X, int32_t Y);
bool InputIntegerAt(const QString& Prompt, int32_t& Value, int32_t X, int32_t Y);
