#include "LinkableWindow.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <SDL_keycode.h>

#include <algorithm>

void
LinkableWindow::AddLinkSegment(unsigned link, const PixelRect &rc)
{
  link_segments.push_back({link, rc});
  link_count = std::max(link_count, link + 1);
}

void
LinkableWindow::ClearLinkSegments() noexcept
{
  link_segments.clear();
}

void
LinkableWindow::ResetLinks() noexcept
{
  link_segments.clear();
  link_count = 0;
  focused_link.reset();
}

const LinkableWindow::LinkSegment *
LinkableWindow::FindLinkSegment(unsigned link) const noexcept
{
  for (const auto &s : link_segments)
    if (s.link == link)
      return &s;
  return nullptr;
}

LinkableWindow::Viewport
LinkableWindow::GetViewport() const noexcept
{
  const int own_height = int(GetHeight());
  const ContainerWindow *parent = GetParent();

  if (const auto *scroll = dynamic_cast<const ScrollContentParent *>(parent)) {
    const int origin = scroll->GetScrollOrigin();
    const unsigned visible = scroll->GetVisibleHeight();
    return {origin, visible, -origin, visible};
  }

  if (parent == nullptr)
    return {0, GetHeight(), 0, GetHeight()};

  const int y = GetTopLeft().y;
  const int parent_height = int(parent->GetHeight());
  const int top = std::clamp(-y, 0, own_height);
  const int bottom = std::clamp(parent_height - y, top, own_height);
  return {top, unsigned(bottom - top), y, unsigned(parent_height)};
}

void
LinkableWindow::ScrollParentToRow(int y) noexcept
{
  if (auto *parent = GetParent())
    parent->ScrollTo({0, y, int(GetWidth()), y + 1});
}

bool
LinkableWindow::PassKeyToParent(unsigned key_code)
{
  auto *parent = GetParent();
  return parent != nullptr && parent->OnKeyDown(key_code);
}

void
LinkableWindow::ScrollIntoView(const PixelRect &rc) noexcept
{
  const Viewport v = GetViewport();
  const int e = int(20 * Layout::scale_1024 / 1024);
  const int d = int(96 * Layout::scale_1024 / 1024);
  const int height = int(v.parent_height);
  const int top = rc.top + v.to_parent, bottom = rc.bottom + v.to_parent;

  if (top < e)
    ScrollParentToRow(-std::max(d, e - top));
  else if (bottom > height - e)
    ScrollParentToRow(height + std::max(d, bottom + e - height));
}

bool
LinkableWindow::FocusNextLink() noexcept
{
  if (link_count == 0)
    return false;

  if (focused_link) {
    if (*focused_link + 1 >= link_count)
      return false;
    focused_link = *focused_link + 1;
  } else {
    const Viewport v = GetViewport();
    const LinkSegment *found = nullptr;
    for (const auto &s : link_segments) {
      if (s.rect.bottom + v.to_parent > 0 &&
          s.rect.top + v.to_parent < int(v.parent_height)) {
        found = &s;
        break;
      }
    }
    if (found == nullptr)
      return false;
    focused_link = found->link;
  }

  if (const auto *s = FindLinkSegment(*focused_link))
    ScrollIntoView(s->rect);
  Invalidate();
  return true;
}

bool
LinkableWindow::FocusPreviousLink() noexcept
{
  if (link_count == 0)
    return false;

  if (focused_link) {
    if (*focused_link == 0)
      return false;
    focused_link = *focused_link - 1;
  } else {
    const Viewport v = GetViewport();
    const LinkSegment *found = nullptr;
    for (auto i = link_segments.rbegin(); i != link_segments.rend(); ++i) {
      if (i->rect.bottom + v.to_parent > 0 &&
          i->rect.top + v.to_parent < int(v.parent_height)) {
        found = &*i;
        break;
      }
    }
    if (found == nullptr)
      return false;
    focused_link = found->link;
  }

  if (const auto *s = FindLinkSegment(*focused_link))
    ScrollIntoView(s->rect);
  Invalidate();
  return true;
}

void
LinkableWindow::ActivateFocusedLink()
{
  if (focused_link && *focused_link < link_count) {
    OnLinkActivated(*focused_link);
    Invalidate();
  }
}

bool
LinkableWindow::OnLinkActivated(unsigned)
{
  return false;
}

bool
LinkableWindow::OnKeyCheck(unsigned key_code) const
{
  if (link_segments.empty())
    return false;

  switch (key_code) {
  case SDLK_RETURN:
    return focused_link.has_value();

  case SDLK_UP:
  case SDLK_DOWN:
    return true;

  default:
    return false;
  }
}

bool
LinkableWindow::OnKeyDown(unsigned key_code)
{
  if (link_segments.empty())
    return false;

  switch (key_code) {
  case SDLK_DOWN:
    return FocusNextLink() || PassKeyToParent(key_code);

  case SDLK_UP:
    return FocusPreviousLink() || PassKeyToParent(key_code);

  case SDLK_RETURN:
    if (!focused_link)
      return false;
    ActivateFocusedLink();
    return true;

  default:
    return false;
  }
}

bool
LinkableWindow::OnMouseUp(PixelPoint p)
{
  for (const auto &s : link_segments) {
    if (s.rect.Contains(p)) {
      if (OnLinkActivated(s.link)) {
        Invalidate();
        return true;
      }
      break;
    }
  }

  return PaintWindow::OnMouseUp(p);
}
