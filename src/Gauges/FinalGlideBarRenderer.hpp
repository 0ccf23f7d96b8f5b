#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <array>
#include <cstdint>
#include <optional>

class Canvas;
struct FinalGlideBarLook;
struct TaskLook;
struct DerivedInfo;
struct GlideSettings;
struct GlideResult;

/** The altitude difference that the bar shows for @p settings. */
[[gnu::pure]] double
BarAltitudeDifference(const GlideResult &result,
                      const GlideSettings &settings) noexcept;

/**
 * Whether the bar is shown: mode 0 off, 1 always, 2 unless both the
 * final glide and the MacCready-0 glide miss by more than 1000 m.
 */
[[gnu::pure]] bool
IsFinalGlideBarVisible(std::uint8_t display_mode, const DerivedInfo &calculated,
                       const GlideSettings &settings) noexcept;

/** The shapes of one final glide bar, in pixels. */
struct FinalGlideBarShape {
  /* the altitude differences truncated and limited to -468 ... 468 */
  int b, c;
  /* bar lengths in pixels */
  int db, dc;
  std::array<PixelPoint, 6> bar;
  std::array<PixelPoint, 4> mc0_bar;
  std::array<PixelPoint, 6> chevron;
  std::array<PixelPoint, 4> half_chevron;
  bool show_chevron, show_mc0_bar, show_half_chevron;
};

/**
 * The bar at the right edge of @p rc for an altitude difference of
 * @p B (MacCready 0: @p C), with a text @p text_height high below the
 * zero line.  Nothing when the rectangle has no height.
 */
[[gnu::pure]] std::optional<FinalGlideBarShape>
ComputeFinalGlideBar(const PixelRect &rc, double B, double C,
                     unsigned text_height, bool mc0_enabled) noexcept;

class FinalGlideBarRenderer {
  const FinalGlideBarLook &look;
  const TaskLook &task_look;

public:
  FinalGlideBarRenderer(const FinalGlideBarLook &_look,
                        const TaskLook &_task_look) noexcept
    :look(_look), task_look(_task_look) {}

  void Draw(Canvas &canvas, const PixelRect &rc, const DerivedInfo &calculated,
            const GlideSettings &glide_settings,
            bool final_glide_bar_mc0) const noexcept;
};
