#pragma once

#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

/** A value between a minimum and a maximum as a filled capsule with an
    optional text over it. */
class ProgressBar : public PaintWindow {
  std::uint32_t min_value = 0, max_value = 0, value = 0, step_size = 1;

  StaticString<256> text;

  /** loaded with the first text */
  Font font;

public:
  /** Value 0, step 1. */
  void SetRange(std::uint32_t min_value, std::uint32_t max_value) noexcept;
  void SetValue(std::uint32_t value) noexcept;
  void SetStep(std::uint32_t size) noexcept;
  /** Adds the step to the value (not clamped). */
  void Step() noexcept;

  std::uint32_t GetValue() const noexcept { return value; }
  std::uint32_t GetMin() const noexcept { return min_value; }
  std::uint32_t GetMax() const noexcept { return max_value; }
  std::uint32_t GetStep() const noexcept { return step_size; }

  std::string_view GetText() const noexcept { return text; }

  /**
   * At most 255 bytes, cut at a character boundary.  The first text
   * loads the font (10 points); throws when it cannot be loaded.
   */
  void SetText(std::string_view text);

  /** The same; null means empty. */
  void SetText(const char *_text) {
    SetText(_text != nullptr ? std::string_view(_text) : std::string_view());
  }

  /**
   * @p value clamped to the range, scaled to @p length; 0 for an empty
   * range.
   */
  [[gnu::const]] static unsigned
  ScaleValue(std::uint32_t value, std::uint32_t min_value,
             std::uint32_t max_value, unsigned length) noexcept;

  /**
   * A capsule with a black outline in @p background (white by default),
   * filled in blue from the left; a fill narrower than the inner height
   * is drawn as a band of its own height, so it grows from a circle.
   * @return the x of the filled part's right edge
   */
  static int DrawFramed(Canvas &canvas, const PixelRect &rc,
                        std::uint32_t value, std::uint32_t min_value,
                        std::uint32_t max_value,
                        std::optional<Color> background = {}) noexcept;

  /**
   * A plain bar: @p done (green by default) left of the value, @p rest
   * (white by default) right of it.
   * @return the x between the two
   */
  static int DrawBar(Canvas &canvas, const PixelRect &rc, std::uint32_t value,
                     std::uint32_t min_value, std::uint32_t max_value,
                     std::optional<Color> done = {},
                     std::optional<Color> rest = {}) noexcept;

  /* PaintWindow */
  void OnPaint(Canvas &canvas) override;
};
