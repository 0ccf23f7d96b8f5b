#pragma once

#include "PageLayoutEditWidget.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/List/ListWidget.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Button;
class ButtonPanel;
class ProfileMap;
class Window;
struct InfoBoxSettings;

/**
 * The list of the pages in the configuration dialog: a working copy of
 * all eight that "Add", "Delete", "^" and "v" change and the editor
 * below edits; Save() stores only what changed.
 */
class PageListWidget final : public TextListWidget,
                             public PageLayoutEditWidget::Listener {
  PageSettings &settings;
  ProfileMap &profile;
  const InfoBoxSettings &info_boxes;
  /** re-applies the current page after a change */
  std::function<void()> apply;

  std::array<PageLayout, PageSettings::MAX_PAGES> pages;
  unsigned n = 0;

  PageLayoutEditWidget *editor = nullptr;
  Button *add_button = nullptr, *delete_button = nullptr,
    *up_button = nullptr, *down_button = nullptr;

  /** the same four in the configuration dialog's side slots (landscape
      only), in the order "Add", "Delete", "^", "v" */
  std::array<Button *, 4> side_buttons{};

  mutable std::string row_text;

public:
  PageListWidget(PageSettings &settings, ProfileMap &profile,
                 const InfoBoxSettings &info_boxes,
                 std::function<void()> apply) noexcept;

  void SetEditor(PageLayoutEditWidget &_editor) noexcept {
    editor = &_editor;
  }

  void CreateButtons(ButtonPanel &panel);

  /** Borrows the configuration dialog's side slots while it is laid out
      in landscape, and gives them back otherwise. */
  void SyncChromeButtons() noexcept;
  void ReleaseChromeButtons() noexcept;

  /**
   * The panel's keys: Escape returns to the list from the editor or a
   * button; Down leaves the editor's last row for the first button; Up
   * and Down step through the buttons, and Up from the first returns to
   * the editor.
   */
  bool RouteKey(unsigned key_code) noexcept;

  unsigned GetCount() const noexcept { return n; }
  /** Side button @p k ("Add", "Delete", "^", "v"), or null. */
  Button *GetSideButton(unsigned k) const noexcept { return side_buttons[k]; }
  const PageLayout &GetPage(unsigned i) const noexcept { return pages[i]; }
  [[gnu::pure]] unsigned GetCursor() const noexcept;

  void Add() noexcept;
  void Delete() noexcept;
  void MoveUp() noexcept;
  void MoveDown() noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  /* ListCursorHandler */
  void OnCursorMoved(unsigned index) noexcept override;
  bool CanActivateItem(unsigned) const noexcept override { return true; }
  void OnActivateItem(unsigned index) noexcept override;

  /* PageLayoutEditWidget::Listener */
  void OnModified(const PageLayout &layout) noexcept override;

private:
  const char *GetRowText(unsigned index) const noexcept override;
  void UpdateButtons() noexcept;
  void LoadEditor() noexcept;
  void SetCursor(unsigned i) noexcept;
  /** The buttons Up and Down step through, in order. */
  std::vector<Window *> KeyboardButtons() const noexcept;
};

/**
 * The "Pages" panel: the list with its buttons above the editor.  Saving
 * writes the changed pages to @p profile and calls @p apply when
 * anything changed.
 */
std::unique_ptr<Widget>
CreatePagesPanel(PageSettings &settings, ProfileMap &profile,
                 const InfoBoxSettings &info_boxes,
                 std::function<void()> apply);

/** The same for the running program's settings and profile. */
std::unique_ptr<Widget>
CreatePagesConfigPanel();
