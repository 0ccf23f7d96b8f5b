#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TestUtil {

/* A GNU MO catalogue image of the given original/translation pairs;
   @p swap writes it in the other byte order. */
inline std::vector<std::byte>
BuildMOImage(const std::vector<std::pair<std::string, std::string>> &entries,
             bool swap = false)
{
  const std::uint32_t n = entries.size();
  std::vector<std::byte> image(28 + 16 * n);

  auto put = [&](std::size_t offset, std::uint32_t value) {
    if (swap)
      value = __builtin_bswap32(value);
    std::memcpy(image.data() + offset, &value, 4);
  };
  auto add_string = [&](const std::string &s) {
    const std::uint32_t offset = image.size();
    for (char c : s)
      image.push_back(std::byte(c));
    image.push_back(std::byte{0});
    return offset;
  };

  put(0, 0x950412de);
  put(4, 0);
  put(8, n);
  put(12, 28);
  put(16, 28 + 8 * n);
  put(20, 0);
  put(24, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    put(28 + 8 * i, entries[i].first.size());
    put(28 + 8 * i + 4, add_string(entries[i].first));
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    put(28 + 8 * (n + i), entries[i].second.size());
    put(28 + 8 * (n + i) + 4, add_string(entries[i].second));
  }
  return image;
}

} // namespace TestUtil
