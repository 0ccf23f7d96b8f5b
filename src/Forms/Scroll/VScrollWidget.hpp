#pragma once

#include "VScrollPanel.hpp"
#include "Forms/Widget/Widget.hpp"

#include <functional>
#include <memory>

struct DialogLook;

/**
 * Puts a widget taller than its place into a VScrollPanel.  With
 * scroll_keys (text pages) the widget scrolls by keys, offers swipes and
 * keeps a scroll bar strip; without (configuration pages) the inner
 * widget handles the keys and the panel follows the focused control.
 */
class VScrollWidget : public WindowWidget, VScrollPanelListener {
public:
  /** forward = towards the next page */
  using SwipeFunction = std::function<void(bool forward)>;

private:
  const DialogLook &look;
  std::unique_ptr<Widget> widget;
  bool visible = false;
  const bool scroll_keys;
  const int mode;
  const unsigned max_height;
  SwipeFunction swipe;

public:
  VScrollWidget(const DialogLook &_look, std::unique_ptr<Widget> _widget,
                bool _scroll_keys, int _mode = 1,
                unsigned _max_height = 0) noexcept;
  ~VScrollWidget() noexcept override;

  Widget &GetWidget() const noexcept {
    return *widget;
  }

  bool HasScrollKeys() const noexcept {
    return scroll_keys;
  }

  void SetSwipeFunction(SwipeFunction f) noexcept {
    swipe = std::move(f);
  }

  VScrollPanel &GetPanel() const noexcept {
    return static_cast<VScrollPanel &>(GetWindow());
  }

  /** The scrolled height for a view of height @p view. */
  [[gnu::pure]] unsigned CalculateVirtualHeight(unsigned view) const noexcept;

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
  [[gnu::pure]] PixelRect Narrow(PixelRect rc) const noexcept;
  [[gnu::pure]] PixelRect GetFollowedRect() const noexcept;
  void UpdateVirtualHeight() noexcept;

  void OnVScrollPanelChange() noexcept override;
  void OnVScrollPanelLayoutChange() noexcept override;
  bool OnVScrollPanelGesture(std::string_view gesture) noexcept override;
  bool WantsVScrollPanelGestures(PixelPoint p) const noexcept override;
};
