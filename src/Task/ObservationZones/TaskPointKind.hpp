#pragma once

#include "TaskGlide/TaskPointFactoryType.hpp"
#include "Task/ObservationZones/ObservationZonePoint.hpp"

#include <memory>

/**
 * The zone a point kind makes at the location.  @p size is the start, turn point
 * or finish size that the task rules chose for the kind (a line's length, else a
 * radius); kinds of fixed size ignore it.
 */
std::unique_ptr<ObservationZonePoint> CreateObservationZone(TaskPointFactoryType type,
                                                            const GeoPoint &location,
                                                            double size);
