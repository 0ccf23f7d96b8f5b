#pragma once

// The unit's own progress reports (firmware updates and the like) as a
// thin bar at the bottom of the main window.

#include "Foundation/Util/StaticString.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <memory>
#include <string>

struct DialogLook;
struct FlarmProgress;
class ContainerWindow;

class FlarmProgressBar final : public PaintWindow {
  const DialogLook &look;
  StaticString<128> text;
  unsigned percentage = 0;

public:
  explicit FlarmProgressBar(const DialogLook &_look) noexcept
    :look(_look) {}

  /** The text is cut at 127 bytes; the percentage at 100. */
  void SetProgress(std::string_view text, unsigned percentage) noexcept;

  std::string_view GetText() const noexcept {
    return text;
  }

  unsigned GetPercentage() const noexcept {
    return percentage;
  }

protected:
  void OnPaint(Canvas &canvas) override;
};

/** "FLARM %s: %s (%u%%)", or without a detail "FLARM %s (%u%%)". */
std::string
FormatFlarmProgress(const FlarmProgress &progress);

/**
 * Creates the bar in @p bar (once) or moves it: across @p client at its
 * bottom edge, a control's height high; then shows @p text and
 * @p percentage on top of the other windows.
 */
void
UpdateFlarmProgress(std::unique_ptr<FlarmProgressBar> &bar,
                    ContainerWindow &parent, const PixelRect &client,
                    const DialogLook &look, const char *text,
                    unsigned percentage);
