#include "MovingMap/MapView.hpp"

#include <algorithm>
#include <cmath>

double
LimitMapScale(double map_scale, const MapScaleLimits &limits) noexcept
{
  double upper = kMaxMapScale;
  if (limits.max_map_width > 0 && limits.max_map_width < kMaxMapScale)
    upper = limits.max_map_width;

  double lower = kMinMapScale;
  if (!limits.circling && limits.min_sink_speed > 0.8333333333333334)
    lower = 12 * limits.min_sink_speed;
  lower = std::min(lower, upper);

  return std::clamp(map_scale, lower, upper);
}

double
CalcAutoZoomMapScale(double distance, bool circling,
                     int32_t glider_screen_position,
                     double max_auto_zoom_distance) noexcept
{
  const int p = circling
    ? 50
    : 100 - ClampGliderScreenPosition(glider_screen_position);
  const double m = distance * 100 / (8 * p - 40);
  const double upper = std::max(kMinAutoZoomMapScale,
                                0.1 * max_auto_zoom_distance);
  return std::clamp(m, kMinAutoZoomMapScale, upper);
}

double
ZoomAnimationScale(double start, double target, double elapsed_ms) noexcept
{
  if (!(elapsed_ms < kZoomAnimationMs))
    return target;
  if (elapsed_ms < 0)
    elapsed_ms = 0;

  const double u = 1 - elapsed_ms / kZoomAnimationMs;
  const double f = 1 - u * u * u;
  const double a = std::log(start);
  return std::exp(a + (std::log(target) - a) * f);
}

Angle
CalcScreenAngle(const ScreenAngleInput &input) noexcept
{
  const Angle track = input.track.value_or(Angle::Zero());

  switch (input.orientation) {
  case MapOrientation::NORTH_UP:
    return Angle::Zero();
  case MapOrientation::TRACK_UP:
    return track;
  case MapOrientation::HEADING_UP:
    return input.heading.value_or(Angle::Zero());
  case MapOrientation::TARGET_UP:
    return input.target_bearing.value_or(track);
  case MapOrientation::WIND_UP:
    return input.wind_bearing.value_or(track);
  }

  return Angle::Zero();
}

PixelPoint
MapOffsetHistory::GetAverage() const noexcept
{
  int64_t x = 0, y = 0;
  for (const auto &p : offsets) {
    x += p.x;
    y += p.y;
  }
  return {int32_t(x / int(kSize)), int32_t(y / int(kSize))};
}

PixelPoint
CalcScreenOrigin(const ScreenPositionInput &in,
                 MapOffsetHistory &history) noexcept
{
  const PixelRect &r = in.rect;
  const PixelPoint center{(r.left + r.right) / 2, (r.top + r.bottom) / 2};

  if (in.circling || in.pan_mode)
    return center;

  const int p = ClampGliderScreenPosition(in.glider_screen_position);

  if (in.orientation != MapOrientation::NORTH_UP &&
      in.orientation != MapOrientation::WIND_UP)
    return {center.x, r.bottom + p * (r.top - r.bottom) / 100};

  std::optional<Angle> direction;
  if (p != 50) {
    if (in.bias == MapShiftBias::TRACK) {
      if (in.track && in.ground_speed > 8)
        direction = in.track;
    } else if (in.bias == MapShiftBias::TARGET) {
      direction = in.target_bearing;
    }
  }

  PixelPoint offset{0, 0};
  if (direction) {
    const double w = (50 - p) * 0.01;
    const Angle a = *direction - in.screen_angle;
    offset.x = int32_t(in.screen_size.width * w * a.sin());
    offset.y = int32_t(-(in.screen_size.height * w * a.cos()));
  }

  history.Add(offset);
  const PixelPoint average = history.GetAverage();
  return {center.x + average.x, center.y + average.y};
}

GeoPoint
CalcCirclingCenter(const GeoPoint &aircraft, const GeoPoint &thermal,
                   double map_scale) noexcept
{
  const double d = aircraft.Distance(thermal);
  if (d <= 2 * map_scale)
    return thermal;
  return aircraft.Interpolate(thermal, 2 * map_scale / d);
}
