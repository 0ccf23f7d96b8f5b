#pragma once

#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <cstdint>

/*
 * The value entry dialogs: a digit entry (or two) with "OK", "Cancel"
 * and where it applies "Reset", "Now" and "Clear".  Each gives true when
 * ended with OK, with the value written back; else the value is left.
 */

bool
DateEntryDialog(const char *caption, BrokenDate &value, bool nullable);

/** @p minutes: minutes since midnight UTC, 0xFFFF for none; shown with
    @p utc_offset_minutes added. */
bool
TimeEntryDialog(const char *caption, std::uint16_t &minutes,
                int utc_offset_minutes, bool nullable);

bool
AngleEntryDialog(const char *caption, Angle &value);

bool
NumberEntryDialog(const char *caption, int &value, unsigned length);

bool
NumberEntryDialog(const char *caption, unsigned &value, unsigned length);

bool
GeoPointEntryDialog(const char *caption, GeoPoint &value,
                    CoordinateFormat format, bool nullable);

/** Adds the offset in minutes and wraps into the day; 0xFFFF stays. */
[[gnu::const]] std::uint16_t
AddTimeOffset(std::uint16_t minutes, int offset) noexcept;
