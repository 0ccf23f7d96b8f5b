#pragma once

#include "DigitColumns.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <functional>

struct DialogLook;
class ContainerWindow;

/**
 * A row of digit columns with an up and a down button band: numbers,
 * times, dates, angles and coordinates are stepped like an odometer.
 */
class DigitEntry final : public PaintWindow {
  const DialogLook &look;
  DigitColumns columns;
  std::function<void()> on_return;
  unsigned top = 0, bottom = 0;
  unsigned available_width = 0;

public:
  explicit DigitEntry(const DialogLook &_look) noexcept :look(_look) {}

  void CreateDate(ContainerWindow &parent, const PixelRect &rc);
  void CreateTime(ContainerWindow &parent, const PixelRect &rc);
  void CreateAngle(ContainerWindow &parent, const PixelRect &rc);
  void CreateSigned(ContainerWindow &parent, const PixelRect &rc,
                    unsigned length, unsigned decimals);
  void CreateUnsigned(ContainerWindow &parent, const PixelRect &rc,
                      unsigned length, unsigned decimals);
  void CreateLatitude(ContainerWindow &parent, const PixelRect &rc,
                      CoordinateFormat format);
  void CreateLongitude(ContainerWindow &parent, const PixelRect &rc,
                       CoordinateFormat format);

  void SetOnReturn(std::function<void()> f) noexcept {
    on_return = std::move(f);
  }

  DigitColumns &GetColumns() noexcept { return columns; }
  const DigitColumns &GetColumns() const noexcept { return columns; }

  /** After changing the columns directly. */
  void Changed() noexcept { Invalidate(); }

  unsigned GetTop() const noexcept { return top; }
  unsigned GetBottom() const noexcept { return bottom; }

  [[gnu::pure]] PixelSize GetMinimumSize() const noexcept;

  void SetCursor(unsigned i) noexcept;

  /* Window */
  bool OnMouseDown(PixelPoint p) override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
  void OnPaint(Canvas &canvas) override;

private:
  template<typename F>
  void CreateWith(ContainerWindow &parent, const PixelRect &rc, F &&layout);
  void CalculateLayout() noexcept;
  [[gnu::pure]] unsigned MinimumControlHeight() const noexcept;
};
