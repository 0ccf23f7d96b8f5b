#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/**
 * The labels of the visible waypoints on the map, sorted so that the
 * important ones are placed first and win the space.
 */
class WaypointLabelList {
public:
  static constexpr std::size_t MAX_LABELS = 1024;

  /** bytes of label text kept */
  static constexpr std::size_t MAX_TEXT = 50;

  struct Label {
    char name[MAX_TEXT + 1];

    /** screen position */
    int x, y;

    /** the renderer's text style */
    uint8_t style;

    /** the arrival height from the reach calculation, if any (m) */
    std::optional<int> arrival_height;

    bool in_task, is_airport, is_landable, is_watched;
  };

private:
  /** the drawing area; the edges belong to it */
  int left, top, right, bottom;

  std::vector<Label> labels;

public:
  WaypointLabelList(int _left, int _top, int _right, int _bottom) noexcept
    :left(_left), top(_top), right(_right), bottom(_bottom) {}

  /**
   * Adds a label; it is not taken when its position lies outside the
   * drawing area or the list is full.  The text is cut to 50 bytes at a
   * whole UTF-8 character.
   */
  void Add(const char *name, int x, int y, uint8_t style,
           std::optional<int> arrival_height, bool in_task,
           bool is_airport, bool is_landable, bool is_watched);

  /**
   * Task waypoints first; then airports, landables, watched waypoints;
   * then the higher arrival height, labels without one last.
   */
  void Sort() noexcept;

  const std::vector<Label> &GetLabels() const noexcept {
    return labels;
  }

  void Clear() noexcept {
    labels.clear();
  }
};
