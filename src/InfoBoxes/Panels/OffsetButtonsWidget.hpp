#pragma once

#include "Forms/Controls/Button.hpp"
#include "Forms/Widget/Widget.hpp"

#include <array>
#include <string>

struct ButtonLook;

/**
 * The label of an offset button: @p format applied to @p offset, "?"
 * when it needs more than 15 bytes.
 */
std::string
FormatOffsetLabel(const char *format, double offset);

/**
 * Four buttons side by side, each adding its offset (in user units) to
 * a value; the subclass says what adding means.
 */
class OffsetButtonsWidget : public NullWidget {
  const ButtonLook &look;
  const std::array<double, 4> offsets;
  std::array<std::string, 4> labels;
  std::array<Button, 4> buttons;

public:
  OffsetButtonsWidget(const ButtonLook &_look, const char *format,
                      std::array<double, 4> _offsets);

  const std::array<std::string, 4> &GetLabels() const noexcept {
    return labels;
  }

  const std::array<double, 4> &GetOffsets() const noexcept {
    return offsets;
  }

  Button &GetButton(unsigned i) noexcept {
    return buttons[i];
  }

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;

protected:
  /** With labels of the caller's own. */
  OffsetButtonsWidget(const ButtonLook &_look,
                      std::array<double, 4> _offsets,
                      std::array<std::string, 4> _labels) noexcept
    :look(_look), offsets(_offsets), labels(std::move(_labels)) {}

  /** Button @p k was pressed. */
  virtual void OnButton(unsigned k) noexcept {
    OnOffset(offsets[k]);
  }

  virtual void OnOffset(double offset) noexcept = 0;
};

/** The four columns of @p rc, boundaries at left + k × width / 4. */
[[gnu::pure]] std::array<PixelRect, 4>
SplitIntoFourColumns(const PixelRect &rc) noexcept;
