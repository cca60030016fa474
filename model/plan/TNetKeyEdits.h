#pragma once
// The keyboard edits of the project view on a storey plan (TNet).

/// Makes the project view reach TNet's keyboard edits.
void InstallPlanKeyEdits();
