#pragma once
#include "Low/Low.hpp"
struct High : Low {};
