#include "XCThermAutoSwitch.hpp"

#include <algorithm>

void
XCThermAutoSwitch::SetLayers(std::vector<LayerInfo> list)
{
  std::stable_sort(list.begin(), list.end(),
                   [](const LayerInfo &a, const LayerInfo &b) {
                     if (a.above_ground != b.above_ground)
                       return !a.above_ground;
                     return a.altitude < b.altitude;
                   });
  layers = std::move(list);

  thresholds.clear();
  for (std::size_t i = 1; i < layers.size() && !layers[i].above_ground; ++i)
    thresholds.push_back((double(layers[i - 1].altitude) +
                          double(layers[i].altitude)) / 2);

  candidate = -1;
  candidate_start = -1;
  if (position >= int(layers.size()))
    position = -1;
}

int
XCThermAutoSwitch::GetBand(double altitude) const noexcept
{
  const auto k = std::count_if(layers.begin(), layers.end(),
                               [](const LayerInfo &l) {
                                 return !l.above_ground;
                               });
  if (k == 0)
    return -1;
  const auto below = std::count_if(thresholds.begin(), thresholds.end(),
                                   [altitude](double t) {
                                     return t <= altitude;
                                   });
  return int(std::min(below, k - 1));
}

void
XCThermAutoSwitch::SetCurrentLayer(unsigned layer) noexcept
{
  const auto i = std::find_if(layers.begin(), layers.end(),
                              [layer](const LayerInfo &l) {
                                return l.layer == layer;
                              });
  position = i != layers.end() ? int(i - layers.begin()) : -1;
  candidate = -1;
  candidate_start = -1;
}

void
XCThermAutoSwitch::SetHours(std::vector<unsigned> list)
{
  std::sort(list.begin(), list.end());
  hours = std::move(list);
  hour_position = hours.empty() ? -1 : 0;
}

void
XCThermAutoSwitch::SetLayerFixed(bool value) noexcept
{
  if (value == layer_fixed)
    return;
  layer_fixed = value;
  /* the band in which it was fixed is the next one seen */
  fixed_band = -1;
}

void
XCThermAutoSwitch::FixLayer() noexcept
{
  layer_fixed = true;
  fixed_band = last_band;
  candidate = -1;
  candidate_start = -1;
}

unsigned
XCThermAutoSwitch::TargetHour(unsigned hour, unsigned minute) noexcept
{
  return minute > 44 ? (hour + 1) % 24 : hour % 24;
}

void
XCThermAutoSwitch::Update(double gps_altitude, double pressure_altitude,
                          unsigned hour, unsigned minute, double fix_time)
{
  if (!enabled)
    return;

  if (gps_altitude >= 0)
    AltitudeStep(gps_altitude, fix_time);
  else if (pressure_altitude >= 0)
    AltitudeStep(pressure_altitude, fix_time);

  TimeStep(hour, minute);
}

void
XCThermAutoSwitch::ApplyAltitudeNow(double altitude)
{
  layer_fixed = false;
  fixed_band = -1;
  candidate = -1;
  candidate_start = -1;

  if (!enabled || altitude < 0)
    return;
  const int band = GetBand(altitude);
  if (band < 0)
    return;
  last_band = band;
  Choose(band);
}

void
XCThermAutoSwitch::Choose(int band)
{
  position = band;
  candidate = -1;
  candidate_start = -1;
  if (layer_chosen)
    layer_chosen(layers[band].layer);
}

void
XCThermAutoSwitch::AltitudeStep(double altitude, double t)
{
  const int band = GetBand(altitude);
  if (layers.empty() || band < 0)
    return;
  last_band = band;

  if (layer_fixed) {
    if (fixed_band < 0) {
      fixed_band = band;
      return;
    }
    if (band == fixed_band)
      return;
    /* the pilot has left the band in which the layer was chosen */
    layer_fixed = false;
    fixed_band = -1;
  }

  if (band == position) {
    candidate = -1;
    candidate_start = -1;
    return;
  }

  if (band == candidate) {
    if (t >= 0 && candidate_start >= 0) {
      /* the fix time went back (midnight, a replay started again):
         the wait starts again from there */
      if (t < candidate_start) {
        candidate_start = t;
        return;
      }
      if (t - candidate_start < WAIT)
        return;
    }
    Choose(band);
    return;
  }

  candidate = band;
  candidate_start = t;
}

void
XCThermAutoSwitch::TimeStep(unsigned hour, unsigned minute)
{
  const int target = int(TargetHour(hour, minute));

  if (time_fixed) {
    if (last_auto_hour < 0) {
      /* the first clock seen after the pilot chose: the hour that it
         was chosen in */
      last_auto_hour = target;
      return;
    }
    if (target == last_auto_hour)
      return;
    /* the clock has moved on to another hour */
    time_fixed = false;
  } else if (target == last_auto_hour)
    return;

  last_auto_hour = target;
  const auto i = std::find(hours.begin(), hours.end(), unsigned(target));
  if (i != hours.end())
    hour_position = int(i - hours.begin());
  if (hour_chosen)
    hour_chosen(unsigned(target));
}
