#pragma once

#include "TaskGlide/GlideResult.hpp"

struct AircraftState;
struct GlideSettings;
class GlidePolar;
class TaskPoint;
class OrderedTaskPoint;

/** The glide solution of one task point for the aircraft's altitude and wind. */
namespace TaskSolution {

/**
 * From the aircraft to the point (the point's remaining vector); arriving no
 * lower than the point's elevation figure or @p min_height.
 */
[[gnu::pure]] GlideResult GlideSolutionRemaining(const TaskPoint &point,
                                                 const AircraftState &state,
                                                 const GlideSettings &settings,
                                                 const GlidePolar &polar,
                                                 double min_height = 0) noexcept;

/** Along the point's planned leg. */
[[gnu::pure]] GlideResult GlideSolutionPlanned(const OrderedTaskPoint &point,
                                               const AircraftState &state,
                                               const GlideSettings &settings,
                                               const GlidePolar &polar,
                                               double min_height = 0) noexcept;

/** Along the part of the point's leg already flown. */
[[gnu::pure]] GlideResult GlideSolutionTravelled(const OrderedTaskPoint &point,
                                                 const AircraftState &state,
                                                 const GlideSettings &settings,
                                                 const GlidePolar &polar,
                                                 double min_height = 0) noexcept;

/** Gliding to the point at v_opt with the given sink rate, without climbs. */
[[gnu::pure]] GlideResult GlideSolutionSink(const TaskPoint &point,
                                            const AircraftState &state,
                                            const GlideSettings &settings,
                                            const GlidePolar &polar, double sink_rate) noexcept;

} // namespace TaskSolution
