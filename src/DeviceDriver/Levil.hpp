#pragma once

#include <atomic>

class NmeaFieldReader;
struct NMEAInfo;

/**
 * Whether a Levil AHRS has reported a hardware error in this program run;
 * from then on the Levil driver leaves every line unhandled.
 */
bool
HasLevilHardwareError() noexcept;

/** Forgets the hardware error (for tests: it lives for the whole run). */
void
ResetLevilHardwareError() noexcept;

/**
 * The Levil AHRS sentences, also relayed by Stratux receivers: $RPYL
 * (attitude and G load; the first hardware error is logged once per
 * @p error_seen) and $APENV1 (airspeed and pressure altitude).  @p r stands
 * after the sentence type.
 */
bool
ParseLevilRPYL(NmeaFieldReader &r, NMEAInfo &info,
               std::atomic_bool &error_seen) noexcept;

bool
ParseLevilAPENV1(NmeaFieldReader &r, NMEAInfo &info) noexcept;
