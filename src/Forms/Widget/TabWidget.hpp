#pragma once

#include "PagerWidget.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DialogLook;
class MaskedIcon;

/** What a tab bar asks of its owner. */
class TabHandler {
public:
  virtual bool ClickPage(unsigned i) noexcept = 0;
  virtual bool NextPage() noexcept = 0;
  virtual bool PreviousPage() noexcept = 0;
};

/**
 * The rectangles of @p n tabs in a bar of @p size: a column when
 * @p vertical, else one row (fewer than 5 tabs) or two.
 * @p margin: the gap between the tabs and the pages.
 */
[[gnu::pure]] std::vector<PixelRect>
CalculateTabRects(PixelSize size, unsigned n, bool vertical,
                  unsigned margin) noexcept;

/**
 * The strip that joins tab @p current of @p tabs to the pages: across
 * the margin only, beside the column or below the lowest row, so that
 * a tab of the first of two rows does not cover the second.
 */
[[gnu::pure]] PixelRect
CalculateTabJoinRect(const std::vector<PixelRect> &tabs, unsigned current,
                     PixelSize size, bool vertical) noexcept;

/** Where a tab with an icon draws it and its caption. */
struct TabContentLayout {
  /** the icon's rectangle, its aspect kept */
  PixelRect icon;
  /** the caption's line below the icon; empty when there is no room */
  PixelRect caption;
};

/**
 * The icon of size @p icon fills tab @p rc less @p padding on each side,
 * keeping its aspect; below it a line of @p font_height for a caption of
 * @p caption_width, when both the caption and an icon at least as high
 * as that line fit.
 */
[[gnu::pure]] TabContentLayout
LayoutTabContent(const PixelRect &rc, PixelSize icon, unsigned padding,
                 unsigned font_height, unsigned caption_width) noexcept;

/** The bar of tabs of a TabWidget. */
class TabDisplay final : public PaintWindow {
public:
  static constexpr unsigned MAX_TABS = 32;

private:
  TabHandler &handler;
  const DialogLook &look;
  const unsigned tab_margin;

  unsigned current = 0;
  bool vertical;
  bool pressed = false, pressed_outside = false;
  unsigned pressed_index = 0;

  struct Tab {
    std::string caption;
    /** shown in place of the caption; owned by a look */
    const MaskedIcon *icon;
    PixelRect rc{};
  };
  std::vector<Tab> tabs;

public:
  TabDisplay(TabHandler &_handler, const DialogLook &_look,
             bool _vertical) noexcept;

  bool IsVertical() const noexcept {
    return vertical;
  }

  unsigned GetTabCount() const noexcept {
    return tabs.size();
  }

  unsigned GetCurrentIndex() const noexcept {
    return current;
  }

  void SetCurrentIndex(unsigned i) noexcept;

  /**
   * A 33rd tab stops the program; captions keep 31 bytes.  A tab with
   * an icon shows the icon, with its caption below where there is
   * room.
   */
  void Add(std::string_view caption, const MaskedIcon *icon = nullptr);

  const std::string &GetTabCaption(unsigned i) const noexcept {
    return tabs[i].caption;
  }

  [[gnu::pure]] const PixelRect &GetTabRect(unsigned i) const noexcept {
    return tabs[i].rc;
  }

  /** Places the bar; a changed size lays the tabs out again. */
  void UpdateLayout(const PixelRect &rc, bool _vertical);

  unsigned GetRecommendedColumnWidth() const noexcept;
  [[gnu::pure]] unsigned GetRecommendedRowHeight() const noexcept;

protected:
  void OnResize(PixelSize new_size) override;
  void OnPaint(Canvas &canvas) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;

private:
  void LayoutTabs() noexcept;
  [[gnu::pure]] int FindTab(PixelPoint p) const noexcept;
  void EndPress() noexcept;
};

/**
 * A pager with a bar of tabs: along the top on portrait rectangles, a
 * column at the left on landscape ones, with an optional extra widget
 * in a corner of the bar.
 */
class TabWidget : public PagerWidget, public TabHandler {
public:
  enum class Orientation { AUTO, VERTICAL, HORIZONTAL };

private:
  const Orientation orientation;
  std::unique_ptr<TabDisplay> display;
  std::unique_ptr<Widget> extra;
  PixelRect extra_position{};
  bool extra_expanded = false;

  struct Layout {
    PixelRect display, pager, extra;
  };

public:
  /** The dialog look must be installed (UIGlobals). */
  explicit TabWidget(Orientation _orientation = Orientation::AUTO,
                     std::unique_ptr<Widget> _extra = nullptr);
  ~TabWidget() noexcept override;

  /** @p icon, when given, is shown instead of the caption. */
  void AddTab(std::unique_ptr<Widget> page, std::string_view caption,
              const MaskedIcon *icon = nullptr);

  TabDisplay &GetDisplay() const noexcept {
    return *display;
  }

  Widget *GetExtra() const noexcept {
    return extra.get();
  }

  /** The extra widget covers the pages. */
  void ExpandExtra();
  void CollapseExtra();

  bool ClickPage(unsigned i) noexcept override;
  bool NextPage() noexcept override;
  bool PreviousPage() noexcept override;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;

protected:
  void OnPageFlipped() noexcept override;

private:
  [[gnu::pure]] bool IsVertical(const PixelRect &rc) const noexcept;
  Layout CalculateLayout(const PixelRect &rc) const noexcept;
  const PixelRect &ExtraRect(const Layout &l) const noexcept {
    return extra_expanded ? l.pager : l.extra;
  }
};
