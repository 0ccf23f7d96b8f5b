#pragma once

#include "Foundation/Units/Unit.hpp"

#include <cstddef>
#include <span>

/*
 * Values converted from system units to the user's units and written with
 * the decimals that suit the quantity.  The texts are not translated.
 * Every function cuts its text to the buffer it is given (to whole UTF-8
 * characters); 32 bytes hold every text of a sane value.
 */

/** "%.*f %s" (or "%.*f" without the unit name). */
void
FormatUnitValue(std::span<char> buffer, double value, Unit unit,
                bool include_unit, int precision) noexcept;

/** One decimal below 100 (negative values included) if allowed, else none. */
void
FormatUserValueAuto(std::span<char> buffer, double value, Unit unit,
                    bool include_unit, bool allow_decimal) noexcept;

/** Rounded to whole units (halves away from zero), "+" shown if @p sign. */
void
FormatUnitInteger(std::span<char> buffer, double value, Unit unit,
                  bool include_unit, bool sign) noexcept;

/** One decimal, none in feet per minute. */
void
FormatUnitVerticalSpeed(std::span<char> buffer, double value, Unit unit,
                        bool include_unit, bool sign) noexcept;

/** One decimal up to 20, none above. */
void
FormatUnitWingLoading(char *buffer, std::size_t size, double value, Unit unit,
                      bool include_unit) noexcept;

/**
 * A distance that switches to metres (for km) or feet (for NM and mi)
 * while the value in that small unit is not above @p small_unit_limit,
 * with 0 decimals from @p precision_limit on, 1 above a tenth of it and 2
 * below.  Returns the unit used.
 */
Unit
FormatUnitDistanceSmart(std::span<char> buffer, double value, Unit unit,
                        bool include_unit, double small_unit_limit,
                        double precision_limit) noexcept;

/* the same in the user's current units */

void
FormatUserAltitude(double value, std::span<char> buffer,
                   bool include_unit = true) noexcept;

void
FormatRelativeUserAltitude(double value, std::span<char> buffer,
                           bool include_unit = true) noexcept;

void
FormatUserMass(double value, std::span<char> buffer,
               bool include_unit = true) noexcept;

void
FormatUserDistance(double value, std::span<char> buffer,
                   bool include_unit = true, int precision = 0) noexcept;

Unit
FormatUserDistanceSmart(double value, std::span<char> buffer,
                        bool include_unit = true,
                        double small_unit_limit = 0,
                        double precision_limit = 100) noexcept;

void
FormatUserSpeed(double value, std::span<char> buffer,
                bool include_unit = true, bool allow_decimal = true) noexcept;

void
FormatUserTaskSpeed(double value, std::span<char> buffer,
                    bool include_unit = true, bool allow_decimal = true) noexcept;

void
FormatUserVerticalSpeed(double value, std::span<char> buffer,
                        bool include_unit = true, bool sign = true) noexcept;

void
FormatUserWingLoading(double value, char *buffer, std::size_t size,
                      bool include_unit = true) noexcept;

/** The printf format of FormatUnitVerticalSpeed() for the user's unit. */
const char *
GetUserVerticalSpeedFormat(bool include_unit, bool sign) noexcept;

/** The step of vertical-speed entries in the user's unit. */
double
GetUserVerticalSpeedStep() noexcept;
