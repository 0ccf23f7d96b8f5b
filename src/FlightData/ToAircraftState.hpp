#pragma once

struct AircraftState;
struct MoreData;
struct DerivedInfo;

/**
 * The compact aircraft state for the task, route and warning code, from the
 * basic and the calculated record.
 */
[[gnu::pure]] AircraftState
ToAircraftState(const MoreData &basic, const DerivedInfo &calculated) noexcept;
