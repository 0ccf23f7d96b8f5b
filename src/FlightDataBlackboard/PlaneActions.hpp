#pragma once

#include "FlightData/Profile/PlaneFile.hpp"

struct ComputerSettings;
struct ExternalSettings;

/*
 * Choosing the plane in use: from the plane list, or by the registration
 * an instrument reports.  UI thread only; the process-wide profile holds
 * "PlanePath".
 */
namespace PlaneFile {

/**
 * Makes the plane file at @p path the plane in use: reads it (nothing
 * else happens when it is not valid), stores "PlanePath", applies it to
 * the settings and pushes them, sends masses and polar to the
 * instruments as the situation asks and saves the profile.
 *
 * @param reload the file was edited and is read again
 * @return whether the file was valid
 */
bool
Select(ComputerSettings &settings, Path path, bool reload);

/**
 * An instrument reported @p reported.registration (not empty): keeps the
 * plane in use when it has that registration (only the reported
 * competition id is taken), otherwise selects the plane file with that
 * registration (in @p directory; null: in all data directories) or
 * creates one from the running polar (in @p directory; null: the planes
 * directory).  Failures are logged.
 */
void
MatchRegistration(ComputerSettings &settings, const ExternalSettings &reported,
                  Path directory) noexcept;

/** Is the polar worth sending to instruments: usable and not the
    built-in default? */
[[gnu::pure]] bool
IsSendablePolar(const GlidePolar &polar) noexcept;

} // namespace PlaneFile
