#pragma once
// The product's message dialog for long texts and error messages. It is
// shown through the platform's user-interface service, so tests answer it.

#include <QString>

/// Shows Text under Caption in the product's message dialog and returns when it is closed.
void ShowMessageDialog(const QString& Text, const QString& Caption);
