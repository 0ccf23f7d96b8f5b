#include "MovingMap/MapItemTexts.hpp"
#include "MovingMap/MapItem.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace {

/* the map treats elevations at or below this as unknown */
constexpr double MIN_KNOWN_ELEVATION = -10000;

std::string
Altitude(double value)
{
  std::array<char, 32> buffer;
  FormatUserAltitude(value, buffer);
  return buffer.data();
}

std::string
RelativeAltitude(double value)
{
  std::array<char, 32> buffer;
  FormatRelativeUserAltitude(value, buffer);
  return buffer.data();
}

/* cuts @p s to at most @p max bytes without splitting a UTF-8 character */
void
TruncateUtf8(std::string &s, std::size_t max) noexcept
{
  if (s.size() <= max)
    return;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
    --n;
  s.resize(n);
}

} // namespace

MapItemRowTexts
GetLocationRowTexts(const LocationMapItem &item)
{
  MapItemRowTexts texts;

  std::string distance = "---", direction = "---";
  if (item.vector.distance >= 0) {
    std::array<char, 32> buffer;
    FormatUserDistanceSmart(item.vector.distance, buffer);
    distance = buffer.data();
    FormatBearing(buffer.data(), buffer.size(), item.vector.bearing);
    direction = buffer.data();
  }
  texts.first = fmt::format("{}: {}, {}: {}", TranslateText("Distance"),
                            distance, TranslateText("Direction"), direction);

  texts.second = fmt::format("{}: {}", TranslateText("Elevation"),
                             item.elevation > MIN_KNOWN_ELEVATION
                             ? Altitude(item.elevation)
                             : std::string("---"));
  return texts;
}

bool
IsArrivalReachable(const ArrivalAltitudeMapItem &item) noexcept
{
  if (item.reach.validity == 2)
    return false;

  const double arrival = item.reach.validity == 1 ? item.reach.terrain
                                                  : item.reach.direct;
  const double above = item.elevation > MIN_KNOWN_ELEVATION
    ? arrival - item.elevation
    : arrival;
  return item.safety_height <= above;
}

MapItemRowTexts
GetArrivalAltitudeRowTexts(const ArrivalAltitudeMapItem &item)
{
  MapItemRowTexts texts;
  const bool elevation_known = item.elevation > MIN_KNOWN_ELEVATION;
  const auto &reach = item.reach;

  if (elevation_known)
    texts.first = fmt::format("{} {}, ",
                              RelativeAltitude(reach.direct - item.elevation),
                              TranslateText("AGL"));
  texts.first += fmt::format("{} {}", Altitude(reach.direct),
                             TranslateText("MSL"));

  if (reach.validity == 1 && reach.terrain != reach.direct) {
    texts.second = fmt::format("{}: ", TranslateText("around terrain"));
    if (elevation_known)
      texts.second += fmt::format("{} {}, ",
                                  RelativeAltitude(reach.terrain - item.elevation),
                                  TranslateText("AGL"));
    texts.second += fmt::format("{} {}, ", Altitude(reach.terrain),
                                TranslateText("MSL"));
  } else if (elevation_known &&
             reach.direct >= item.elevation + item.safety_height &&
             reach.validity == 2) {
    texts.second = fmt::format("{} ",
                               TranslateText("Unreachable due to terrain."));
  }
  texts.second += TranslateText("Arrival altitude");
  return texts;
}

MapItemRowTexts
GetThermalRowTexts(const ThermalSource &thermal, double now,
                   RoughTimeDelta utc_offset)
{
  MapItemRowTexts texts;
  texts.first = TranslateText("Thermal");

  std::array<char, 32> lift;
  FormatUserVerticalSpeed(thermal.lift_rate, lift, true, true);

  double age = now - thermal.time;
  if (age < 0)
    /* the thermal of the day before */
    age += 24 * 3600;

  std::array<char, 32> ago;
  FormatTimeSpan(ago, std::chrono::seconds(long(age)), 1);

  std::array<char, 32> time;
  FormatLocalTimeHHMM(time, thermal.time, utc_offset);

  texts.second = fmt::format(fmt::runtime(TranslateText("{}: {} - left {} ago ({})")),
                             TranslateText("Avg. lift"), lift.data(),
                             ago.data(), time.data());
  return texts;
}

std::string
FormatRaspValue(double value, UnitGroup group, bool valid)
{
  if (!valid)
    return {};

  std::string text;
  if (group == UnitGroup::NONE) {
    text = fmt::format("{:.1f}", value);
  } else {
    const Unit unit = Units::GetUserUnitByGroup(group);
    const double v = Units::ToUserUnit(value, unit);
    const bool large = std::fabs(v) >= 100;
    if (group == UnitGroup::VERTICAL_SPEED)
      text = large ? fmt::format("{:+.0f} {}", v, Units::GetUnitName(unit))
                   : fmt::format("{:+.1f} {}", v, Units::GetUnitName(unit));
    else
      text = large ? fmt::format("{:.0f} {}", v, Units::GetUnitName(unit))
                   : fmt::format("{:.1f} {}", v, Units::GetUnitName(unit));
  }

  TruncateUtf8(text, 31);
  return text;
}
