#pragma once

#include "Forms/Widget/Widget.hpp"

#include <cstdint>
#include <memory>

class ButtonPanel;

/** Puts a button panel beside any widget, outside a dialog. */
class ButtonPanelWidget : public Widget {
public:
  enum class Alignment : uint8_t {
    AUTO = 0,
    BOTTOM = 1,
    LEFT = 2,
  };

private:
  std::unique_ptr<Widget> widget;
  std::unique_ptr<ButtonPanel> buttons;
  Alignment alignment;
  bool hide_in_landscape = false;

public:
  ButtonPanelWidget(std::unique_ptr<Widget> _widget,
                    Alignment _alignment = Alignment::AUTO) noexcept;
  ~ButtonPanelWidget() noexcept override;

  Widget &GetWidget() const noexcept {
    return *widget;
  }

  /** Exists from Initialise() on. */
  ButtonPanel &GetButtonPanel() const noexcept {
    return *buttons;
  }

  void SetHideInLandscape(bool value) noexcept {
    hide_in_landscape = value;
  }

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
  /** Lays the buttons out in @p rc; the rest is the inner widget's. */
  PixelRect UpdateLayout(const PixelRect &rc) noexcept;
};
