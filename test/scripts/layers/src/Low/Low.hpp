#pragma once
#include "Base/Base.hpp"
// system headers, not ours: none of them is a file under src/
#include <vector>
#include <SDL.h>
#include <fmt/format.h>
#include <boost/json.hpp>
struct Low : Base {};
