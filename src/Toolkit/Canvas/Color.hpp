#pragma once

#include <cstdint>

/** Red, green, blue and alpha as floats in 0..1. */
class Color {
  float r = 0, g = 0, b = 0, a = 1;

public:
  constexpr Color() noexcept = default;

  /** From 8-bit channels. */
  constexpr Color(uint8_t red, uint8_t green, uint8_t blue,
                  uint8_t alpha = 0xff) noexcept
    :r(red / 255.f), g(green / 255.f), b(blue / 255.f), a(alpha / 255.f) {}

  static constexpr Color FromFloats(float red, float green, float blue,
                                    float alpha = 1.f) noexcept {
    Color c;
    c.r = red;
    c.g = green;
    c.b = blue;
    c.a = alpha;
    return c;
  }

  constexpr float Red() const noexcept { return r; }
  constexpr float Green() const noexcept { return g; }
  constexpr float Blue() const noexcept { return b; }
  constexpr float Alpha() const noexcept { return a; }

  constexpr Color WithAlpha(uint8_t alpha) const noexcept {
    return FromFloats(r, g, b, alpha / 255.f);
  }

  /** Channels as bytes, truncated. */
  static constexpr uint8_t ToByte(float c) noexcept {
    return c <= 0 ? 0 : c >= 1 ? 255 : uint8_t(c * 255);
  }

  constexpr uint8_t RedByte() const noexcept { return ToByte(r); }
  constexpr uint8_t GreenByte() const noexcept { return ToByte(g); }
  constexpr uint8_t BlueByte() const noexcept { return ToByte(b); }
  constexpr uint8_t AlphaByte() const noexcept { return ToByte(a); }

  /** Each colour byte v becomes (v >> 1) | 0x80; opaque. */
  constexpr Color Highlight() const noexcept {
    return Color(uint8_t((RedByte() >> 1) | 0x80),
                 uint8_t((GreenByte() >> 1) | 0x80),
                 uint8_t((BlueByte() >> 1) | 0x80));
  }

  /** Each colour byte v becomes v >> 1; opaque. */
  constexpr Color Shadow() const noexcept {
    return Color(uint8_t(RedByte() >> 1), uint8_t(GreenByte() >> 1),
                 uint8_t(BlueByte() >> 1));
  }

  /** Compares red, green and blue only. */
  constexpr bool SameRGB(const Color &o) const noexcept {
    return r == o.r && g == o.g && b == o.b;
  }

  constexpr bool operator==(const Color &) const noexcept = default;
};

inline constexpr Color COLOR_BLACK{0, 0, 0};
inline constexpr Color COLOR_WHITE{0xff, 0xff, 0xff};
inline constexpr Color COLOR_TRANSPARENT = Color::FromFloats(0, 0, 0, 0);
