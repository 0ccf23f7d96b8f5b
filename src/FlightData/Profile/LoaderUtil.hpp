#pragma once

#include "ProfileMap.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstdint>
#include <string_view>

/* small readers shared by the settings loaders */
namespace Profile::Detail {

/** A signed integer of which only the low byte is kept. */
inline bool
GetLowByte(const ProfileMap &map, std::string_view key, std::uint8_t &value) noexcept
{
  long i;
  if (!map.GetLong(key, i))
    return false;
  value = static_cast<std::uint8_t>(i);
  return true;
}

/** An unsigned value in tenths. */
inline bool
GetTenths(const ProfileMap &map, std::string_view key, double &value) noexcept
{
  unsigned i;
  if (!map.GetUnsigned(key, i))
    return false;
  value = i / 10.;
  return true;
}

template<std::size_t N>
inline bool
GetText(const ProfileMap &map, std::string_view key, StaticString<N> &value) noexcept
{
  return map.GetCString(key, value.buffer(), N);
}

} // namespace Profile::Detail
