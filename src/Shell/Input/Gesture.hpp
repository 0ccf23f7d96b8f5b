#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <deque>
#include <string>

/** Turns pointer moves into a text of direction letters ("URD"). */
class GestureTracker {
  PixelPoint last{0, 0};
  std::string gesture;
  int threshold = 0;

public:
  static constexpr std::size_t MAX_LETTERS = 10;

  void Start(PixelPoint p, int threshold) noexcept;

  /** True when @p p was farther than the threshold from the last point. */
  bool AddPoint(PixelPoint p) noexcept;

  /** The text so far; null when empty. */
  const char *GetGesture() const noexcept {
    return gesture.empty() ? nullptr : gesture.c_str();
  }

  /** The text; null when empty. */
  const char *Finish() const noexcept { return GetGesture(); }
};

/** The tracker plus the drag trail that the map draws. */
class GestureManager {
  GestureTracker tracker;
  std::deque<PixelPoint> trail;
  int spacing = 1;
  std::string finished;

public:
  static constexpr std::size_t MAX_TRAIL = 512;

  void Start(PixelPoint p, int size) noexcept;
  bool Update(PixelPoint p) noexcept;

  /** Empties the trail; the text or null. */
  const char *Finish() noexcept;

  const char *GetGesture() const noexcept { return tracker.GetGesture(); }

  const std::deque<PixelPoint> &GetTrail() const noexcept { return trail; }
};
