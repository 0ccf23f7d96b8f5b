#pragma once

#include "ButtonRenderer.hpp"
#include "Toolkit/Look/ButtonLook.hpp"

/** The bevelled frame and background that most buttons share. */
class ButtonFrameRenderer {
  const ButtonLook &look;

public:
  explicit ButtonFrameRenderer(const ButtonLook &_look) noexcept
    :look(_look) {}

  const ButtonLook &GetLook() const noexcept {
    return look;
  }

  /** The frame width: Layout::GetTextPadding(). */
  [[gnu::pure]] static unsigned GetMargin() noexcept;

  /**
   * The colour set of the frame: selected → selected; focused and
   * pressed → focused; disabled and enabled → standard.
   */
  [[gnu::pure]] const ButtonLook::StateLook &
  GetFrameLook(ButtonState state) const noexcept;

  /**
   * The colour set of text and symbols: as GetFrameLook(), except that
   * disabled buttons take the disabled set.
   */
  [[gnu::pure]] const ButtonLook::StateLook &
  GetForegroundLook(ButtonState state) const noexcept;

  /** Background, then the bevel (inverted when pressed). */
  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept;

  /**
   * The area inside the frame: pressed buttons move their content one
   * pixel right and down.
   */
  [[gnu::const]] static PixelRect
  GetDrawingRect(PixelRect rc, ButtonState state) noexcept;
};
