#pragma once

#include "Forms/Widget/Widget.hpp"
#include "TaskGlide/PolarCoefficients.hpp"

class DataFieldFloat;
class DataFieldListener;
struct DialogLook;

/**
 * The three points of a polar in one panel: "Polar V" and "Polar W" at
 * the left, then one column per point with its speed above its sink
 * rate, in the user's units.  Every field tells @p listener of changes.
 */
class PolarShapeEditWidget final : public WindowWidget {
  const DialogLook &look;
  PolarShape shape;
  DataFieldListener *listener;

public:
  PolarShapeEditWidget(const DialogLook &look, const PolarShape &shape,
                       DataFieldListener *listener) noexcept;

  const PolarShape &GetValue() const noexcept {
    return shape;
  }

  /** All six fields. */
  void SetValue(const PolarShape &shape) noexcept;

  /** The field of point @p i (0..2): its speed, or its sink rate. */
  [[gnu::pure]] DataFieldFloat &GetField(unsigned i, bool sink) const noexcept;

  /** Reads the six fields back; true when a point changed. */
  bool Save() noexcept;

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Move(const PixelRect &rc) override;
};
