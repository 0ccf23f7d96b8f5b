#pragma once

#include "PageLayoutEditWidget.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/List/ListWidget.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>

class Button;
class ButtonPanel;
class ProfileMap;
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

  mutable std::string row_text;

public:
  PageListWidget(PageSettings &settings, ProfileMap &profile,
                 const InfoBoxSettings &info_boxes,
                 std::function<void()> apply) noexcept;

  void SetEditor(PageLayoutEditWidget &_editor) noexcept {
    editor = &_editor;
  }

  void CreateButtons(ButtonPanel &panel);

  unsigned GetCount() const noexcept { return n; }
  const PageLayout &GetPage(unsigned i) const noexcept { return pages[i]; }
  [[gnu::pure]] unsigned GetCursor() const noexcept;

  void Add() noexcept;
  void Delete() noexcept;
  void MoveUp() noexcept;
  void MoveDown() noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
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
