#pragma once

struct ComputerSettings;

/**
 * Moves the MacCready value by @p step m/s, as the pilot's buttons and
 * the input event do.  In abort mode the safety value moves instead
 * (0..10 m/s) and the devices learn whichever of the two the glide
 * computer now flies; otherwise the MacCready value moves (0..5 m/s) and
 * a change switches auto MacCready off ("AutoMc" = "0").
 *
 * @return whether a value changed
 */
bool
ApplyMacCreadyStep(ComputerSettings &settings, double step, bool abort_mode);
