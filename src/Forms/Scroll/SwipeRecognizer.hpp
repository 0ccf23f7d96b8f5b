#pragma once

#include "Foundation/Util/Hook.hpp"
#include "Toolkit/Canvas/PixelTypes.hpp"

#include <memory>
#include <string_view>
#include <vector>

/**
 * Recognises a pointer trail as a gesture.  The shell installs its
 * gesture recogniser behind this; without one nothing is recognised.
 */
class SwipeRecognizer {
public:
  virtual ~SwipeRecognizer() noexcept = default;

  /** A new trail; @p threshold: the shortest stroke in pixels. */
  virtual void Start(PixelPoint p, unsigned threshold) noexcept = 0;
  virtual void Add(PixelPoint p) noexcept = 0;
  /** Ends the trail: "L", "R" or anything else (none). */
  virtual std::string_view Finish() noexcept = 0;

  /** What is recognised so far; empty while nothing is. */
  virtual std::string_view GetGesture() const noexcept {
    return {};
  }

  /** The points to draw the trail through; none without a trail. */
  virtual std::vector<PixelPoint> GetTrail() const {
    return {};
  }
};

/** Makes the recogniser of one scroll panel; null = no gestures. */
inline Hook<std::unique_ptr<SwipeRecognizer>()> make_swipe_recognizer{
  []() -> std::unique_ptr<SwipeRecognizer> { return nullptr; }};
