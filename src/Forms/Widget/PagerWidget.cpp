#include "PagerWidget.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

PagerWidget::~PagerWidget() noexcept = default;

void
PagerWidget::Add(std::unique_ptr<Widget> w)
{
  if (pages.size() >= MAX_PAGES) {
    /* callers know the limit: stop with a message also in release builds */
    std::fputs("PagerWidget::Add(): too many pages\n", stderr);
    std::abort();
  }

  Widget &page = *w;
  pages.push_back({std::move(w), false});

  if (initialised) {
    page.Initialise(*parent, position);

    if (prepared) {
      page.Prepare(*parent, position);
      pages.back().prepared = true;

      if (visible && pages.size() == 1)
        page.Show(position);
    }
  }
}

Widget &
PagerWidget::GetWidget(unsigned i) const noexcept
{
  if (i >= pages.size()) {
    std::fputs("PagerWidget: no page with this index\n", stderr);
    std::abort();
  }

  return *pages[i].widget;
}

bool
PagerWidget::SetCurrent(unsigned i, bool click)
{
  if (i >= pages.size()) {
    std::fputs("PagerWidget: no page with this index\n", stderr);
    std::abort();
  }

  if (!initialised || !prepared) {
    /* recorded only; the page is prepared and shown with the pager */
    current = i;
    return true;
  }

  if (i == current) {
    if (click)
      pages[current].widget->Reactivate();
    return true;
  }

  /* a program switching a hidden pager asks nobody */
  if (visible && !pages[current].widget->CanLeave())
    return false;

  if (click && !pages[i].widget->Activate())
    return false;

  bool focused = false;
  if (visible) {
    focused = pages[current].widget->HasFocus();
    pages[current].widget->Hide();
  }

  current = i;

  Page &page = pages[current];
  if (!page.prepared) {
    page.widget->Prepare(*parent, position);
    page.prepared = true;
  }

  if (visible) {
    page.widget->Show(position);
    if (focused)
      page.widget->SetFocus();
  }

  OnPageFlipped();
  return true;
}

bool
PagerWidget::Next(bool wrap)
{
  if (pages.size() < 2)
    return false;

  unsigned i = current + 1;
  if (i >= pages.size()) {
    if (!wrap)
      return false;
    i = 0;
  }

  return SetCurrent(i);
}

bool
PagerWidget::Previous(bool wrap)
{
  if (pages.size() < 2)
    return false;

  unsigned i;
  if (current == 0) {
    if (!wrap)
      return false;
    i = pages.size() - 1;
  } else
    i = current - 1;

  return SetCurrent(i);
}

PixelSize
PagerWidget::GetMinimumSize() const noexcept
{
  PixelSize result{0, 0};
  for (const auto &p : pages) {
    const PixelSize s = p.widget->GetMinimumSize();
    result.width = std::max(result.width, s.width);
    result.height = std::max(result.height, s.height);
  }
  return result;
}

PixelSize
PagerWidget::GetMaximumSize() const noexcept
{
  PixelSize result{0, 0};
  for (const auto &p : pages) {
    const PixelSize s = p.widget->GetMaximumSize();
    result.width = std::max(result.width, s.width);
    result.height = std::max(result.height, s.height);
  }
  return result;
}

void
PagerWidget::Initialise(ContainerWindow &_parent, const PixelRect &rc)
{
  parent = &_parent;
  position = rc;
  initialised = true;

  for (auto &p : pages)
    p.widget->Initialise(_parent, rc);
}

void
PagerWidget::Prepare(ContainerWindow &_parent, const PixelRect &rc)
{
  parent = &_parent;
  position = rc;
  prepared = true;
  visible = false;

  for (auto &p : pages) {
    p.widget->Prepare(_parent, rc);
    p.prepared = true;
  }
}

void
PagerWidget::Unprepare() noexcept
{
  prepared = false;

  for (auto &p : pages) {
    if (p.prepared) {
      p.widget->Unprepare();
      p.prepared = false;
    }
  }
}

bool
PagerWidget::Save(bool &changed) noexcept
{
  for (auto &p : pages)
    if (p.prepared && !p.widget->Save(changed))
      return false;

  return true;
}

bool
PagerWidget::Activate() noexcept
{
  if (pages.empty())
    return true;

  return GetCurrentWidget().Activate();
}

void
PagerWidget::Reactivate() noexcept
{
  GetCurrentWidget().Reactivate();
}

void
PagerWidget::Show(const PixelRect &rc)
{
  visible = true;
  position = rc;

  (void)GetWidget(current);
  Page &page = pages[current];
  if (!page.prepared) {
    page.widget->Prepare(*parent, position);
    page.prepared = true;
  }

  page.widget->Show(rc);
}

bool
PagerWidget::CanLeave() noexcept
{
  return GetCurrentWidget().CanLeave();
}

void
PagerWidget::Hide() noexcept
{
  visible = false;
  GetCurrentWidget().Hide();
}

void
PagerWidget::Move(const PixelRect &rc)
{
  position = rc;

  if (!pages.empty())
    GetCurrentWidget().Move(rc);
}

bool
PagerWidget::SetFocus() noexcept
{
  return GetCurrentWidget().SetFocus();
}

bool
PagerWidget::HasFocus() const noexcept
{
  return GetCurrentWidget().HasFocus();
}

bool
PagerWidget::KeyPress(unsigned key_code) noexcept
{
  return GetCurrentWidget().KeyPress(key_code);
}

void
PagerWidget::OnPageFlipped() noexcept
{
  if (page_flipped_callback)
    page_flipped_callback();
}
