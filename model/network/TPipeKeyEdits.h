#pragma once
// The keyboard edits of the project view on the installation network (TPipe).

/// Makes the project view reach TPipe's keyboard edits.
void InstallNetworkKeyEdits();
