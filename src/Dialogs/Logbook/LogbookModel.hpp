#pragma once

#include "RecordingLogbook/LogbookEntry.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/** The columns of the log book list. */
enum class LogbookColumn : std::uint8_t {
  DATE, TAKEOFF, LANDING, TIME, LAUNCH, PLACE, PILOT, REGISTRATION,
  FREE, DMST, POINTS,
};

static constexpr unsigned N_LOGBOOK_COLUMNS = 11;

struct LogbookColumnLayout {
  LogbookColumn kind;
  int x;
  unsigned width;
  bool right_aligned;
};

/** The column's title (translated). */
const char *
LogbookColumnTitle(LogbookColumn kind) noexcept;

/** The text whose width a column needs. */
const char *
LogbookColumnSample(LogbookColumn kind) noexcept;

/**
 * The columns that fit @p width: as many as fit in the priority order
 * (at least three), shown in kind order; the place takes the spare
 * width.
 *
 * @param column_width the width of a column of each kind, padding
 * included
 */
std::vector<LogbookColumnLayout>
LayoutLogbookColumns(unsigned width,
                     const std::function<unsigned(LogbookColumn)> &column_width);

/**
 * The cell text of an entry.
 *
 * @param utc_offset_minutes the user's offset of the local time
 * @param distance formats a distance (metres) in the user's unit
 */
std::string
LogbookCellText(const LogbookEntry &entry, LogbookColumn kind,
                int utc_offset_minutes,
                const std::function<std::string(double)> &distance);

/** "HH:MM" of the local time, "--:--" when not plausible. */
std::string
FormatLogbookLocalTime(const BrokenDateTime &utc, int utc_offset_minutes);

/** What the pilot may correct in the flight dialog. */
struct LogbookEdit {
  LaunchType launch;
  std::string pilot, copilot, remark;
};

/** Applies @p edit; true when anything changed. */
bool
ApplyLogbookEdit(LogbookEntry &entry, const LogbookEdit &edit);
