#pragma once

#include <cstdint>

/** A colour as kept in the profile: red, green and blue bytes. */
struct RGB8Color {
  std::uint8_t red = 0, green = 0, blue = 0;

  constexpr RGB8Color() noexcept = default;
  constexpr RGB8Color(std::uint8_t _red, std::uint8_t _green,
                      std::uint8_t _blue) noexcept
    :red(_red), green(_green), blue(_blue) {}

  constexpr bool operator==(const RGB8Color &) const noexcept = default;
};
