#include "RasterTile.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

bool
RasterTile::CheckVisibility(int x, int y, unsigned radius) noexcept
{
  request = false;

  if (IsEmpty())
    return false;

  const auto d = [](int a, unsigned b) {
    return std::llabs(int64_t(a) - int64_t(b));
  };

  const int64_t dx = std::min(d(x, xstart), d(x, xend));
  const int64_t dy = std::min(d(y, ystart), d(y, yend));
  distance = unsigned(std::min<int64_t>(std::max(dx, dy), UINT32_MAX));

  return distance <= radius || IsLoaded();
}
