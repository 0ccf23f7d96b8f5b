#pragma once

#include "Toolkit/Window/PaintWindow.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DialogLook;
class PagerWidget;
class Widget;

/** A page of the menu; a list of them ends with an entry without load. */
struct TabMenuPage {
  const char *menu_caption;
  std::unique_ptr<Widget> (*load)();
  /** null = always shown */
  bool (*is_visible)();
};

struct TabMenuGroup {
  const char *caption;
  const TabMenuPage *pages;
};

/**
 * A two-column menu of page groups and the pages of the cursor's group,
 * as page 0 of a pager that holds the pages after it.
 */
class TabMenuDisplay final : public PaintWindow {
public:
  static constexpr unsigned MAX_PAGES = 48, MAX_GROUPS = 9;

private:
  /** the marker of the pressed item for a group item */
  static constexpr unsigned GROUP_ITEM = 998;
  static constexpr unsigned NONE = 997;

  PagerWidget &pager;
  const DialogLook &look;

  struct PageItem {
    unsigned group;
    std::string caption;
    PixelRect rc{};
  };
  std::vector<PageItem> pages;

  struct GroupItem {
    std::string caption;
    PixelRect rc{};
    unsigned first_page, last_page;
  };
  std::vector<GroupItem> groups;

  /** {page offset or GROUP_ITEM, group}, NONE = nothing pressed */
  unsigned pressed_page = NONE, pressed_group = NONE;
  bool pressed = false, pressed_outside = false;

  unsigned cursor = 0;

public:
  TabMenuDisplay(PagerWidget &_pager, const DialogLook &_look) noexcept;

  /** More than 48 pages or 9 groups stop the program. */
  void InitMenu(const TabMenuGroup *groups, unsigned count);

  unsigned GetPageCount() const noexcept {
    return pages.size();
  }

  unsigned GetGroupCount() const noexcept {
    return groups.size();
  }

  unsigned GetCursor() const noexcept {
    return cursor;
  }

  void SetCursor(unsigned i) noexcept;

  /** "group > page" of the pager's current page; none on the menu. */
  [[gnu::pure]] std::optional<std::string> GetCaption() const;

  [[gnu::pure]] const PixelRect &GetGroupRect(unsigned g) const noexcept {
    return groups[g].rc;
  }

  [[gnu::pure]] const PixelRect &GetPageRect(unsigned p) const noexcept {
    return pages[p].rc;
  }

  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;

protected:
  void OnResize(PixelSize new_size) override;
  void OnPaint(Canvas &canvas) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseMove(PixelPoint p, unsigned keys) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnCancelMode() noexcept override;

private:
  void LayoutItems() noexcept;
  [[gnu::pure]] unsigned CursorGroup() const noexcept;
  /** {page offset or GROUP_ITEM, group}, or {NONE, NONE} */
  [[gnu::pure]] std::pair<unsigned, unsigned> HitTest(PixelPoint p) const noexcept;
  [[gnu::pure]] const PixelRect &ItemRect(unsigned page,
                                          unsigned group) const noexcept;
  void OpenPage(unsigned page);
};
