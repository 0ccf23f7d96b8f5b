#pragma once

#include "Widget.hpp"

#include <memory>

/**
 * Where a range [a, b) is split between two widgets: the first gets
 * [a, split), the second [split, b).  @p m1 is the first widget's
 * minimum, @p m2 and @p max2 the second's minimum and maximum in that
 * dimension.
 */
[[gnu::const]] int
CalculateTwoWidgetsSplit(int a, int b, unsigned m1, unsigned m2,
                         unsigned max2) noexcept;

/**
 * Two widgets side by side (the first left of the second) or, when
 * vertical, the first above the second.
 */
class TwoWidgets : public NullWidget {
  const bool vertical;

  std::unique_ptr<Widget> first, second;

  PixelRect rc{};

public:
  TwoWidgets(std::unique_ptr<Widget> _first, std::unique_ptr<Widget> _second,
             bool _vertical = true) noexcept
    :vertical(_vertical), first(std::move(_first)),
     second(std::move(_second)) {}

  /** Deletes the second widget, then the first. */
  ~TwoWidgets() noexcept override;

  bool IsVertical() const noexcept {
    return vertical;
  }

  Widget &GetFirst() const noexcept {
    return *first;
  }

  Widget &GetSecond() const noexcept {
    return *second;
  }

  /** The two rectangles Show() gives for @p rc. */
  [[gnu::pure]] std::pair<PixelRect, PixelRect>
  CalculateLayout(const PixelRect &rc) const noexcept;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool Save(bool &changed) noexcept override;
  bool Activate() noexcept override;
  void Reactivate() noexcept override;
  void Show(const PixelRect &rc) override;
  bool CanLeave() noexcept override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

private:
  /** The halves of Initialise() and Prepare(). */
  std::pair<PixelRect, PixelRect> Halves(const PixelRect &r) const noexcept;
};
