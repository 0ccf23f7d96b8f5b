#include "LogbookModel.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

const char *
LogbookColumnTitle(LogbookColumn kind) noexcept
{
  switch (kind) {
  case LogbookColumn::DATE: return TranslateText("Date");
  case LogbookColumn::TAKEOFF: return TranslateTextInContext("Logbook", "Takeoff");
  case LogbookColumn::LANDING: return TranslateTextInContext("Logbook", "Landing");
  case LogbookColumn::TIME: return TranslateText("Time");
  case LogbookColumn::LAUNCH: return TranslateTextInContext("Logbook", "L");
  case LogbookColumn::PLACE: return TranslateText("Place");
  case LogbookColumn::PILOT: return TranslateText("Pilot");
  case LogbookColumn::REGISTRATION: return TranslateText("Registration");
  case LogbookColumn::FREE: return TranslateText("Free");
  case LogbookColumn::DMST: return TranslateText("DMSt");
  case LogbookColumn::POINTS: return TranslateText("pts");
  }
  return "";
}

const char *
LogbookColumnSample(LogbookColumn kind) noexcept
{
  switch (kind) {
  case LogbookColumn::DATE: return "2026-07-14";
  case LogbookColumn::TAKEOFF:
  case LogbookColumn::LANDING: return "00:00";
  case LogbookColumn::TIME: return "10:00";
  case LogbookColumn::LAUNCH: return "W";
  case LogbookColumn::PLACE: return "MMMMMMMMMMMMMMM";
  case LogbookColumn::PILOT: return "MMMMMMMMMMMMMM";
  case LogbookColumn::REGISTRATION: return "D-KAAA";
  case LogbookColumn::FREE: return "1000 km";
  case LogbookColumn::DMST: return "1000 km T";
  case LogbookColumn::POINTS: return "1000";
  }
  return "";
}

std::vector<LogbookColumnLayout>
LayoutLogbookColumns(unsigned width,
                     const std::function<unsigned(LogbookColumn)> &column_width)
{
  using C = LogbookColumn;
  static constexpr C priority[N_LOGBOOK_COLUMNS] = {
    C::DATE, C::TAKEOFF, C::TIME, C::FREE, C::PLACE, C::POINTS, C::LANDING,
    C::DMST, C::PILOT, C::LAUNCH, C::REGISTRATION,
  };

  unsigned count = N_LOGBOOK_COLUMNS;
  for (; count > 3; --count) {
    unsigned sum = 0;
    for (unsigned i = 0; i < count; ++i)
      sum += column_width(priority[i]);
    if (sum <= width)
      break;
  }

  bool chosen[N_LOGBOOK_COLUMNS] = {};
  for (unsigned i = 0; i < count; ++i)
    chosen[unsigned(priority[i])] = true;

  std::vector<LogbookColumnLayout> columns;
  unsigned sum = 0;
  for (unsigned k = 0; k < N_LOGBOOK_COLUMNS; ++k) {
    if (!chosen[k])
      continue;
    const C kind = C(k);
    const unsigned w = column_width(kind);
    columns.push_back({kind, 0, w,
                       kind == C::FREE || kind == C::DMST || kind == C::POINTS});
    sum += w;
  }

  if (sum < width)
    for (auto &c : columns)
      if (c.kind == C::PLACE)
        c.width += width - sum;

  int x = 0;
  for (auto &c : columns) {
    c.x = x;
    x += int(c.width);
  }
  return columns;
}

static BrokenDateTime
ToLocal(const BrokenDateTime &utc, int offset) noexcept
{
  return utc.IsPlausible() ? utc.AddSeconds(std::int64_t(offset) * 60) : utc;
}

std::string
FormatLogbookLocalTime(const BrokenDateTime &utc, int utc_offset_minutes)
{
  if (!utc.IsPlausible())
    return "--:--";
  const BrokenDateTime t = ToLocal(utc, utc_offset_minutes);
  return fmt::format("{:02}:{:02}", t.hour, t.minute);
}

static char
ShapeLetter(DmstShape shape) noexcept
{
  switch (shape) {
  case DmstShape::QUADRILATERAL: return 'F';
  case DmstShape::TRIANGLE: return 'T';
  case DmstShape::OUT_AND_RETURN: return 'R';
  case DmstShape::NONE: break;
  }
  return ' ';
}

std::string
LogbookCellText(const LogbookEntry &e, LogbookColumn kind,
                int offset, const std::function<std::string(double)> &distance)
{
  switch (kind) {
  case LogbookColumn::DATE: {
    const BrokenDateTime t = ToLocal(e.takeoff, offset);
    return fmt::format("{:04}-{:02}-{:02}", t.year, t.month, t.day);
  }
  case LogbookColumn::TAKEOFF:
    return FormatLogbookLocalTime(e.takeoff, offset);
  case LogbookColumn::LANDING:
    return FormatLogbookLocalTime(e.landing, offset);
  case LogbookColumn::TIME:
    if (!e.HasDuration())
      return {};
    return fmt::format("{}:{:02}", e.GetDuration() / 3600,
                       e.GetDuration() / 60 % 60);
  case LogbookColumn::LAUNCH:
    return std::string(1, LaunchTypeLetter(e.launch));
  case LogbookColumn::PLACE:
    return e.takeoff_place;
  case LogbookColumn::PILOT:
    return e.pilot;
  case LogbookColumn::REGISTRATION:
    return e.registration;
  case LogbookColumn::FREE:
    return e.free_distance > 0 ? distance(e.free_distance) : std::string{};
  case LogbookColumn::DMST:
    if (!(e.dmst_distance > 0))
      return {};
    return fmt::format("{} {}", distance(e.dmst_distance), ShapeLetter(e.dmst_shape));
  case LogbookColumn::POINTS:
    return e.dmst_points > 0 ? fmt::format("{:.0f}", e.dmst_points) : std::string{};
  }
  return {};
}

bool
ApplyLogbookEdit(LogbookEntry &entry, const LogbookEdit &edit)
{
  const bool changed = entry.launch != edit.launch || entry.pilot != edit.pilot ||
    entry.copilot != edit.copilot || entry.remark != edit.remark;
  entry.launch = edit.launch;
  entry.pilot = edit.pilot;
  entry.copilot = edit.copilot;
  entry.remark = edit.remark;
  return changed;
}
