#pragma once

#include <optional>

class ProfileMap;
struct BrokenDate;

/*
 * The day's maximum temperature from the DWD MOSMIX forecast, kept in
 * the profile: "MosmixForecast" (kelvin) fetched on "MosmixLastFetch",
 * and "MosmixManualEntry", the day the pilot typed a value of his own.
 * Days are stored as YYYYMMDD.
 */

/** YYYYMMDD of @p date. */
[[gnu::pure]] unsigned
MosmixDateCode(const BrokenDate &date) noexcept;

/** May a forecast be fetched for @p date?  Not for an implausible date,
    nor when one was fetched or typed that day already. */
[[gnu::pure]] bool
CanFetchMosmixForecast(const ProfileMap &profile, const BrokenDate &date) noexcept;

/** The forecast (kelvin) fetched for @p date, unless the pilot typed a
    value of his own that day. */
[[gnu::pure]] std::optional<double>
LoadMosmixForecast(const ProfileMap &profile, const BrokenDate &date) noexcept;

/** Notes that the pilot typed the maximum temperature of @p date. */
void
MarkMosmixManualEntry(ProfileMap &profile, const BrokenDate &date);

/**
 * Does an entered maximum temperature (kelvin) count as the pilot's
 * own?  It does unless it is the forecast that was shown.
 */
[[gnu::const]] bool
IsMosmixManualEntry(std::optional<double> forecast, double entered) noexcept;

/**
 * May a forecast that arrives now replace the value of the row?  Only
 * while the row still shows @p created, the value it was created with
 * (both in the user's unit): a value the pilot typed is never
 * overwritten.
 */
[[gnu::const]] bool
CanShowMosmixForecast(double shown, double created) noexcept;
