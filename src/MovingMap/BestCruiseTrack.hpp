#pragma once

#include "Foundation/Geo/Angle.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

class Canvas;
struct DerivedInfo;
struct TaskLook;

/** Whether the best-cruise arrow has anything to show: not while
    climbing, and only with a valid task whose leg has a solved glide. */
[[gnu::pure]] bool
ShowsBestCruiseTrack(const DerivedInfo &calculated);

/**
 * The arrow towards the best cruise track of the current leg, around the
 * aircraft at @p pixel.
 */
void
DrawBestCruiseTrack(Canvas &canvas, const TaskLook &look,
                    Angle screen_rotation, PixelPoint pixel,
                    const DerivedInfo &calculated);
