#pragma once

#include <chrono>

namespace Lua {

/** The bound of a whole transfer of a script's request (default 30 s);
    tests shorten it. */
void SetHttpTimeout(std::chrono::milliseconds timeout) noexcept;

} // namespace Lua
