#pragma once

#include <cstdint>

/** The three flags of one airspace class in the filter mode. */
struct AirspaceClassFlags {
  bool show, warn, clearance;

  bool operator==(const AirspaceClassFlags &) const noexcept = default;
};

/**
 * The keyboard's cycle (0,0,0) → (1,0,0) → (1,1,0) → (1,1,1) → (1,0,1)
 * → (0,0,0); any other combination goes to (1,1,1).
 */
[[gnu::const]] AirspaceClassFlags
NextAirspaceClassFlags(AirspaceClassFlags flags) noexcept;

/** The flags of class @p c in the running settings. */
[[gnu::pure]] AirspaceClassFlags
GetAirspaceClassFlags(unsigned c) noexcept;

/**
 * Stores the flags of class @p c in the running settings and under
 * "AirspaceDisplay", "AirspaceWarning" and "AirspaceClearance" with the
 * class number, and hands them to the map and the warnings.
 */
void
SetAirspaceClassFlags(unsigned c, AirspaceClassFlags flags);

/** The per-class settings: colour mode (true) or filter mode. */
void
dlgAirspaceShowModal(bool colour_mode);

/** The look of class @p c ("Airspace Renderer Settings"); true when it
    changed. */
bool
ShowAirspaceClassRendererSettingsDialog(unsigned c);
