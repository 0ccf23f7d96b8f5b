#pragma once

#include "Forms/Scroll/SwipeRecognizer.hpp"
#include "Gesture.hpp"

/** The scroll panels' swipes, recognised like the map's gestures. */
class GestureSwipeRecognizer final : public SwipeRecognizer {
  GestureManager manager;

public:
  void Start(PixelPoint p, unsigned threshold) noexcept override {
    manager.Start(p, int(threshold));
  }

  void Add(PixelPoint p) noexcept override {
    manager.Update(p);
  }

  std::string_view Finish() noexcept override {
    const char *gesture = manager.Finish();
    return gesture != nullptr ? std::string_view{gesture}
                              : std::string_view{};
  }

  std::string_view GetGesture() const noexcept override {
    const char *gesture = manager.GetGesture();
    return gesture != nullptr ? std::string_view{gesture}
                              : std::string_view{};
  }

  std::vector<PixelPoint> GetTrail() const override {
    const auto &trail = manager.GetTrail();
    return {trail.begin(), trail.end()};
  }
};
