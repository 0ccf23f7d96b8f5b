#pragma once

#include "Widget.hpp"

#include <functional>
#include <memory>
#include <vector>

/**
 * Shows one of several page widgets in the same rectangle.  All pages
 * are initialised and prepared with the pager; only the current one is
 * ever shown.  Pages may refuse to be left (CanLeave) or entered
 * (Activate) when the user switches.
 */
class PagerWidget : public Widget {
public:
  /** Room for this many pages; one more stops the program. */
  static constexpr unsigned MAX_PAGES = 48;

  using PageFlippedCallback = std::function<void()>;

private:
  bool initialised = false, prepared = false, visible = false;

  ContainerWindow *parent = nullptr;
  PixelRect position{};

  unsigned current = 0;

  struct Page {
    std::unique_ptr<Widget> widget;
    bool prepared = false;
  };

  std::vector<Page> pages;

  PageFlippedCallback page_flipped_callback;

public:
  PagerWidget() noexcept = default;
  ~PagerWidget() noexcept override;

  PagerWidget(const PagerWidget &) = delete;
  PagerWidget &operator=(const PagerWidget &) = delete;

  void SetPageFlippedCallback(PageFlippedCallback cb) noexcept {
    page_flipped_callback = std::move(cb);
  }

  /** The first page added becomes current. */
  void Add(std::unique_ptr<Widget> w);

  unsigned GetSize() const noexcept {
    return pages.size();
  }

  unsigned GetCurrentIndex() const noexcept {
    return current;
  }

  /** An index without a page stops the program. */
  [[gnu::pure]] Widget &GetWidget(unsigned i) const noexcept;

  [[gnu::pure]] Widget &GetCurrentWidget() const noexcept {
    return GetWidget(current);
  }

  bool IsPrepared() const noexcept {
    return prepared;
  }

  bool IsVisible() const noexcept {
    return visible;
  }

  const PixelRect &GetPosition() const noexcept {
    return position;
  }

  /**
   * Switches to page @p i; @p click means the user asked for it, so the
   * new page may refuse through Activate().  False if nothing changed
   * because a page refused.
   */
  bool SetCurrent(unsigned i, bool click = false);

  bool Next(bool wrap);
  bool Previous(bool wrap);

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

protected:
  virtual void OnPageFlipped() noexcept;
};
