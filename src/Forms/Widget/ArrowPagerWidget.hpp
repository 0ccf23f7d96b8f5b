#pragma once

#include "PagerWidget.hpp"
#include "Forms/Controls/Button.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ButtonLook;

/** Where the arrow pager puts its parts. */
struct ArrowPagerLayout {
  PixelRect pager, previous, next, close, extra;
};

/**
 * The arrow pager's layout of @p rc: a button column at the left on
 * landscape rectangles, a button row at the bottom otherwise.
 * @p h: the button height; @p column_width: the column width before the
 * extra widget's maximum width is taken into account.
 */
[[gnu::pure]] ArrowPagerLayout
CalculateArrowPagerLayout(const PixelRect &rc, unsigned h,
                          unsigned column_width, bool has_extra,
                          unsigned extra_max_width) noexcept;

/**
 * A pager with its own "<", ">" and close buttons and an optional extra
 * widget beside them, for dialogs the user pages through.
 */
class ArrowPagerWidget : public PagerWidget {
public:
  using CloseCallback = std::function<void()>;
  /** May the user go on from this page index? */
  using CanAdvanceCallback = std::function<bool(unsigned)>;

private:
  const ButtonLook &look;
  CloseCallback close_callback;
  std::unique_ptr<Widget> extra;

  Button previous_button, next_button, close_button;

  std::optional<std::string> close_caption;
  CanAdvanceCallback can_advance;

public:
  ArrowPagerWidget(const ButtonLook &_look, CloseCallback _close,
                   std::unique_ptr<Widget> _extra = nullptr) noexcept;
  ~ArrowPagerWidget() noexcept override;

  /** Before Prepare(); the translated "Close" otherwise. */
  void SetCloseCaption(std::string caption) noexcept {
    close_caption = std::move(caption);
  }

  /** Before Prepare(); none means always. */
  void SetCanAdvance(CanAdvanceCallback cb) noexcept {
    can_advance = std::move(cb);
  }

  Widget *GetExtra() const noexcept {
    return extra.get();
  }

  Button &GetPreviousButton() noexcept { return previous_button; }
  Button &GetNextButton() noexcept { return next_button; }
  Button &GetCloseButton() noexcept { return close_button; }

  /** A horizontal swipe: forward goes on (wrapping), backward goes back. */
  void OnSwipe(bool forward);

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

protected:
  void OnPageFlipped() noexcept override;

  /**
   * Does the current page join the Up/Down cycle with the buttons?
   * @p down: asked for a Down key (else Up).
   */
  virtual bool PageTakesPart(bool down) const noexcept;

private:
  bool CanAdvance() const noexcept {
    return !can_advance || can_advance(GetCurrentIndex());
  }

  [[gnu::pure]] ArrowPagerLayout DoLayout(const PixelRect &rc) const noexcept;
  void UpdateButtons() noexcept;
  void FocusPageFromEnd() noexcept;
  bool FocusFirstButton() noexcept;
};
