#pragma once

#include "Foundation/Util/TestSeam.hpp"

#include <chrono>

namespace UI {

/**
 * After every frame the top window presented (UI thread): when its paint
 * began and when the buffer swap returned.  The frame benchmark installs
 * it; default: nothing.
 */
inline TestSeam<void(std::chrono::steady_clock::time_point begin,
                 std::chrono::steady_clock::time_point end)> frame_presented{
  [](std::chrono::steady_clock::time_point,
     std::chrono::steady_clock::time_point) {}};

} // namespace UI
