#pragma once
#include "Base/Base.hpp"
#include <vector>
struct Low : Base {};
