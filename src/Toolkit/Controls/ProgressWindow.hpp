#pragma once

#include "LogoView.hpp"
#include "ProgressBar.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <cstdint>
#include <string_view>

/**
 * The full-screen progress display while data loads: the logo on white
 * and, in a band at the bottom, a progress bar with the message and,
 * once a value was set, the percentage.
 */
class ProgressWindow : public ContainerWindow {
  Color background_color = COLOR_WHITE;
  bool white = false;

  Bitmap border_bitmap;

  Font message_font;

  LogoView logo;

  StaticString<256> message;

  ProgressBar bar;

  unsigned message_font_height = 0;

  std::uint32_t min_value = 0, max_value = 0;
  bool show_percentage = false;

  PixelRect logo_rect, band_rect, bar_rect;

public:
  /**
   * Covers @p parent's client area, on top.  Needs the GL context;
   * throws when the font cannot be loaded.
   */
  explicit ProgressWindow(ContainerWindow &parent);
  ~ProgressWindow() noexcept override;

  std::string_view GetMessage() const noexcept { return message; }

  const ProgressBar &GetBar() const noexcept { return bar; }

  const PixelRect &GetLogoRect() const noexcept { return logo_rect; }
  const PixelRect &GetBandRect() const noexcept { return band_rect; }
  const PixelRect &GetBarRect() const noexcept { return bar_rect; }

  /** At most 255 bytes; line breaks become spaces. */
  void SetMessage(std::string_view text);

  /** The same; null means empty. */
  void SetMessage(const char *text) {
    SetMessage(text != nullptr ? std::string_view(text) : std::string_view());
  }

  /** A new range hides the percentage until the next value. */
  void SetRange(std::uint32_t min_value, std::uint32_t max_value);
  void SetValue(std::uint32_t value);
  void Step();

  /**
   * The rectangles for a client area @p rc whose message font is
   * @p font_height high: logo, band and bar.
   */
  static void CalcLayout(const PixelRect &rc, unsigned font_height,
                         PixelRect &logo, PixelRect &band,
                         PixelRect &bar) noexcept;

  /* Window */
  void OnResize(PixelSize new_size) override;

  /* PaintWindow */
  void OnPaint(Canvas &canvas) override;

private:
  void UpdateLayout() noexcept;
  void UpdateBarText();
};
