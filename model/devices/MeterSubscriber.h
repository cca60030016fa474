#pragma once
// Clearing a meter's subscriber data when its consumption valve changes unit.

class TVane;

/// The meters fed through Vane's segment lose their subscriber name and
/// their two subscriber identifiers, and their consumption valve its
/// subscriber text.
void ResetMeterSubscriber(TVane& Vane);
