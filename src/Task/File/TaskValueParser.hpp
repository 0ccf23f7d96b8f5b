#pragma once

#include <optional>
#include <string_view>

/*
 * Value readers of the task file formats.  They never depend on the locale
 * and never give NaN or infinity.
 */

/**
 * The leading integer of the text as C's strtol() reads it: white space, an
 * optional sign, digits; trailing characters are ignored, no digits give 0,
 * and values beyond the range are clamped.
 */
[[gnu::pure]] long long
ParseLeadingInteger(std::string_view text) noexcept;

/**
 * The leading decimal number of the text (white space, optional sign,
 * digits, fraction, exponent); no digits give 0.  Nothing for NaN and
 * infinity, which a task file must not carry.
 */
[[gnu::pure]] std::optional<double>
ParseLeadingReal(std::string_view text) noexcept;

/**
 * "H:M" with unsigned decimal hours (at most 23) and minutes (at most 59)
 * and nothing else, as seconds of the day.
 */
[[gnu::pure]] std::optional<unsigned>
ParseTimeOfDayHHMM(std::string_view text) noexcept;

/**
 * Does the number that ParseLeadingInteger() (with @p integer) or
 * ParseLeadingReal() reads take the whole text, blanks before and after
 * it aside?  False for trailing text ("47,86833333", "12abc") and for a
 * text without digits ("W121.455", "").
 */
[[gnu::pure]] bool
IsWholeNumber(std::string_view text, bool integer) noexcept;
