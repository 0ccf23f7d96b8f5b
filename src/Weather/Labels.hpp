#pragma once

#include <cstddef>
#include <utility>

class DataFieldEnum;
class WndProperty;

/*
 * Texts and pickers that every forecast kind's controls share.  Every
 * buffer is cut at a whole UTF-8 character when the text does not fit.
 */

/** "%02u:00 UTC (%s)", with "AUTO:" first when @p automatic. */
void
FormatUtcHourLabel(char buffer[64], bool automatic, unsigned hour,
                   const char *relative) noexcept;

/** "%02u:%02u (%s)", "AUTO: %02u:%02u (%s)", or "AUTO:" alone without a
    valid time. */
void
FormatLocalTimeLabel(char buffer[64], bool automatic, bool valid,
                     unsigned hour, unsigned minute,
                     const char *relative) noexcept;

/** "+2:05" for 125, "-0:45" for -45; nothing for a null buffer or size 0. */
void
FormatRelativeTime(char *buffer, std::size_t size, int minutes) noexcept;

/** Into -720..720 by a day. */
[[gnu::const]] constexpr int
WrapMinutesOfDay(int minutes) noexcept
{
  if (minutes < -720)
    return minutes + 1440;
  if (minutes > 720)
    return minutes - 1440;
  return minutes;
}

/** The text, or "%s  %s" with "[no data]" without data; "" for an empty
    text. */
void
AppendNoDataMark(char dst[64], const char *text, bool has_data) noexcept;

void
FormatLevelLabel(char buffer[64], const char *format, unsigned hpa,
                 int metres) noexcept;

void
FormatTwoTexts(char buffer[64], const char *format, const char *text1,
               const char *text2) noexcept;

/**
 * The combo picker over @p field with "Auto" first and, with @p with_now,
 * "Now"; @p select_auto starts on "Auto" instead of the field's value.
 * Codes: 0 cancelled, 1 "Auto", 2 "Now", 3 an entry (the second value is
 * its position in the field), 4 the @p extra_button.
 */
std::pair<int, unsigned>
ShowWeatherComboPicker(const char *caption, DataFieldEnum &field,
                       bool with_now, const char *extra_button = nullptr,
                       bool select_auto = false);

/** Makes @p row a read-only row of one entry with @p text. */
void
SetSingleChoiceRow(WndProperty *row, const char *text, bool enabled);
