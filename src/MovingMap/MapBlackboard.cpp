#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapFrameData.hpp"
#include "MovingMap/MapViewData.hpp"
#include "Device/FLARM/FlarmColors.hpp"

void
FadingTraffic::Update(const TrafficList &previous, const TrafficList &current,
                      double clock, const LongFadePredicate &long_fade)
{
  for (const FlarmTraffic &t : previous)
    if (t.valid.IsValid() && !targets.contains(t.id))
      targets.emplace(t.id, t);

  for (const FlarmTraffic &t : current)
    targets.erase(t.id);

  const uint64_t now = Validity::Import(clock);
  std::erase_if(targets, [&](const auto &entry) {
    const uint64_t stamp = entry.second.valid.ToInteger();
    if (stamp == 0 || stamp > now)
      return true;
    const uint64_t fade = long_fade && long_fade(entry.first)
      ? kLongFade : kShortFade;
    return now > stamp + fade;
  });
}

bool
MapBlackboard::IsLongFade(FlarmId id) const noexcept
{
  const FlarmId team = settings_computer.team_code.team_flarm_id;
  if (team.IsDefined() && id == team)
    return true;
  return LookupFlarmColor(id) != FlarmColor::NONE;
}

void
MapBlackboard::ReadBlackboard(const MoreData &basic,
                              const DerivedInfo &calculated)
{
  if (!settings_map.fade_traffic)
    fading_traffic.Clear();
  else
    fading_traffic.Update(Basic().flarm.traffic, basic.flarm.traffic,
                          basic.clock,
                          [this](FlarmId id) { return IsLongFade(id); });

  BaseBlackboard::ReadBlackboard(basic, calculated);
}

MapFrameData
GetMapFrameData(const MapBlackboard &blackboard) noexcept
{
  MapFrameData d;
  const MoreData &basic = blackboard.Basic();
  if (basic.location_available.IsValid())
    d.location = basic.location;
  if (basic.attitude.heading_available)
    d.heading = basic.attitude.heading;
  else if (basic.track_available)
    d.heading = basic.track;

  const DerivedInfo &calculated = blackboard.Calculated();
  if (calculated.wind_available.IsValid() && calculated.wind.norm >= 0.5)
    d.wind_bearing = calculated.wind.bearing;
  if (calculated.sun_data_available.IsValid())
    d.sun_azimuth = calculated.sun_data.azimuth;

  const MapSettings &settings = blackboard.GetMapSettings();
  d.terrain = settings.terrain;
  d.topography_enabled = settings.topography_enabled;
  d.ui_state = blackboard.GetUIState();
  return d;
}

void
MapBlackboardDeleter::operator()(MapBlackboard *blackboard) const noexcept
{
  delete blackboard;
}

MapBlackboardPtr
NewMapBlackboard()
{
  return MapBlackboardPtr{new MapBlackboard()};
}

MapViewData
GetMapViewData(const MapBlackboard &blackboard) noexcept
{
  MapViewData d;
  const MoreData &basic = blackboard.Basic();
  const DerivedInfo &calculated = blackboard.Calculated();
  const MapSettings &s = blackboard.GetMapSettings();

  d.circling = blackboard.GetUIState().IsCircling();
  if (basic.location_available.IsValid())
    d.location = basic.location;
  if (basic.track_available.IsValid())
    d.track = basic.track;
  if (basic.ground_speed_available.IsValid())
    d.ground_speed = basic.ground_speed;
  if (basic.attitude.heading_available.IsValid())
    d.heading = basic.attitude.heading;
  if (calculated.wind_available.IsValid() && calculated.wind.norm >= 0.5)
    d.wind_bearing = calculated.wind.bearing;

  d.min_sink_speed = calculated.glide_polar_task.GetVMin();

  d.circle_zoom_enabled = s.circle_zoom_enabled;
  d.auto_zoom_enabled = s.auto_zoom_enabled;
  d.max_auto_zoom_distance = s.max_auto_zoom_distance;
  d.glider_screen_position = s.glider_screen_position;
  d.cruise_orientation = s.cruise_orientation;
  d.circling_orientation = s.circling_orientation;
  d.map_shift_bias = s.map_shift_bias;
  d.cruise_scale = s.cruise_scale;
  d.circling_scale = s.circling_scale;
  d.topography_enabled = s.topography_enabled;
  return d;
}

void
SetMapViewScales(MapBlackboard &blackboard, double cruise_scale,
                 double circling_scale) noexcept
{
  MapSettings &s = blackboard.SetMapSettings();
  s.cruise_scale = cruise_scale;
  s.circling_scale = circling_scale;
}

void
DisableMapAutoZoom(MapBlackboard &blackboard) noexcept
{
  blackboard.SetMapSettings().auto_zoom_enabled = false;
}
