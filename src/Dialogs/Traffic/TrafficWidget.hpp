#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>

#include <memory>
#include <string_view>

struct TrafficList;

/** The radar range of zoom index @p index, metres; above 5 gives 2000. */
[[gnu::const]] unsigned
GetTrafficRadarRange(unsigned index) noexcept;

/**
 * The smallest zoom index 0..4 whose range covers the farthest target
 * (only targets in alarm while one is); 4 when none does.
 */
[[gnu::pure]] unsigned
GetTrafficAutoZoomIndex(const TrafficList &traffic, bool warning) noexcept;

/** Which of the page's buttons are enabled. */
struct TrafficButtonStates {
  bool zoom_in, zoom_out, previous, next, details;

  constexpr bool operator==(const TrafficButtonStates &) const noexcept = default;
};

[[gnu::const]] TrafficButtonStates
GetTrafficButtonStates(bool warning, unsigned zoom_index,
                       unsigned target_count) noexcept;

/**
 * What a gesture on the radar does: a "Traffic" event argument, "auto
 * zoom on" for "UD", null for a gesture the page does not know (it goes
 * to the input events).
 */
[[gnu::pure]] const char *
GetTrafficGestureAction(std::string_view gesture) noexcept;

/** The seven corners of the task direction arrow around @p centre,
    pointing @p angle (screen, clockwise from up), @p size pixels long. */
[[gnu::pure]] std::array<PixelPoint, 7>
GetTaskDirectionArrow(PixelPoint centre, Angle angle, unsigned size) noexcept;

/** The full-screen "Traffic" page: the radar with its buttons. */
std::unique_ptr<Widget>
CreateTrafficWidget();

/** Runs an argument of the "Traffic" input event on the shown page;
    false without one. */
bool
TrafficPageCommand(std::string_view argument);
