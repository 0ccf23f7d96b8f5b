#pragma once

/**
 * Whether a Levil AHRS has reported a hardware error in this program run;
 * from then on the Levil driver leaves every line unhandled.
 */
bool
HasLevilHardwareError() noexcept;

/** Forgets the hardware error (for tests: it lives for the whole run). */
void
ResetLevilHardwareError() noexcept;
