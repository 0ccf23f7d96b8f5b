#pragma once

/**
 * The tracking glue's lookups for the traffic pages and the real cloud
 * key for the start-up opt-in.
 */
void
InstallTrackingDialogs() noexcept;
