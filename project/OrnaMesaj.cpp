/*
 * Forwards a message text and caption to the current user-interface service.
 */
#include "project/OrnaMesaj.h"

#include "platform/Ui.h"

void ShowMessageDialog(const QString& Text, const QString& Caption)
{
  TUi::Current().ShowMessageDialog(Text, Caption);
}
