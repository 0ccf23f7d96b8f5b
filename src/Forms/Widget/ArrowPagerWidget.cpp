#include "ArrowPagerWidget.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>

namespace {

/** Cuts a strip of @p h from the bottom, keeping the top at least one
    pixel above it. */
PixelRect
CutBottom(PixelRect &rc, unsigned h) noexcept
{
  PixelRect strip = rc;
  strip.top = std::max(rc.top + 1, rc.bottom - int(h));
  rc.bottom = strip.top;
  return strip;
}

unsigned
LayoutUnits(unsigned n) noexcept
{
  return n * Layout::scale_1024 / 1024;
}

} // namespace

ArrowPagerLayout
CalculateArrowPagerLayout(const PixelRect &rc, unsigned h,
                          unsigned column_width, bool has_extra,
                          unsigned extra_max_width) noexcept
{
  ArrowPagerLayout l{};

  if (rc.bottom - rc.top < rc.right - rc.left) {
    unsigned w = column_width;
    if (has_extra)
      w = std::max(w, extra_max_width);

    const int column_right = rc.left + int(w);
    l.pager = {column_right, rc.top, std::max(column_right + 1, rc.right),
               rc.bottom};

    PixelRect column{rc.left, rc.top, column_right, rc.bottom};
    l.close = CutBottom(column, h);
    const PixelRect row = CutBottom(column, h);
    const int middle = (row.left + row.right) / 2;
    l.previous = {row.left, row.top, middle, row.bottom};
    l.next = {middle, row.top, row.right, row.bottom};
    if (has_extra)
      l.extra = column;
  } else {
    PixelRect rest = rc;
    const PixelRect row = CutBottom(rest, h);
    const int middle = (row.left + row.right) / 2;
    const int quarter = (row.left + middle) / 2;
    l.previous = {row.left, row.top, quarter, row.bottom};
    l.next = {quarter, row.top, middle, row.bottom};
    l.close = {middle, row.top, row.right, row.bottom};
    if (has_extra)
      l.extra = CutBottom(rest, h);
    l.pager = rest;
  }

  return l;
}

ArrowPagerWidget::ArrowPagerWidget(const ButtonLook &_look,
                                   CloseCallback _close,
                                   std::unique_ptr<Widget> _extra) noexcept
  :look(_look), close_callback(std::move(_close)), extra(std::move(_extra))
{
}

ArrowPagerWidget::~ArrowPagerWidget() noexcept
{
  can_advance = {};
  previous_button.Destroy();
  next_button.Destroy();
  close_button.Destroy();
  extra.reset();
  close_callback = {};
}

ArrowPagerLayout
ArrowPagerWidget::DoLayout(const PixelRect &rc) const noexcept
{
  const unsigned h = Layout::min_control_height;
  unsigned column_width = 2 * h;
  column_width = std::max(column_width,
    TextButtonRenderer(look, TranslateText("Back")).GetMinimumButtonWidth());
  column_width = std::max(column_width,
    TextButtonRenderer(look, TranslateText("Close")).GetMinimumButtonWidth());

  return CalculateArrowPagerLayout(rc, h, column_width, extra != nullptr,
                                   extra != nullptr
                                   ? extra->GetMaximumSize().width
                                   : 0);
}

PixelSize
ArrowPagerWidget::GetMinimumSize() const noexcept
{
  PixelSize s = PagerWidget::GetMinimumSize();
  s.width += LayoutUnits(50);
  s.height += 2 * Layout::control_height;
  return s;
}

PixelSize
ArrowPagerWidget::GetMaximumSize() const noexcept
{
  /* from the pages' minimum: the pages scroll rather than grow */
  PixelSize s = PagerWidget::GetMinimumSize();
  s.width += LayoutUnits(80);
  s.height += 2 * Layout::min_control_height;
  return s;
}

void
ArrowPagerWidget::Initialise(ContainerWindow &parent, const PixelRect &rc)
{
  PagerWidget::Initialise(parent, rc);
  if (extra != nullptr)
    extra->Initialise(parent, rc);
}

void
ArrowPagerWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const ArrowPagerLayout l = DoLayout(rc);
  PagerWidget::Prepare(parent, l.pager);
  if (extra != nullptr)
    extra->Prepare(parent, l.extra);

  WindowStyle style;
  style.Hide();
  style.TabStop();

  previous_button.Create(parent, l.previous, style,
                         MakeSymbolButtonRenderer(look, "<"));
  previous_button.SetCallback([this]{ Previous(false); });

  next_button.Create(parent, l.next, style,
                     MakeSymbolButtonRenderer(look, ">"));
  next_button.SetCallback([this]{
    if (GetCurrentIndex() + 1 < GetSize() && CanAdvance())
      Next(false);
  });

  close_button.Create(parent, look,
                      close_caption.has_value()
                      ? std::string_view{*close_caption}
                      : std::string_view{TranslateText("Close")},
                      l.close, style);
  close_button.SetCallback([this]{
    if (close_callback)
      close_callback();
  });
  close_caption.reset();

  if (GetSize() >= 2)
    for (unsigned i = 0; i < GetSize(); ++i)
      if (auto *v = dynamic_cast<VScrollWidget *>(&GetWidget(i)))
        v->SetSwipeFunction([this](bool forward){ OnSwipe(forward); });
}

void
ArrowPagerWidget::Show(const PixelRect &rc)
{
  const ArrowPagerLayout l = DoLayout(rc);
  PagerWidget::Show(l.pager);
  previous_button.MoveAndShow(l.previous);
  next_button.MoveAndShow(l.next);
  close_button.MoveAndShow(l.close);
  if (extra != nullptr)
    extra->Show(l.extra);
  UpdateButtons();
}

void
ArrowPagerWidget::Hide() noexcept
{
  PagerWidget::Hide();
  previous_button.Hide();
  next_button.Hide();
  close_button.Hide();
  if (extra != nullptr)
    extra->Hide();
}

void
ArrowPagerWidget::Move(const PixelRect &rc)
{
  const ArrowPagerLayout l = DoLayout(rc);
  PagerWidget::Move(l.pager);
  previous_button.Move(l.previous);
  next_button.Move(l.next);
  close_button.Move(l.close);
  if (extra != nullptr)
    extra->Move(l.extra);
}

bool
ArrowPagerWidget::SetFocus() noexcept
{
  return FocusFirstButton();
}

bool
ArrowPagerWidget::HasFocus() const noexcept
{
  return PagerWidget::HasFocus() || previous_button.HasFocus() ||
    next_button.HasFocus() || close_button.HasFocus() ||
    (extra != nullptr && extra->HasFocus());
}

void
ArrowPagerWidget::OnSwipe(bool forward)
{
  if (forward) {
    if (CanAdvance())
      Next(true);
  } else
    Previous(true);
}

void
ArrowPagerWidget::OnPageFlipped() noexcept
{
  PagerWidget::OnPageFlipped();
  UpdateButtons();
}

void
ArrowPagerWidget::UpdateButtons() noexcept
{
  const unsigned n = GetSize(), i = GetCurrentIndex();
  const bool had_focus = previous_button.HasFocus();

  previous_button.SetEnabled(n >= 2 && i > 0);
  next_button.SetEnabled(n >= 2 && i + 1 < n && CanAdvance());

  if (had_focus && !previous_button.IsEnabled()) {
    if (next_button.IsEnabled())
      next_button.SetFocus();
    else
      close_button.SetFocus();
  }
}

bool
ArrowPagerWidget::PageTakesPart(bool) const noexcept
{
  const auto *v = dynamic_cast<const VScrollWidget *>(&GetCurrentWidget());
  return v != nullptr && v->HasScrollKeys();
}

bool
ArrowPagerWidget::FocusFirstButton() noexcept
{
  if (previous_button.IsEnabled())
    previous_button.SetFocus();
  else if (next_button.IsEnabled())
    next_button.SetFocus();
  else
    close_button.SetFocus();
  return true;
}

void
ArrowPagerWidget::FocusPageFromEnd() noexcept
{
  Widget &page = GetCurrentWidget();

  /* coming from below: the page's last control, where there is one */
  auto *w = dynamic_cast<WindowWidget *>(&page);
  auto *container = w != nullptr && w->IsDefined()
    ? dynamic_cast<ContainerWindow *>(&w->GetWindow())
    : nullptr;
  if (container == nullptr || !container->FocusLastControl())
    page.SetFocus();

  if (PageTakesPart(false))
    page.KeyPress(SDLK_UP);
}

bool
ArrowPagerWidget::KeyPress(unsigned key_code) noexcept
{
  const bool on_button = previous_button.HasFocus() ||
    next_button.HasFocus() || close_button.HasFocus();

  if (!on_button && PagerWidget::KeyPress(key_code))
    return true;
  if (!on_button && extra != nullptr && extra->KeyPress(key_code))
    return true;

  switch (key_code) {
  case SDLK_RIGHT:
    if (CanAdvance() && Next(true))
      SetFocus();
    return true;

  case SDLK_LEFT:
    if (Previous(true))
      SetFocus();
    return true;

  case SDLK_DOWN:
    if (close_button.HasFocus()) {
      if (PageTakesPart(true)) {
        GetCurrentWidget().SetFocus();
        GetCurrentWidget().KeyPress(SDLK_DOWN);
      }
      return true;
    }
    if (previous_button.HasFocus()) {
      if (next_button.IsEnabled())
        next_button.SetFocus();
      else
        close_button.SetFocus();
      return true;
    }
    if (next_button.HasFocus()) {
      close_button.SetFocus();
      return true;
    }
    return PageTakesPart(true) && FocusFirstButton();

  case SDLK_UP:
    if (close_button.HasFocus()) {
      if (next_button.IsEnabled())
        next_button.SetFocus();
      else if (previous_button.IsEnabled())
        previous_button.SetFocus();
      else
        FocusPageFromEnd();
      return true;
    }
    if (next_button.HasFocus()) {
      if (previous_button.IsEnabled())
        previous_button.SetFocus();
      else
        FocusPageFromEnd();
      return true;
    }
    if (previous_button.HasFocus()) {
      FocusPageFromEnd();
      return true;
    }
    if (PageTakesPart(false)) {
      close_button.SetFocus();
      return true;
    }
    return false;

  default:
    return false;
  }
}
