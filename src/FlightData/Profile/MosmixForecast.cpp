#include "MosmixForecast.hpp"
#include "ProfileMap.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <cmath>

namespace {

bool
HoldsDate(const ProfileMap &profile, const char *key, unsigned code) noexcept
{
  unsigned value;
  return profile.GetUnsigned(key, value) && value == code;
}

} // namespace

unsigned
MosmixDateCode(const BrokenDate &date) noexcept
{
  return date.year * 10000u + date.month * 100u + date.day;
}

bool
CanFetchMosmixForecast(const ProfileMap &profile, const BrokenDate &date) noexcept
{
  if (!date.IsPlausible())
    return false;
  const unsigned code = MosmixDateCode(date);
  return !HoldsDate(profile, "MosmixManualEntry", code) &&
    !HoldsDate(profile, "MosmixLastFetch", code);
}

std::optional<double>
LoadMosmixForecast(const ProfileMap &profile, const BrokenDate &date) noexcept
{
  if (!date.IsPlausible())
    return std::nullopt;

  const unsigned code = MosmixDateCode(date);
  double value;
  if (HoldsDate(profile, "MosmixManualEntry", code) ||
      !HoldsDate(profile, "MosmixLastFetch", code) ||
      !profile.GetDouble("MosmixForecast", value) || !(value > 0))
    return std::nullopt;
  return value;
}

void
MarkMosmixManualEntry(ProfileMap &profile, const BrokenDate &date)
{
  profile.SetUnsigned("MosmixManualEntry", MosmixDateCode(date));
}

bool
IsMosmixManualEntry(std::optional<double> forecast, double entered) noexcept
{
  return !forecast || std::fabs(entered - *forecast) > 0.01;
}

bool
CanShowMosmixForecast(double shown, double created) noexcept
{
  return std::fabs(shown - created) <= 0.01;
}
