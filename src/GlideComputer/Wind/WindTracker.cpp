#include "WindTracker.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

void
WindTracker::Reset() noexcept
{
  circling_wind.Reset();
  kalman.Reset();
  {
    const std::lock_guard lock{mutex};
    history.Reset();
  }
  zig_zag_active = false;
}

void
WindTracker::Estimate(const ComputerSettings &settings, const GlidePolar &polar,
                      const MoreData &basic, DerivedInfo &calculated) noexcept
{
  const WindSettings &ws = settings.wind;
  if (!ws.circling_wind && !ws.zig_zag_wind) {
    calculated.estimated_wind_available.Clear();
    return;
  }

  if (!calculated.flight.flying)
    return;

  const double min_sink_speed = polar.IsValid() ? polar.GetVMin() : 0;

  if (ws.circling_wind) {
    const auto r = circling_wind.Update(basic, calculated.circling,
                                        min_sink_speed);
    if (r.quality > 0) {
      const std::lock_guard lock{mutex};
      history.AddMeasurement(basic, r.wind, r.quality);
    }
  }

  if (ws.zig_zag_wind && basic.airspeed_available && basic.airspeed_real) {
    const double threshold = polar.IsValid() ? polar.GetVMin() / 2 : 10;
    if (basic.true_airspeed > threshold) {
      const auto r = kalman.Update(basic, calculated);
      if (r.quality > 0) {
        {
          const std::lock_guard lock{mutex};
          history.AddMeasurement(basic, r.wind, r.quality);
        }
        calculated.estimated_wind = r.wind;
        calculated.estimated_wind_available.Update(basic.clock);
        zig_zag_active = true;
      }
    }
    if (zig_zag_active)
      return;
  } else
    zig_zag_active = false;

  const std::lock_guard lock{mutex};
  history.RefreshEstimate(basic, calculated);
}

void
WindTracker::Select(const ComputerSettings &settings, const MoreData &basic,
                    DerivedInfo &calculated) const noexcept
{
  const WindSettings &ws = settings.wind;
  using Source = DerivedInfo::WindSource;

  if (calculated.estimated_wind_available &&
      calculated.estimated_wind_available.IsNewerThan(ws.manual_wind_available)) {
    calculated.wind = calculated.estimated_wind;
    calculated.wind_available = calculated.estimated_wind_available;
    calculated.wind_source = zig_zag_active ? Source::ZIGZAG : Source::CIRCLING;
  } else if (ws.external_wind && basic.external_wind_available &&
             basic.external_wind_available.IsNewerThan(ws.manual_wind_available)) {
    calculated.wind = basic.external_wind;
    calculated.wind_available = basic.external_wind_available;
    calculated.wind_source = Source::EXTERNAL;
  } else if (ws.manual_wind_available) {
    calculated.wind = ws.manual_wind;
    calculated.wind_available = ws.manual_wind_available;
    calculated.wind_source = Source::MANUAL;
  } else {
    calculated.wind_available.Clear();
    calculated.wind_source = Source::NONE;
  }
}

void
WindTracker::HeadWind(const MoreData &basic, DerivedInfo &calculated) noexcept
{
  if (calculated.wind_available) {
    const Angle heading = basic.attitude.heading_available
      ? basic.attitude.heading
      : basic.track;
    calculated.head_wind = calculated.wind.norm *
      (calculated.wind.bearing - heading).cos();
    calculated.head_wind_available.Update(basic.clock);
  } else
    calculated.head_wind_available.Clear();
}
