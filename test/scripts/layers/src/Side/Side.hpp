#pragma once
#include "Base/Base.hpp"
struct Side : Base {};
