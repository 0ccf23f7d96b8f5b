#pragma once

#include "MovingMap/ScreenStopWatch.hpp"
#include "Foundation/Util/Hook.hpp"

/**
 * Every map frame that ScreenStopWatch::Finish() ends, with its markers
 * still readable and the end time (UI thread).  The frame benchmark
 * installs it; default: nothing.
 */
inline Hook<void(const ScreenStopWatch &watch, ScreenStopWatch::TimePoint end)>
map_frame_timed{[](const ScreenStopWatch &, ScreenStopWatch::TimePoint) {}};
