#pragma once

#include "Widget.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DialogLook;
class RichTextWindowWithInternalLinks;

/**
 * A markdown (or plain) text with active links and check boxes in a
 * dialog; usually inside a VScrollWidget.
 */
class RichTextWidget : public WindowWidget {
  const DialogLook *look;
  std::string text;
  const bool parse_markdown;
  std::function<void()> on_link_activated;
  /** the check boxes while there is no window */
  std::optional<std::vector<std::uint8_t>> saved_states;

public:
  /** @p look null: the main window's; @p text null: empty. */
  RichTextWidget(const DialogLook *_look, const char *_text,
                 bool _parse_markdown = true) noexcept
    :look(_look), text(_text != nullptr ? _text : ""),
     parse_markdown(_parse_markdown) {}

  /** Before Prepare(): called after an internal link was followed. */
  void SetLinkActivated(std::function<void()> f) noexcept {
    on_link_activated = std::move(f);
  }

  const std::string &GetText() const noexcept { return text; }

  /** Null means empty; shown at once when prepared. */
  void SetText(const char *text);

  [[gnu::pure]] RichTextWindowWithInternalLinks &GetTextWindow() const noexcept;

  /** The check boxes, one entry per box (also without a window). */
  std::vector<std::uint8_t> GetCheckboxStates() const;

  /**
   * Sets the check boxes (applied when the window is made); false when
   * the number of entries is not the number of boxes.
   */
  bool SetCheckboxStates(const std::vector<std::uint8_t> &states);

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  [[gnu::pure]] const DialogLook &GetLook() const noexcept;
};
