#include "ButtonPanel.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

[[noreturn]] static void
Fatal(const char *message) noexcept
{
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

namespace ButtonPanelLayout {

unsigned
ColumnWidth(std::span<const unsigned> widths) noexcept
{
  unsigned w = 50 * Layout::scale_1024 / 1024;
  for (unsigned i : widths)
    w = std::max(w, i);
  return w;
}

std::vector<unsigned>
CalculateRows(std::span<const unsigned> widths, unsigned w)
{
  std::vector<unsigned> rows;
  const unsigned n = unsigned(widths.size());

  for (unsigned i = 0; i < n && rows.size() < 12;) {
    unsigned m = widths[i];
    unsigned j = i + 1;
    for (; j < n; ++j) {
      const unsigned m2 = std::max(m, widths[j]);
      if ((j + 1 - i) * m2 > w)
        break;
      m = m2;
    }

    rows.push_back(j - i);
    i = j;
  }

  /* balancing: a row never has two buttons more than the next one
     when the moved button fits there */
  for (bool changed = true; changed;) {
    changed = false;
    unsigned end = n;
    for (unsigned r = unsigned(rows.size()); r-- > 1;) {
      const unsigned start = end - rows[r];
      if (rows[r - 1] >= rows[r] + 2 &&
          (rows[r] + 1) * ColumnWidth(widths.subspan(start - 1,
                                                     rows[r] + 1)) <= w) {
        --rows[r - 1];
        ++rows[r];
        changed = true;
        end = start - 1;
      } else
        end = start;
    }
  }

  return rows;
}

ButtonPanelGeometry
Left(std::span<const unsigned> widths, const PixelRect &rc,
     unsigned s, unsigned e)
{
  ButtonPanelGeometry g;
  g.buttons.resize(widths.size());
  if (e <= s) {
    g.remaining = rc;
    return g;
  }

  const int n = int(e - s);
  const int W = int(ColumnWidth(widths.subspan(s, e - s)));
  const int T = std::min(n * int(Layout::min_control_height),
                         rc.GetHeight());

  for (int i = 0; i < n; ++i) {
    const int top = rc.top + i * T / n;
    int bottom = rc.top + (i + 1) * T / n;
    if (bottom <= top)
      bottom = top + 1;
    g.buttons[s + i] = {rc.left, top, rc.left + W, bottom};
  }

  g.remaining = {rc.left + W, rc.top, std::max(rc.left + W + 1, rc.right),
                 rc.bottom};
  return g;
}

/** Places one row at the bottom of @p remaining. */
static void
PlaceRow(ButtonPanelGeometry &g, PixelRect &remaining, unsigned s,
         unsigned e, const PixelRect &rc)
{
  const int max_height = int(Layout::min_control_height);
  const int min_height = int(Layout::control_height);
  const int half = remaining.GetHeight() / 2;

  int height = max_height < half
    ? max_height
    : min_height < half ? half : min_height;
  height = std::max(height, 1);

  const int row_top = remaining.bottom - height;
  const int w = rc.GetWidth();
  const int n = int(e - s);
  for (int k = 0; k < n; ++k) {
    const int left = rc.left + k * w / n;
    int right = rc.left + (k + 1) * w / n;
    if (right <= left)
      right = left + 1;
    g.buttons[s + k] = {left, row_top, right, remaining.bottom};
  }

  remaining = {remaining.left, std::min(remaining.top, row_top - 1),
               remaining.right, row_top};
}

ButtonPanelGeometry
Bottom(std::span<const unsigned> widths, const PixelRect &rc,
       unsigned first_row_count)
{
  ButtonPanelGeometry g;
  const unsigned n = unsigned(widths.size());
  g.buttons.resize(n);

  PixelRect remaining = rc;

  if (first_row_count > 0 && first_row_count < n) {
    PlaceRow(g, remaining, first_row_count, n, rc);
    PlaceRow(g, remaining, 0, first_row_count, rc);
  } else if (n > 0) {
    const auto rows = CalculateRows(widths, unsigned(std::max(rc.GetWidth(),
                                                              0)));
    unsigned end = 0;
    for (unsigned r : rows)
      end += r;

    for (auto i = rows.rbegin(); i != rows.rend(); ++i) {
      PlaceRow(g, remaining, end - *i, end, rc);
      end -= *i;
    }
  }

  g.remaining = remaining;
  return g;
}

ButtonPanelGeometry
Automatic(std::span<const unsigned> widths, const PixelRect &rc)
{
  if (widths.empty())
    return {{}, rc};

  if (rc.GetHeight() < rc.GetWidth())
    return Left(widths, rc);

  return Bottom(widths, rc);
}

} // namespace ButtonPanelLayout

ButtonPanel::ButtonPanel(ContainerWindow &_parent,
                         const ButtonLook &_look) noexcept
  :parent(_parent), look(_look)
{
  style.TabStop();
}

ButtonPanel::~ButtonPanel() noexcept
{
  for (auto &b : buttons)
    b->Destroy();
}

Button &
ButtonPanel::Insert(std::unique_ptr<Button> button)
{
  button->SetPanel(this);
  buttons.push_back(std::move(button));
  keys[buttons.size() - 1] = 0;
  return *buttons.back();
}

Button &
ButtonPanel::AddWithRenderer(std::unique_ptr<ButtonRenderer> renderer,
                             Button::Callback callback)
{
  if (buttons.size() >= MAX_BUTTONS)
    Fatal("ButtonPanel: more than 12 buttons");

  return Insert(std::make_unique<Button>(parent, PixelRect{}, style,
                                         std::move(renderer),
                                         std::move(callback)));
}

Button &
ButtonPanel::Add(std::string_view caption, Button::Callback callback)
{
  return AddWithRenderer(TextButtonRenderer::Create(look, caption),
                         std::move(callback));
}

Button &
ButtonPanel::AddSymbol(std::string_view symbol, Button::Callback callback)
{
  return AddWithRenderer(MakeSymbolButtonRenderer(look, symbol),
                         std::move(callback));
}

void
ButtonPanel::AddKey(unsigned key_code) noexcept
{
  if (buttons.empty())
    Fatal("ButtonPanel::AddKey() without a button");

  keys[buttons.size() - 1] = key_code;
}

bool
ButtonPanel::HasFocus() const noexcept
{
  for (const auto &button : buttons)
    if (button->HasFocus())
      return true;
  return false;
}

Button &
ButtonPanel::GetButton(unsigned i) const noexcept
{
  if (i >= buttons.size())
    Fatal("ButtonPanel: button index out of range");

  return *buttons[i];
}

std::vector<unsigned>
ButtonPanel::GetButtonWidths() const
{
  std::vector<unsigned> widths;
  widths.reserve(buttons.size());
  for (const auto &b : buttons)
    widths.push_back(std::max(b->GetRenderer().GetMinimumButtonWidth(),
                              Layout::control_height));
  return widths;
}

PixelRect
ButtonPanel::Apply(const ButtonPanelGeometry &g) noexcept
{
  for (std::size_t i = 0; i < buttons.size() && i < g.buttons.size(); ++i)
    buttons[i]->Move(g.buttons[i]);
  return g.remaining;
}

PixelRect
ButtonPanel::UpdateLayout(const PixelRect &rc)
{
  if (buttons.empty())
    return rc;
  return Apply(ButtonPanelLayout::Automatic(GetButtonWidths(), rc));
}

PixelRect
ButtonPanel::UpdateLayout()
{
  return UpdateLayout(parent.GetClientRect());
}

PixelRect
ButtonPanel::LeftLayout(const PixelRect &rc)
{
  if (buttons.empty())
    return rc;
  return Apply(ButtonPanelLayout::Left(GetButtonWidths(), rc));
}

PixelRect
ButtonPanel::LeftLayout()
{
  return LeftLayout(parent.GetClientRect());
}

PixelRect
ButtonPanel::BottomLayout(const PixelRect &rc, unsigned first_row_count)
{
  if (buttons.empty())
    return rc;
  return Apply(ButtonPanelLayout::Bottom(GetButtonWidths(), rc,
                                         first_row_count));
}

PixelRect
ButtonPanel::BottomLayout()
{
  return BottomLayout(parent.GetClientRect());
}

void
ButtonPanel::ShowAll() noexcept
{
  for (auto &b : buttons)
    b->Show();
}

void
ButtonPanel::HideAll() noexcept
{
  for (auto &b : buttons)
    b->Hide();
}

void
ButtonPanel::BringAllToTop() noexcept
{
  for (auto &b : buttons)
    b->BringToTop();
}

void
ButtonPanel::Select(int index) noexcept
{
  if (selected_index >= 0 && unsigned(selected_index) < buttons.size())
    buttons[selected_index]->SetSelected(false);

  selected_index = index;

  if (index >= 0 && unsigned(index) < buttons.size())
    buttons[index]->SetSelected(true);
}

void
ButtonPanel::StartSelection(unsigned index) noexcept
{
  GetButton(index);
  Select(int(index));
}

void
ButtonPanel::KeepSelectionUsable() noexcept
{
  if (selected_index < 0 || IsUsable(unsigned(selected_index)))
    return;
  for (unsigned i = 0; i < buttons.size(); ++i)
    if (IsUsable(i)) {
      Select(int(i));
      return;
    }
}

bool
ButtonPanel::IsUsable(unsigned i) const noexcept
{
  return buttons[i]->IsVisible() && buttons[i]->IsEnabled();
}

bool
ButtonPanel::KeyPress(unsigned key_code) noexcept
{
  if (key_code != 0)
    for (unsigned i = 0; i < buttons.size(); ++i)
      if (keys[i] == key_code) {
        buttons[i]->Click();
        return true;
      }

  if (selected_index < 0)
    return false;

  switch (key_code) {
  case SDLK_LEFT:
    for (int i = selected_index - 1; i >= 0; --i)
      if (IsUsable(unsigned(i))) {
        Select(i);
        break;
      }
    return true;

  case SDLK_RIGHT:
    for (unsigned i = unsigned(selected_index) + 1; i < buttons.size(); ++i)
      if (IsUsable(i)) {
        Select(int(i));
        break;
      }
    return true;

  case SDLK_RETURN:
    if (unsigned(selected_index) < buttons.size() &&
        IsUsable(unsigned(selected_index))) {
      buttons[selected_index]->Click();
      return true;
    }
    return false;

  default:
    return false;
  }
}

void
ButtonPanel::OnButtonFocused(Button &button) noexcept
{
  if (selected_index < 0)
    return;

  for (unsigned i = 0; i < buttons.size(); ++i)
    if (buttons[i].get() == &button) {
      Select(int(i));
      return;
    }
}
