#pragma once

#include "MovingMap/ScreenStopWatch.hpp"
#include "Foundation/Util/TestSeam.hpp"

/**
 * Every map frame that ScreenStopWatch::Finish() ends, with its markers
 * still readable and the end time (UI thread).  The frame benchmark
 * installs it; default: nothing.
 */
inline TestSeam<void(const ScreenStopWatch &watch, ScreenStopWatch::TimePoint end)>
map_frame_timed{[](const ScreenStopWatch &, ScreenStopWatch::TimePoint) {}};
