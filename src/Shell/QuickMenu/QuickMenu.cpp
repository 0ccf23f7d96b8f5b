#include "QuickMenu.hpp"
#include "GridPager.hpp"
#include "QuickMenuLayout.hpp"

#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/Input/InputConfig.hpp"
#include "Shell/Input/InputEvents.hpp"
#include "Shell/Input/LabelMacros.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ScrollBar.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/TextCache.hpp"
#include "Toolkit/Text/TextRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MAX_BUTTONS = Menu::MAX_ITEMS;

/** "  1/2" and similar, cut to what a 64-byte caption holds. */
std::string
MakeCaption(std::string_view suffix)
{
  std::string caption(CutUTF8(TranslateText("Quick Menu"), 63));
  caption += suffix;
  return std::string(CutUTF8(caption, 63));
}

unsigned
RowHeight(const DialogLook &look) noexcept
{
  const unsigned font_height = look.button.font != nullptr &&
    look.button.font->IsDefined() ? look.button.font->GetHeight() : 0;
  return std::max(Layout::min_control_height,
                  2 * (Layout::GetTextPadding() + font_height));
}

/** The face of a quick-menu button: a big caption, greyed when the
    item is shown but not available. */
class QuickMenuButtonRenderer final : public ButtonRenderer {
  const DialogLook &look;
  TextRenderer text_renderer;
  std::string caption;
  bool greyed;

public:
  QuickMenuButtonRenderer(const DialogLook &_look, std::string_view _caption,
                          bool _greyed) noexcept
    :look(_look), caption(CutUTF8(_caption, 63)), greyed(_greyed) {
    text_renderer.SetCenter();
    text_renderer.SetVCenter();
  }

  unsigned GetMinimumButtonWidth() const noexcept override {
    const Font *font = look.button.font;
    const unsigned w = font != nullptr && font->IsDefined()
      ? TextCache::GetSize(*font, caption).width : 0;
    return w + 2 * Layout::GetTextPadding();
  }

  void DrawButton(Canvas &canvas, const PixelRect &rc,
                  ButtonState state) const noexcept override {
    Color text = look.text_color;
    switch (state) {
    case ButtonState::FOCUSED:
      if (greyed) {
        canvas.DrawFilledRectangle(rc, Color(64, 64, 64));
        text = Color(255, 255, 255);
      } else {
        canvas.DrawFilledRectangle(rc, look.button.focused.background_color);
        text = look.button.focused.foreground_color;
      }
      break;
    case ButtonState::PRESSED:
      canvas.DrawFilledRectangle(rc, look.list.pressed.background_color);
      text = look.list.pressed.text_color;
      break;
    case ButtonState::ENABLED:
    case ButtonState::SELECTED:
      if (greyed)
        text = look.button.disabled.foreground_color;
      break;
    case ButtonState::DISABLED:
      text = look.button.disabled.foreground_color;
      break;
    }

    if (caption.empty() || look.button.font == nullptr)
      return;
    /* a word wider than the button (a long translation) would be broken
       inside: the smaller bold font keeps it whole */
    const Font *font = look.button.font;
    const int room = rc.GetWidth() - 2 * int(Layout::GetTextPadding());
    if (look.bold_small_font.IsDefined() &&
        !QuickMenuLayout::WordsFit(*font, caption, unsigned(std::max(room, 0))))
      font = &look.bold_small_font;
    canvas.Select(*font);
    canvas.SetTextColor(text);
    canvas.SetBackgroundTransparent();
    text_renderer.Draw(canvas, rc, caption);
  }
};

/** The quick menu's dialog: in portrait its leading (phase) buttons
    get a row of their own above the others. */
class QuickMenuDialog final : public WidgetDialog {
  unsigned leading_buttons = 0;

public:
  using WidgetDialog::WidgetDialog;

  void SetLeadingButtons(unsigned n) noexcept {
    leading_buttons = n;
  }

protected:
  void LayoutWidget() override {
    const PixelRect rc = client_area.GetClientRect();
    if (leading_buttons > 0 && rc.GetWidth() < rc.GetHeight())
      widget.Move(buttons.BottomLayout(rc, leading_buttons));
    else
      WidgetDialog::LayoutWidget();
  }
};

/** Runs a widget dialog filling the screen and maps its result. */
int
RunQuickMenuDialog(WidgetDialog &dialog, const unsigned &chosen_event)
{
  const int result = dialog.ShowModal();
  if (result >= 1000 && result <= 1003)
    return 998 - result;
  if (result == 2)
    return int(chosen_event);
  return -1;
}

/* ---------------------------------------------------------------- */
/* the classic form */

/** The paged grid of the classic form. */
class QuickMenuGrid final : public GridView {
public:
  GridPager pager;
  std::vector<std::unique_ptr<Button>> items;
  unsigned column_width = 1, row_height = 1;

  QuickMenuGrid() noexcept {
    pager.is_enabled = [this](unsigned i) {
      return items[i]->IsEnabled();
    };
  }

  ~QuickMenuGrid() noexcept override {
    /* the buttons go before the panel they live in */
    items.clear();
  }

  int GetFocusedIndex() const noexcept {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i]->HasFocus())
        return int(i);
    return -1;
  }

  void RefreshLayout() noexcept {
    const PixelRect rc = GetClientRect();
    const unsigned W = rc.GetWidth(), H = rc.GetHeight();
    pager.count = items.size();
    pager.columns = W < column_width ? 1 : W / column_width;
    pager.rows = H < row_height ? 1 : H / row_height;

    const int x0 = rc.left + (int(W) - int(column_width * pager.columns)) / 2;
    const int y0 = rc.top + (int(H) - int(row_height * pager.rows)) / 2;

    if (const int f = GetFocusedIndex(); f >= 0)
      pager.current_page = pager.PageOf(f);

    for (std::size_t n = items.size(); n-- > 0;) {
      Button &b = *items[n];
      b.Move(PixelRect{PixelPoint(x0 + int(pager.ColumnOf(n) * column_width),
                                  y0 + int(pager.RowOf(n) * row_height)),
                       PixelSize(column_width, row_height)});
      if (pager.PageOf(n) == pager.current_page)
        b.Show();
      else
        b.Hide();
    }
  }

  void Focus(int i) noexcept {
    if (i < 0)
      return;
    items[i]->SetFocus();
    RefreshLayout();
  }

  void ChangePage(unsigned direction) noexcept {
    const int i = pager.ChangePage(direction, GetFocusedIndex());
    if (i >= 0)
      Focus(i);
    else
      RefreshLayout();
  }

  void MoveFocus(unsigned direction) noexcept {
    Focus(pager.MoveFocus(direction, GetFocusedIndex()));
  }

protected:
  void UpdateLayout() noexcept override {
    RefreshLayout();
  }
};

class ClassicQuickMenu final : public WindowWidget, public QuickMenuView {
  WidgetDialog &dialog;
  const Menu &menu;
  const DialogLook &look;
  unsigned row_height = 1, caption_font_height = 0;

public:
  Button *previous_button = nullptr, *next_button = nullptr;
  unsigned chosen_event = 0;

  ClassicQuickMenu(WidgetDialog &_dialog, const Menu &_menu,
                   const DialogLook &_look) noexcept
    :dialog(_dialog), menu(_menu), look(_look) {}

  QuickMenuGrid &GetGrid() const noexcept {
    return static_cast<QuickMenuGrid &>(GetWindow());
  }

  std::span<const std::unique_ptr<Button>> GetButtons() const noexcept override {
    return GetGrid().items;
  }

  int GetFocusedIndex() const noexcept override {
    return GetGrid().GetFocusedIndex();
  }

  /** The grid leaves room for a caption line and half a row. */
  static PixelRect GridRect(const PixelRect &rc, unsigned row_height,
                            unsigned caption_height) noexcept {
    PixelRect r = rc;
    unsigned h = rc.GetHeight();
    if (h > caption_height)
      h -= caption_height;
    if (row_height / 2 < h)
      h -= row_height / 2;
    r.right = r.left + int(std::max(1u, unsigned(rc.GetWidth())));
    r.bottom = r.top + int(std::max(1u, h));
    return r;
  }

  void UpdateCaption() noexcept {
    if (!IsDefined())
      return;
    const auto &grid = GetGrid();
    const unsigned s = grid.pager.PageSize();
    const unsigned n = grid.items.size();
    const unsigned pages = s > 0 ? (n + s - 1) / s : 0;
    std::string suffix;
    if (pages > 1)
      suffix = fmt::format("  {}/{}",
                           std::min(grid.pager.current_page, pages - 1) + 1,
                           pages);
    dialog.SetCaption(MakeCaption(suffix));
    if (previous_button != nullptr)
      previous_button->SetEnabled(pages > 1);
    if (next_button != nullptr)
      next_button->SetEnabled(pages > 1);
  }

  void TurnPage(unsigned direction) noexcept {
    if (!IsDefined())
      return;
    GetGrid().RefreshLayout();
    GetGrid().ChangePage(direction);
    SetFocus();
    UpdateCaption();
  }

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override {
    return {3 * 80, 2 * row_height};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {4096, 4096};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    row_height = RowHeight(look);
    caption_font_height = look.caption.font.IsDefined()
      ? look.caption.font.GetHeight() : 0;
    const PixelRect grid_rc = GridRect(rc, row_height, caption_font_height);

    auto grid = std::make_unique<QuickMenuGrid>();
    grid->column_width = std::max(1u, unsigned(rc.GetWidth()) / 3);
    grid->row_height = row_height;
    WindowStyle style;
    style.Hide();
    style.ControlParent();
    grid->Create(&parent, grid_rc, style);

    for (unsigned location = 0; location < Menu::MAX_ITEMS &&
           grid->items.size() < MAX_BUTTONS; ++location) {
      const MenuItem &item = menu[location];
      if (!item.IsDefined())
        continue;
      const auto label = ExpandButtonLabel(item.label.c_str());
      if (!label.visible)
        continue;

      WindowStyle button_style;
      button_style.TabStop();
      if (!label.enabled)
        button_style.Disable();
      auto button = std::make_unique<Button>(
        *grid, PixelRect{0, 0, 80, 30}, button_style,
        std::make_unique<QuickMenuButtonRenderer>(look, label.text, false),
        [this, event = item.event] {
          chosen_event = event;
          dialog.SetModalResult(2);
        });
      grid->items.push_back(std::move(button));
    }

    grid->RefreshLayout();
    SetWindow(std::move(grid));
    UpdateCaption();
  }

  void Show(const PixelRect &rc) override {
    GetGrid().column_width = std::max(1u, unsigned(rc.GetWidth()) / 3);
    WindowWidget::Show(GridRect(rc, row_height, caption_font_height));
    GetGrid().RefreshLayout();
    UpdateCaption();
  }

  void Move(const PixelRect &rc) override {
    GetGrid().column_width = std::max(1u, unsigned(rc.GetWidth()) / 3);
    WindowWidget::Move(GridRect(rc, row_height, caption_font_height));
    GetGrid().RefreshLayout();
    UpdateCaption();
  }

  bool SetFocus() noexcept override {
    auto &grid = GetGrid();
    grid.RefreshLayout();
    const auto &p = grid.pager;
    const unsigned s = p.PageSize();
    if (s == 0 || grid.items.empty())
      return false;

    auto selectable = [&](unsigned i) {
      const Button &b = *grid.items[i];
      return b.IsVisible() && b.IsEnabled();
    };

    /* the page's first button in menu order, the same at every size:
       the middle one was a different action at each, and Enter on it
       could drop a marker */
    const unsigned page = p.current_page;
    for (unsigned i = page * s; i < grid.items.size() && i < (page + 1) * s; ++i) {
      if (selectable(i)) {
        grid.items[i]->SetFocus();
        return true;
      }
    }

    /* this page has nothing to press: the first page that has */
    for (unsigned i = 0; i < grid.items.size(); ++i) {
      if (!grid.items[i]->IsEnabled())
        continue;
      const unsigned target = p.PageOf(i);
      for (unsigned guard = 0; grid.pager.current_page != target &&
             guard <= p.LastPage(); ++guard)
        grid.pager.current_page = (grid.pager.current_page + 1) %
          (p.LastPage() + 1);
      grid.RefreshLayout();
      grid.items[i]->SetFocus();
      return true;
    }
    return false;
  }

  bool KeyPress(unsigned key_code) noexcept override {
    auto &grid = GetGrid();
    switch (key_code) {
    case SDLK_RIGHT: grid.MoveFocus(GridPager::RIGHT); break;
    case SDLK_LEFT: grid.MoveFocus(GridPager::LEFT); break;
    case SDLK_DOWN: grid.MoveFocus(GridPager::DOWN); break;
    case SDLK_UP: grid.MoveFocus(GridPager::UP); break;
    case SDLK_MENU:
      grid.ChangePage(GridPager::NEXT);
      SetFocus();
      break;
    default:
      return false;
    }
    UpdateCaption();
    return true;
  }
};

/* ---------------------------------------------------------------- */
/* the dynamic form */

struct PhaseRow {
  InputEvents::QuickMenuPhase phase;
  const char *label;
};

constexpr PhaseRow phase_rows[] = {
  {InputEvents::QuickMenuPhase::GROUND, N_("Ground")},
  {InputEvents::QuickMenuPhase::FLIGHT, N_("Flight")},
  {InputEvents::QuickMenuPhase::AFTER, N_("After")},
  {InputEvents::QuickMenuPhase::ALL, N_("All")},
};

const char *
GetPhaseModeName(InputEvents::QuickMenuPhase phase) noexcept
{
  switch (phase) {
  case InputEvents::QuickMenuPhase::GROUND: return "QuickGround";
  case InputEvents::QuickMenuPhase::FLIGHT: return "QuickFlight";
  case InputEvents::QuickMenuPhase::AFTER: return "QuickAfter";
  default: return "QuickMenu";
  }
}

const Menu *
FindPhaseMenu(InputEvents::QuickMenuPhase phase) noexcept
{
  const Menu *m = InputEvents::FindMenu(GetPhaseModeName(phase));
  return m != nullptr && !m->IsEmpty() ? m : nullptr;
}

class DynamicQuickMenu;

/** The scrolling field of the dynamic form, with its scroll bar. */
class QuickMenuField final : public PanelControl {
public:
  ScrollBar scroll_bar;
  unsigned rows = 0, visible_rows = 0, first_row = 0;
  std::function<void(unsigned)> scroll;
  std::vector<std::unique_ptr<Button>> buttons;

  explicit QuickMenuField(const ButtonLook &look) noexcept
    :scroll_bar(look) {}

  ~QuickMenuField() noexcept override {
    buttons.clear();
  }

  void SetScrollState(unsigned _rows, unsigned visible, unsigned first) noexcept {
    rows = _rows;
    visible_rows = visible;
    first_row = first;
    if (visible_rows < rows) {
      scroll_bar.SetSize(GetSize());
      scroll_bar.SetSlider(rows, visible_rows, first_row);
    } else
      scroll_bar.Reset();
    Invalidate();
  }

  void RequestScroll(unsigned row) {
    if (row != first_row && scroll)
      scroll(row);
  }

  bool OnMouseDown(PixelPoint p) override {
    if (!scroll_bar.IsInside(p))
      return PanelControl::OnMouseDown(p);

    if (scroll_bar.IsInUpArrow(p.y)) {
      if (first_row > 0)
        RequestScroll(first_row - 1);
    } else if (scroll_bar.IsInDownArrow(p.y)) {
      if (first_row + visible_rows < rows)
        RequestScroll(first_row + 1);
    } else if (scroll_bar.IsInSlider(p)) {
      scroll_bar.DragBegin(p.y);
      SetCapture();
    } else {
      scroll_bar.DragBeginMiddle();
      SetCapture();
      RequestScroll(scroll_bar.DragMove(rows, visible_rows, p.y));
    }
    return true;
  }

  bool OnMouseMove(PixelPoint p, unsigned keys) override {
    if (scroll_bar.IsDragging()) {
      RequestScroll(scroll_bar.DragMove(rows, visible_rows, p.y));
      return true;
    }
    return PanelControl::OnMouseMove(p, keys);
  }

  bool OnMouseUp(PixelPoint p) override {
    if (scroll_bar.IsDragging()) {
      scroll_bar.DragEnd();
      ReleaseCapture();
      return true;
    }
    return PanelControl::OnMouseUp(p);
  }

  void OnCancelMode() noexcept override {
    scroll_bar.Cancel();
    PanelControl::OnCancelMode();
  }

  bool OnMouseWheel(PixelPoint, int delta) override {
    if (visible_rows >= rows)
      return false;
    if (delta > 0) {
      if (first_row > 0)
        RequestScroll(first_row - 1);
    } else if (first_row + visible_rows < rows)
      RequestScroll(first_row + 1);
    return true;
  }

  void OnPaint(Canvas &canvas) override {
    PanelControl::OnPaint(canvas);
    if (scroll_bar.IsDefined())
      scroll_bar.Paint(canvas);
  }
};

class DynamicQuickMenu final : public WindowWidget, public QuickMenuView {
  WidgetDialog &dialog;
  const Menu &menu;
  const DialogLook &look;
  std::string title;
  unsigned default_grid_width;

  std::vector<unsigned> item_indexes;
  std::vector<bool> greyed;
  int centre_button = -1;

  unsigned columns = 3;
  std::vector<QuickMenuLayout::Cell> cells;
  unsigned rows = 0, visible_rows = 0, first_row = 0;

public:
  unsigned chosen_event = 0;

  DynamicQuickMenu(WidgetDialog &_dialog, const Menu &_menu,
                   const DialogLook &_look, std::string _title,
                   unsigned _default_grid_width) noexcept
    :dialog(_dialog), menu(_menu), look(_look), title(std::move(_title)),
     default_grid_width(_default_grid_width) {}

  QuickMenuField &GetField() const noexcept {
    return static_cast<QuickMenuField &>(GetWindow());
  }

  std::vector<std::unique_ptr<Button>> &Buttons() const noexcept {
    return GetField().buttons;
  }

  std::span<const std::unique_ptr<Button>> GetButtons() const noexcept override {
    return Buttons();
  }

  int GetFocusedIndex() const noexcept override {
    const auto &b = Buttons();
    for (std::size_t i = 0; i < b.size(); ++i)
      if (b[i]->HasFocus())
        return int(i);
    return -1;
  }

  void UpdateCaption() noexcept {
    std::string suffix;
    if (!title.empty())
      suffix = fmt::format(" - {}", title);
    if (visible_rows < rows)
      suffix += fmt::format("  {}-{}/{}", first_row + 1,
                            first_row + visible_rows, rows);
    dialog.SetCaption(MakeCaption(suffix));
  }

  void ScrollTo(unsigned r) noexcept {
    auto &field = GetField();
    first_row = r;
    field.SetScrollState(rows, visible_rows, r);

    const PixelSize size = field.GetSize();
    const unsigned vr = std::max(1u, visible_rows);
    const unsigned row_height = size.height / vr;
    const unsigned width = size.width > field.scroll_bar.GetWidth()
      ? size.width - field.scroll_bar.GetWidth() : 0;
    const unsigned column_width = width / std::max(1u, columns);

    auto &buttons = Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const auto &c = cells[i];
      Button &b = *buttons[i];
      if (c.row < int(r) || c.row >= int(r + visible_rows)) {
        b.Hide();
        continue;
      }
      b.Move(PixelRect{PixelPoint(c.column * int(column_width),
                                  (c.row - int(r)) * int(row_height)),
                       PixelSize(column_width, row_height)});
      b.Show();
    }
    UpdateCaption();
  }

  void UpdateLayout() noexcept {
    auto &field = GetField();
    const PixelSize size = field.GetSize();
    columns = QuickMenuLayout::CalculateColumns(size.width,
                                                QuickMenuLayout::GetColumnWidth());

    const bool portrait = size.width < size.height;
    std::vector<QuickMenuLayout::Place> places;
    places.reserve(item_indexes.size());
    for (const unsigned location : item_indexes) {
      const MenuItem &item = menu[location];
      const MenuPlacement &p = portrait ? item.portrait : item.landscape;
      if (p.position != 0)
        places.push_back({p.columns != 0 ? int(p.columns) : int(default_grid_width),
                          int(p.position)});
      else
        places.push_back({int(default_grid_width), int(location)});
    }
    cells = QuickMenuLayout::Arrange(places, columns);

    rows = 0;
    for (const auto &c : cells)
      rows = std::max(rows, unsigned(c.row + 1));

    visible_rows = QuickMenuLayout::CalculateVisibleRows(size.height,
                                                         RowHeight(look), rows);

    const int f = GetFocusedIndex();
    ScrollTo(QuickMenuLayout::ScrollToShow(std::min(first_row, rows),
                                           visible_rows, rows,
                                           f >= 0 ? cells[f].row : 0));
    if (f >= 0)
      Buttons()[f]->SetFocus();
  }

  void FocusButton(int i) noexcept {
    const unsigned r = QuickMenuLayout::ScrollToShow(first_row, visible_rows,
                                                     rows, cells[i].row);
    if (r != first_row)
      ScrollTo(r);
    Buttons()[i]->SetFocus();
  }

  bool FocusNearestToCentre() noexcept {
    int best = -1;
    long best_cost = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const auto &c = cells[i];
      if (c.row < int(first_row) || c.row >= int(first_row + visible_rows))
        continue;
      const long dy = 2 * (c.row - long(first_row)) - long(visible_rows) + 1;
      const long dx = 2 * long(c.column) - long(columns) + 1;
      const long cost = dy * dy + dx * dx;
      if (best < 0 || cost < best_cost) {
        best = int(i);
        best_cost = cost;
      }
    }
    if (best < 0)
      return false;
    Buttons()[best]->SetFocus();
    return true;
  }

  bool FocusDefault() noexcept {
    if (centre_button >= 0) {
      FocusButton(centre_button);
      return true;
    }
    return FocusNearestToCentre();
  }

  void OnPress(std::size_t i) noexcept {
    if (greyed[i]) {
      play_resource("IDR_WAV_DRIP");
      return;
    }
    chosen_event = menu[item_indexes[i]].event;
    dialog.SetModalResult(2);
  }

  /* Widget */
  PixelSize GetMinimumSize() const noexcept override {
    return {3 * 80, 2 * RowHeight(look)};
  }

  PixelSize GetMaximumSize() const noexcept override {
    return {4096, 4096};
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto field = std::make_unique<QuickMenuField>(look.button);
    WindowStyle style;
    style.Hide();
    style.ControlParent();
    field->Create(&parent, rc, style);
    field->scroll = [this](unsigned row) { ScrollTo(row); };

    for (unsigned location = 0; location < Menu::MAX_ITEMS; ++location) {
      const MenuItem &item = menu[location];
      if (!item.IsDefined())
        continue;
      const auto label = ExpandButtonLabel(item.label.c_str());
      if (!label.visible)
        continue;

      const std::size_t index = field->buttons.size();
      WindowStyle button_style;
      button_style.TabStop();
      field->buttons.push_back(std::make_unique<Button>(
        *field, PixelRect{0, 0, 1, 1}, button_style,
        std::make_unique<QuickMenuButtonRenderer>(look, label.text,
                                                  !label.enabled),
        [this, index] { OnPress(index); }));
      item_indexes.push_back(location);
      greyed.push_back(!label.enabled);
      if (item.center)
        centre_button = int(index);
    }

    SetWindow(std::move(field));
  }

  void Show(const PixelRect &rc) override {
    WindowWidget::Show(rc);
    UpdateLayout();
    if (centre_button >= 0)
      ScrollTo(QuickMenuLayout::ScrollToCentre(visible_rows, rows,
                                               cells[centre_button].row));
    UpdateCaption();
  }

  void Move(const PixelRect &rc) override {
    WindowWidget::Move(rc);
    UpdateLayout();
    UpdateCaption();
  }

  bool SetFocus() noexcept override {
    if (GetFocusedIndex() >= 0)
      return true;
    return FocusDefault();
  }

  bool KeyPress(unsigned key_code) noexcept override {
    unsigned direction;
    switch (key_code) {
    case SDLK_LEFT: direction = 0; break;
    case SDLK_RIGHT: direction = 1; break;
    case SDLK_UP: direction = 2; break;
    case SDLK_DOWN: direction = 3; break;
    case SDLK_MENU:
      if (visible_rows < rows) {
        const unsigned e = first_row + visible_rows;
        ScrollTo(e < rows ? std::min(e, rows - visible_rows) : 0);
        const int f = GetFocusedIndex();
        if (f < 0 || cells[f].row < int(first_row) ||
            cells[f].row >= int(first_row + visible_rows))
          FocusNearestToCentre();
      }
      return true;
    default:
      return false;
    }

    const int f = GetFocusedIndex();
    if (f < 0) {
      FocusDefault();
      return true;
    }
    const int d = QuickMenuLayout::FindNeighbour(cells, f, direction);
    if (d >= 0)
      FocusButton(d);
    return true;
  }
};

} // namespace

int
ShowClassicQuickMenu(UI::SingleWindow &parent, const Menu &menu)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, parent, look, {});
  auto *widget = new ClassicQuickMenu(dialog, menu, look);
  dialog.SetWidget(widget);

  widget->previous_button = &dialog.AddSymbolButton("<", [widget] {
    widget->TurnPage(GridPager::PREVIOUS);
  });
  widget->next_button = &dialog.AddSymbolButton(">", [widget] {
    widget->TurnPage(GridPager::NEXT);
  });
  dialog.AddButton(TranslateText("Close"), 3);
  widget->UpdateCaption();

  return RunQuickMenuDialog(dialog, widget->chosen_event);
}

int
ShowDynamicQuickMenu(UI::SingleWindow &parent, const Menu &quick_menu)
{
  using InputEvents::QuickMenuPhase;

  bool phases = false;
  for (const auto &row : phase_rows)
    if (row.phase != QuickMenuPhase::ALL && FindPhaseMenu(row.phase) != nullptr)
      phases = true;

  QuickMenuPhase p = InputEvents::GetQuickMenuPhase();
  const Menu *m = FindPhaseMenu(p);
  std::string title;
  if (p == QuickMenuPhase::ALL || m == nullptr || !phases) {
    p = QuickMenuPhase::ALL;
    m = &quick_menu;
    if (phases)
      title = TranslateText("All");
  } else {
    for (const auto &row : phase_rows)
      if (row.phase == p)
        title = TranslateText(row.label);
  }

  const DialogLook &look = UIGlobals::GetDialogLook();
  QuickMenuDialog dialog(WidgetDialog::Full{}, parent, look, {});
  auto *widget = new DynamicQuickMenu(dialog, *m, look, title,
                                      p != QuickMenuPhase::ALL ? 3 : 0);
  dialog.SetWidget(widget);

  if (phases) {
    unsigned leading = 0;
    for (unsigned i = 0; i < std::size(phase_rows); ++i) {
      const auto &row = phase_rows[i];
      if (row.phase != QuickMenuPhase::ALL && FindPhaseMenu(row.phase) == nullptr)
        continue;
      auto renderer = std::make_unique<PhaseButtonRenderer>(
        look.button, TranslateText(row.label));
      renderer->SetSelected(row.phase == p);
      dialog.AddButton(std::move(renderer),
                       dialog.MakeModalResultCallback(1000 + int(i)));
      ++leading;
    }
    dialog.SetLeadingButtons(leading);
  }

  dialog.AddButton(TranslateText("Close"), 3);
  widget->UpdateCaption();

  return RunQuickMenuDialog(dialog, widget->chosen_event);
}

void
OpenQuickMenu(std::string_view form)
{
  const Menu *menu = InputEvents::FindMenu("QuickMenu");
  auto *main = UIGlobals::GetMainWindow();
  if (menu == nullptr || main == nullptr)
    return;

  int r;
  while (true) {
    r = form == "dynamic" ? ShowDynamicQuickMenu(*main, *menu)
                          : ShowClassicQuickMenu(*main, *menu);
    if (r >= -1)
      break;
    const int row = -2 - r;
    if (row >= 0 && row < int(std::size(phase_rows)))
      InputEvents::SetQuickMenuPhase(phase_rows[row].phase);
  }

  if (r >= 0)
    InputEvents::ProcessEvent(unsigned(r));
}

void
InstallQuickMenu()
{
  InputEvents::InstallEventSeam("QuickMenu", [](std::string_view form) {
    OpenQuickMenu(form);
  });
}
