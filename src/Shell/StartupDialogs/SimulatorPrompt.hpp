#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

namespace UI { class SingleWindow; }
struct DialogLook;

/** The answers of the fly/simulator prompt (the values its dialog
    returns). */
enum class SimulatorPromptResult : int {
  QUIT = 0,
  FLY = 1,
  SIMULATOR = 2,
};

/** Where the prompt puts its parts. */
struct SimulatorPromptLayout {
  PixelRect logo, fly, simulator, quit;
  /** the top left corner of "What do you want to do?" */
  PixelPoint text;
};

/**
 * The prompt's layout in @p area for the UI scale @p scale_1024 (1024 =
 * 1.0), a text line of @p line_height (font height and margin) and
 * buttons of @p button_height.
 */
[[gnu::pure]] SimulatorPromptLayout
CalculateSimulatorPromptLayout(const PixelRect &area, unsigned scale_1024,
                               unsigned line_height,
                               unsigned button_height) noexcept;

/**
 * The full-window choice between flying and the simulator over
 * @p parent's client area: 1 fly, 2 simulator, 0 quit.
 */
int
dlgSimulatorPromptShowModal(UI::SingleWindow &parent, const DialogLook &look);
