#include "PageListWidget.hpp"
#include "ConfigDialogSlots.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <utility>

PageListWidget::PageListWidget(PageSettings &_settings, ProfileMap &_profile,
                               const InfoBoxSettings &_info_boxes,
                               std::function<void()> _apply) noexcept
  :settings(_settings), profile(_profile), info_boxes(_info_boxes),
   apply(std::move(_apply))
{
}

unsigned
PageListWidget::GetCursor() const noexcept
{
  return IsDefined() ? GetList().GetCursorIndex() : 0;
}

void
PageListWidget::CreateButtons(ButtonPanel &panel)
{
  add_button = &panel.Add(TranslateTextInContext("Button", "Add"),
                          [this] { Add(); });
  delete_button = &panel.Add(TranslateTextInContext("Button", "Delete"),
                             [this] { Delete(); });
  up_button = &panel.AddSymbol("^", [this] { MoveUp(); });
  down_button = &panel.AddSymbol("v", [this] { MoveDown(); });
  UpdateButtons();
}

void
PageListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  pages = settings.pages;
  n = std::min(settings.n_pages, PageSettings::MAX_PAGES);
  if (n == 0)
    n = 1;

  TextListWidget::Prepare(parent, rc);
  GetList().SetLength(n);
  UpdateButtons();
  LoadEditor();
}

const char *
PageListWidget::GetRowText(unsigned index) const noexcept
{
  if (index >= n)
    return nullptr;
  char buffer[128];
  MakePageTitle(pages[index], buffer, sizeof(buffer), false, info_boxes);
  row_text = buffer;
  return row_text.c_str();
}

void
PageListWidget::UpdateButtons() noexcept
{
  const unsigned i = GetCursor();
  const bool enabled[4] = {
    n < PageSettings::MAX_PAGES, n > 1, i > 0, i + 1 < n,
  };
  Button *const own[4] = {add_button, delete_button, up_button, down_button};
  for (unsigned k = 0; k < 4; ++k) {
    if (own[k] != nullptr)
      own[k]->SetEnabled(enabled[k]);
    if (side_buttons[k] != nullptr)
      side_buttons[k]->SetEnabled(enabled[k]);
  }
}

void
PageListWidget::SyncChromeButtons() noexcept
{
  ConfigDialogSlots *slots = get_config_dialog_slots();
  const bool wanted = slots != nullptr && slots->HasSideSlots();
  const bool borrowed = side_buttons[0] != nullptr;
  if (wanted == borrowed)
    return;
  if (!wanted) {
    ReleaseChromeButtons();
    return;
  }

  /* from the bottom slot up: "v", "^", "Delete", "Add" */
  side_buttons[3] = &slots->AcquireSideButton(1, "v", [this] { MoveDown(); });
  side_buttons[2] = &slots->AcquireSideButton(2, "^", [this] { MoveUp(); });
  side_buttons[1] = &slots->AcquireSideButton(
    3, TranslateTextInContext("Button", "Delete"), [this] { Delete(); });
  side_buttons[0] = &slots->AcquireSideButton(
    4, TranslateTextInContext("Button", "Add"), [this] { Add(); });
  UpdateButtons();
}

void
PageListWidget::ReleaseChromeButtons() noexcept
{
  if (side_buttons[0] == nullptr)
    return;
  /* a dialog that is already gone took its buttons along */
  if (ConfigDialogSlots *slots = get_config_dialog_slots())
    for (unsigned slot = 1; slot <= 4; ++slot)
      slots->ReleaseSideButton(slot);
  side_buttons.fill(nullptr);
}

void
PageListWidget::Show(const PixelRect &rc)
{
  TextListWidget::Show(rc);
  SyncChromeButtons();
}

void
PageListWidget::Hide() noexcept
{
  ReleaseChromeButtons();
  TextListWidget::Hide();
}

void
PageListWidget::Move(const PixelRect &rc)
{
  TextListWidget::Move(rc);
  /* the dialog may have turned between portrait and landscape */
  if (GetList().IsVisible())
    SyncChromeButtons();
}

std::vector<Window *>
PageListWidget::KeyboardButtons() const noexcept
{
  std::vector<Window *> v;
  auto add = [&v](Window *w) {
    if (w != nullptr && w->IsDefined() && w->IsVisible() && w->IsEnabled())
      v.push_back(w);
  };
  for (Button *b : {add_button, delete_button, up_button, down_button})
    add(b);
  for (Button *b : side_buttons)
    add(b);
  if (ConfigDialogSlots *slots = get_config_dialog_slots())
    add(slots->GetOwnControl());
  return v;
}

bool
PageListWidget::RouteKey(unsigned key_code) noexcept
{
  if (!IsDefined() || GetList().HasFocus() || editor == nullptr)
    /* the list keeps its own up and down */
    return false;

  const auto buttons = KeyboardButtons();
  const auto focused = std::find_if(buttons.begin(), buttons.end(),
                                    [](Window *w) { return w->HasFocus(); });
  const bool on_button = focused != buttons.end();
  const bool in_editor = !on_button && editor->HasFocus();

  switch (key_code) {
  case SDLK_ESCAPE:
    if (!on_button && !in_editor)
      return false;
    GetList().SetFocus();
    return true;

  case SDLK_DOWN:
    if (in_editor) {
      if (editor->FocusNextRow())
        return true;
      if (!buttons.empty())
        buttons.front()->SetFocus();
      return true;
    }
    if (!on_button)
      return false;
    if (std::next(focused) != buttons.end())
      (*std::next(focused))->SetFocus();
    return true;

  case SDLK_UP:
    if (!on_button)
      return false;
    if (focused == buttons.begin())
      editor->FocusLastRow();
    else
      (*std::prev(focused))->SetFocus();
    return true;

  default:
    return false;
  }
}

void
PageListWidget::LoadEditor() noexcept
{
  if (editor != nullptr)
    editor->SetValue(pages[GetCursor()]);
}

void
PageListWidget::SetCursor(unsigned i) noexcept
{
  GetList().SetCursorIndex(i);
  GetList().Invalidate();
  UpdateButtons();
  LoadEditor();
}

void
PageListWidget::OnCursorMoved(unsigned) noexcept
{
  UpdateButtons();
  LoadEditor();
}

void
PageListWidget::OnActivateItem(unsigned) noexcept
{
  if (editor != nullptr)
    editor->SetFocus();
}

void
PageListWidget::OnModified(const PageLayout &layout) noexcept
{
  const unsigned i = GetCursor();
  if (i == 0 && !layout.valid) {
    /* the first page always stays in use */
    LoadEditor();
    return;
  }
  pages[i] = layout;
  GetList().Invalidate();
}

void
PageListWidget::Add() noexcept
{
  if (n >= PageSettings::MAX_PAGES)
    return;
  pages[n].SetDefaults();
  pages[n].valid = true;
  ++n;
  GetList().SetLength(n);
  SetCursor(n - 1);
}

void
PageListWidget::Delete() noexcept
{
  if (n <= 1)
    return;
  const unsigned i = GetCursor();
  for (unsigned j = i; j + 1 < n; ++j)
    pages[j] = pages[j + 1];
  --n;
  pages[n].SetUndefined();
  GetList().SetLength(n);
  SetCursor(i < n ? i : n - 1);
}

void
PageListWidget::MoveUp() noexcept
{
  const unsigned i = GetCursor();
  if (i == 0 || i >= n)
    return;
  std::swap(pages[i], pages[i - 1]);
  SetCursor(i - 1);
}

void
PageListWidget::MoveDown() noexcept
{
  const unsigned i = GetCursor();
  if (i + 1 >= n)
    return;
  std::swap(pages[i], pages[i + 1]);
  SetCursor(i + 1);
}

bool
PageListWidget::Save(bool &changed) noexcept
{
  bool any = n != settings.n_pages;
  for (unsigned i = 0; i < PageSettings::MAX_PAGES; ++i) {
    /* unused slots take the same form as loaded ones, so that an
       unchanged list writes nothing */
    if (i >= n)
      pages[i].SetUndefined();
    else
      pages[i].Normalise();

    if (!(pages[i] == settings.pages[i])) {
      Profile::SavePage(profile, i, pages[i]);
      any = true;
    }
  }

  if (!any)
    return true;

  settings.pages = pages;
  settings.n_pages = n;
  if (apply)
    apply();
  changed = true;
  return true;
}

namespace {

/** Makes the buttons once the panel exists. */
class PagesPanel final : public ButtonPanelWidget {
  PageListWidget &list;
  bool buttons_created = false;

public:
  PagesPanel(std::unique_ptr<Widget> inner, PageListWidget &_list) noexcept
    :ButtonPanelWidget(std::move(inner)), list(_list) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    if (!buttons_created) {
      list.CreateButtons(GetButtonPanel());
      buttons_created = true;
    }
    ButtonPanelWidget::Prepare(parent, rc);
  }
  bool KeyPress(unsigned key_code) noexcept override {
    return list.RouteKey(key_code) || ButtonPanelWidget::KeyPress(key_code);
  }
};

} // namespace

std::unique_ptr<Widget>
CreatePagesPanel(PageSettings &settings, ProfileMap &profile,
                 const InfoBoxSettings &info_boxes,
                 std::function<void()> apply)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  auto list = std::make_unique<PageListWidget>(settings, profile, info_boxes,
                                               std::move(apply));
  auto editor = std::make_unique<PageLayoutEditWidget>(look, list.get(),
                                                       info_boxes);
  list->SetEditor(*editor);
  PageListWidget &list_ref = *list;
  auto two = std::make_unique<TwoWidgets>(
    std::move(list),
    std::make_unique<VScrollWidget>(look, std::move(editor), false));
  return std::make_unique<PagesPanel>(std::move(two), list_ref);
}

std::unique_ptr<Widget>
CreatePagesConfigPanel()
{
  UISettings &ui = GetUISettings();
  return CreatePagesPanel(ui.pages, Profile::GetMap(), ui.info_boxes, [] {
    if (auto *w = GetMainWindow())
      PageActions::Update(GetUIState(), GetUISettings().pages, *w);
  });
}
