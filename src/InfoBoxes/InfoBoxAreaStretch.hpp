#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>

struct DialogLook;

/*
 * A small picture of the screen on which the pilot chooses which edges
 * of the InfoBox area reach into the display's unsafe border: the bits
 * of "InfoBoxAreaStretch" (1 top, 2 right, 4 bottom, 8 left).
 */

/** Where the picture and its four handles (top, right, bottom, left)
    lie in a window. */
struct StretchGeometry {
  PixelRect picture;
  /** the handle size */
  int d;
  std::array<PixelRect, 4> handles;
};

[[gnu::pure]] StretchGeometry
CalculateStretchGeometry(const PixelRect &window, int padding) noexcept;

/** The part of @p g's picture that the InfoBoxes may use with @p mask. */
[[gnu::pure]] PixelRect
GetStretchUsableArea(const StretchGeometry &g, unsigned mask) noexcept;

/**
 * The handle an arrow key moves the focus to (right 1, left 3, down 2,
 * up 0); -1 for other keys.
 */
[[gnu::const]] int
GetStretchHandleForKey(unsigned key_code) noexcept;

class InfoBoxAreaStretchWindow;

/** Edits the mask it refers to. */
class InfoBoxAreaStretchWidget final : public WindowWidget {
  const DialogLook &look;
  std::uint8_t &mask;

public:
  InfoBoxAreaStretchWidget(const DialogLook &_look,
                           std::uint8_t &_mask) noexcept
    :look(_look), mask(_mask) {}

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};
