#pragma once

class AbstractAirspace;
struct AirspaceWarningConfig;

/**
 * May the pilot put this airspace under clearance?  Only when clearances
 * are enabled for its type, or for its class when it has no type.  A
 * clearance already set can always be taken back.
 */
[[gnu::pure]] bool
IsClearanceAllowed(const AbstractAirspace &airspace,
                   const AirspaceWarningConfig &config) noexcept;
