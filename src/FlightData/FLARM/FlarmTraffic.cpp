#include "FlarmTraffic.hpp"

#include <type_traits>

static_assert(std::is_trivially_copyable_v<FlarmTraffic>);

void
FlarmTraffic::Clear(FlarmId _id) noexcept
{
  *this = FlarmTraffic{};
  location = GeoPoint::Invalid();
  id = _id;
}
