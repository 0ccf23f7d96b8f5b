#include "AnalysisText.hpp"
#include "GlideComputer/Convection/CuSonde.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "FlightData/ContestStatistics.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

/** Copies @p text cut at the buffer on a whole character. */
void
Store(char *buffer, std::size_t size, std::string_view text) noexcept
{
  const std::size_t n = std::min(text.size(), size - 1);
  text.copy(buffer, n);
  buffer[n] = 0;
  CropIncompleteUTF8(buffer);
}

/** printf into the buffer, then the cut character dropped. */
template<typename... Args>
void
Print(char *buffer, std::size_t size, const char *format,
      Args... args) noexcept
{
  snprintf(buffer, size, format, args...);
  CropIncompleteUTF8(buffer);
}

const char *
Vave() noexcept
{
  return TranslateTextInContext("Average velocity abbreviation", "Vave");
}

std::string
Duration(double seconds)
{
  char b[32];
  FormatTimeHHMM(b, std::chrono::seconds(long(seconds)));
  return b;
}

std::string
Distance(double metres)
{
  char b[32];
  FormatUserDistanceSmart(metres, b);
  return b;
}

std::string
TaskSpeed(double ms)
{
  char b[32];
  FormatUserTaskSpeed(ms, b);
  return b;
}

bool
Usable(char *buffer, std::size_t size) noexcept
{
  if (buffer == nullptr || size == 0)
    return false;
  *buffer = 0;
  return true;
}

} // namespace

void
FormatOptionalAltitude(char *buffer, std::size_t size, double height) noexcept
{
  if (!Usable(buffer, size))
    return;
  if (height > 0)
    Print(buffer, size, "%5.0f %s", Units::ToUserAltitude(height),
          Units::GetUserAltitudeUnitName());
  else
    Print(buffer, size, "%s", "---");
}

void
FormatBarographText(char *buffer, std::size_t size,
                    const FlightStatistics &fs) noexcept
{
  if (!Usable(buffer, size))
    return;

  /* these take the statistics lock themselves */
  const double bottom = Units::ToUserAltitude(fs.GetMinWorkingHeight());
  const double top = Units::ToUserAltitude(fs.GetMaxWorkingHeight());
  const char *unit = Units::GetUserAltitudeUnitName();

  const std::lock_guard lock{fs.mutex};
  const unsigned ceilings = fs.altitude_ceiling.GetCount();
  if (ceilings <= 1 || fs.altitude_base.IsEmpty())
    return;

  try {
    if (ceilings > 3)
      Store(buffer, size,
            fmt::format("{}:\r\n  {:.0f}-{:.0f} {}\r\n\r\n{}:\r\n  {:.0f} {}/hr",
                        TranslateText("Working band"), bottom, top, unit,
                        TranslateText("Ceiling trend"),
                        Units::ToUserAltitude(fs.altitude_ceiling.GetGradient()),
                        unit));
    else
      Store(buffer, size,
            fmt::format("{}:\r\n  {:.0f}-{:.0f} {}",
                        TranslateText("Working band"), bottom, top, unit));
  } catch (...) {
    *buffer = 0;
  }
}

void
FormatClimbText(char *buffer, std::size_t size,
                const FlightStatistics &fs) noexcept
{
  if (!Usable(buffer, size))
    return;

  const std::lock_guard lock{fs.mutex};
  const LeastSquares &t = fs.thermal_average;
  const unsigned n = t.GetCount();
  if (n == 0)
    return;

  const Unit unit = Units::GetUserVerticalSpeedUnit();
  const char *unit_name = Units::GetUnitName(unit);
  const double mean = Units::ToUserUnit(t.GetMeanY(), unit);
  if (n == 1)
    Print(buffer, size, "%s:\r\n  %3.1f %s", TranslateText("Avg. climb"),
          mean, unit_name);
  else
    Print(buffer, size, "%s:\r\n  %3.1f %s\r\n\r\n%s:\r\n  %3.2f %s/hr",
          TranslateText("Avg. climb"), mean, unit_name,
          TranslateText("Climb trend"),
          Units::ToUserUnit(t.GetGradient(), unit), unit_name);
}

void
FormatTaskSpeedText(char *buffer, std::size_t size,
                    const FlightStatistics &fs,
                    const GlidePolar &polar) noexcept
{
  if (!Usable(buffer, size) || !polar.IsValid())
    return;

  const std::lock_guard lock{fs.mutex};
  if (fs.task_speed.IsEmpty())
    return;

  const Unit unit = Units::GetUserTaskSpeedUnit();
  const char *unit_name = Units::GetUnitName(unit);
  try {
    Store(buffer, size,
          fmt::format("{}: {} {}\r\n{}: {} {}", Vave(),
                      int(Units::ToUserUnit(fs.task_speed.GetMeanY(), unit)),
                      unit_name, TranslateText("Vest"),
                      int(Units::ToUserUnit(polar.GetAverageSpeed(), unit)),
                      unit_name));
  } catch (...) {
    *buffer = 0;
  }
}

void
FormatPolarText(char *buffer, std::size_t size, const GlidePolar &polar,
                bool landscape) noexcept
{
  if (!Usable(buffer, size) || !polar.IsValid())
    return;

  const Unit speed = Units::GetUserSpeedUnit();
  const Unit vertical = Units::GetUserVerticalSpeedUnit();
  char mc[32];
  FormatUserVerticalSpeed(polar.GetMC(), mc);

  const char *format = landscape
    ? "{}:\r\n  {}\r\n  {} {} {}\r\n  {} {}\r\n\r\n{}:\r\n  {:.2f} {}\r\n  {} {} {}"
    : "{}:\r\n  {} {} {} {}\r\n  {} {}\r\n{}:\r\n  {:.2f} {} {} {} {}";
  /* TRANSLATORS: a value at a speed, as in "40 at 95 km/h" */
  const char *at = TranslateText("at");
  try {
    Store(buffer, size,
          fmt::format(fmt::runtime(format), TranslateText("L/D"),
                      int(polar.GetBestLD()), at,
                      int(Units::ToUserUnit(polar.GetVBestLD(), speed)),
                      Units::GetUnitName(speed), TranslateText("MC"), mc,
                      TranslateText("Min. sink"),
                      Units::ToUserUnit(polar.GetSMin(), vertical),
                      Units::GetUnitName(vertical), at,
                      int(Units::ToUserUnit(polar.GetVMin(), speed)),
                      Units::GetUnitName(speed)));
  } catch (...) {
    *buffer = 0;
  }
}

void
FormatMacCreadyText(char *buffer, std::size_t size,
                    const GlidePolar &polar) noexcept
{
  if (!Usable(buffer, size) || !polar.IsValid())
    return;

  const Unit speed = Units::GetUserSpeedUnit();
  const Unit task_speed = Units::GetUserTaskSpeedUnit();
  Print(buffer, size, "%s: %d %s\r\n%s: %d %s", TranslateText("Vopt"),
        int(Units::ToUserUnit(polar.GetVBestLD(), speed)),
        Units::GetUnitName(speed), Vave(),
        int(Units::ToUserUnit(polar.GetAverageSpeed(), task_speed)),
        Units::GetUnitName(task_speed));
}

void
FormatTemperatureText(char *buffer, std::size_t size,
                      const CuSonde &sonde) noexcept
{
  if (!Usable(buffer, size))
    return;

  char thermal[32], cloud[32];
  FormatOptionalAltitude(thermal, sizeof(thermal), sonde.thermal_height);
  FormatOptionalAltitude(cloud, sizeof(cloud), sonde.cloud_base);
  Print(buffer, size, "%s:\r\n  %s\r\n\r\n%s:\r\n  %s\r\n",
        TranslateText("Thermal height"), thermal,
        TranslateText("Cloud base"), cloud);
}

void
FormatTaskText(char *buffer, std::size_t size, const AnalysisTaskFigures &t,
               bool landscape) noexcept
{
  if (!Usable(buffer, size))
    return;

  if (!t.valid || t.distance_remaining < 0) {
    Print(buffer, size, "%s", TranslateText("No task"));
    return;
  }

  const double distance = Units::ToUserDistance(t.distance_remaining);
  const char *distance_unit = Units::GetUserDistanceUnitName();
  if (t.aat) {
    const std::string task_to_go = Duration(t.time_remaining);
    const std::string aat_to_go = Duration(t.aat_time_remaining);
    Print(buffer, size,
          landscape
          ? "%s:\r\n  %s\r\n%s:\r\n  %s\r\n%s:\r\n  %5.0f %s\r\n%s:\r\n  %5.0f %s\r\n"
          : "%s: %s\r\n%s: %s\r\n%s: %5.0f %s\r\n%s: %5.0f %s\r\n",
          TranslateText("Task to go"), task_to_go.c_str(),
          TranslateText("AAT to go"), aat_to_go.c_str(),
          TranslateText("Distance to go"), distance, distance_unit,
          TranslateText("Target speed"),
          Units::ToUserUnit(t.aat_target_speed, Units::GetUserTaskSpeedUnit()),
          Units::GetUserTaskSpeedUnitName());
  } else {
    const std::string task_to_go = Duration(t.time_remaining);
    Print(buffer, size, "%s: %s\r\n%s: %5.0f %s\r\n",
          TranslateText("Task to go"), task_to_go.c_str(),
          TranslateText("Distance to go"), distance, distance_unit);
  }
}

void
FormatContestText(char *buffer, std::size_t size,
                  const ContestStatistics &contest, unsigned kind,
                  bool landscape) noexcept
{
  if (!Usable(buffer, size))
    return;

  const auto &r = contest.result;
  const char *time_label = TranslateTextInContext("Status", "Time");
  const char *pts = TranslateText("pts");

  try {
    if (kind == 4 || kind == 5 || kind == 6) {
      /* OLC Plus scores result 2; XContest and DHV-XC result 0 */
      const ContestResult &s = kind == 4 ? r[2] : r[0];
      const char *format = kind == 4
        ? (landscape ? "%s:\r\n%s\r\n%s (FAI)\r\n%s:\r\n%.1f %s\r\n%s: %s\r\n%s: %s\r\n"
                     : "%s: %s\r\n%s (FAI)\r\n%s: %.1f %s\r\n%s: %s\r\n%s: %s\r\n")
        : (landscape ? "%s:\r\n%s (Free)\r\n%s (Triangle)\r\n%s:\r\n%.1f %s\r\n%s: %s\r\n%s: %s\r\n"
                     : "%s: %s (Free)\r\n%s (Triangle)\r\n%s: %.1f %s\r\n%s: %s\r\n%s: %s\r\n");
      Print(buffer, size, format, TranslateText("Distance"),
            Distance(r[0].distance).c_str(), Distance(r[1].distance).c_str(),
            TranslateText("Score"), s.score, pts, time_label,
            Duration(s.time).c_str(), TranslateText("Speed"),
            TaskSpeed(s.GetSpeed()).c_str());
      return;
    }

    const ContestResult &s = kind == 3 ? r[0] : r[IndexOfMaximum(r)];
    Print(buffer, size,
          landscape ? "%s:\r\n%s\r\n%s:\r\n%.1f %s\r\n%s: %s\r\n%s: %s\r\n"
                    : "%s: %s\r\n%s: %.1f %s\r\n%s: %s\r\n%s: %s\r\n",
          TranslateText("Distance"), Distance(s.distance).c_str(),
          TranslateText("Score"), s.score, pts, time_label,
          Duration(s.time).c_str(), TranslateText("Speed"),
          TaskSpeed(s.GetSpeed()).c_str());
  } catch (...) {
    *buffer = 0;
  }
}
