#pragma once

#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <chrono>

namespace InfoBoxLayout { struct Layout; }

/*
 * What the window that rearranges a set does, as plain functions.
 */

/** The position labels "#n", one per box. */
using InfoBoxLabels = std::array<unsigned, InfoBoxSettings::MAX_CONTENTS>;

/** 1..24 */
[[gnu::const]] InfoBoxLabels
MakeInfoBoxLabels() noexcept;

/** Exchanges the types, the fixed texts and the labels of @p a and @p b. */
void
SwapInfoBoxes(InfoBoxSettings::Panel &set, InfoBoxLabels &labels,
              unsigned a, unsigned b) noexcept;

/** The midpoint of @p rc, integer halves. */
[[gnu::pure]] PixelPoint
GetBoxCentre(const PixelRect &rc) noexcept;

/** The first box of @p layout that holds @p p, or -1. */
[[gnu::pure]] int
FindInfoBoxAt(const InfoBoxLayout::Layout &layout, PixelPoint p) noexcept;

/**
 * Where box @p i lies within its line (a column when @p columns, else a
 * row): (the boxes of its line whose centre lies before it + 0.5) / the
 * boxes of its line.
 */
[[gnu::pure]] double
GetKeyboardFraction(const InfoBoxLayout::Layout &layout, bool columns,
                    unsigned i) noexcept;

/**
 * The box of the nearest line beyond that of @p cursor in direction
 * @p sign (+1 or −1) whose keyboard fraction is closest to @p fraction,
 * the earlier box on a tie; −1 without such a line.
 */
[[gnu::pure]] int
FindInfoBoxAcrossLines(const InfoBoxLayout::Layout &layout, bool columns,
                       unsigned cursor, int sign, double fraction) noexcept;

/** What an arrow key does to the cursor of the arrange window. */
struct ArrangeMove {
  /** the new cursor, −1 for none */
  int target = -1;
  /** the focus leaves toward the next (+1) or previous (−1) control */
  int leave = 0;
  /** the remembered keyboard fraction follows the new cursor */
  bool update_fraction = false;
};

/**
 * The arrow (@p dx, @p dy) from box @p cursor, not carrying a box.
 * @p leave_left: the form's other controls lie to the left of the
 * boxes (else below them).
 */
[[gnu::pure]] ArrangeMove
MoveArrangeCursor(const InfoBoxLayout::Layout &layout, bool columns,
                  unsigned cursor, int dx, int dy, double fraction,
                  bool leave_left) noexcept;

/** The slide animation lasts this long. */
constexpr std::chrono::milliseconds SLIDE_DURATION{250};

/**
 * The drawn offset of a box that slid by @p offset, @p t after it
 * started: eased in and out, 0 from 250 ms on.
 */
[[gnu::const]] PixelPoint
GetSlideOffset(PixelPoint offset, std::chrono::steady_clock::duration t) noexcept;
