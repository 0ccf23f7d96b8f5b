#include "Widget.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"

#include <cassert>
#include <cstdio>
#include <cstdlib>

void
NullWidget::Move(const PixelRect &rc)
{
  Hide();
  Show(rc);
}

WindowWidget::~WindowWidget() noexcept
{
  DeleteWindow();
}

void
WindowWidget::SetWindow(std::unique_ptr<Window> _window) noexcept
{
  DeleteWindow();
  window = std::move(_window);
}

Window &
WindowWidget::GetWindow() const noexcept
{
  if (window == nullptr) {
    /* a programming error: stop with a message also in release builds */
    std::fputs("WindowWidget::GetWindow() without a window\n", stderr);
    std::abort();
  }

  return *window;
}

void
WindowWidget::DeleteWindow() noexcept
{
  if (window != nullptr) {
    window->Destroy();
    window.reset();
  }
}

void
WindowWidget::Show(const PixelRect &rc)
{
  Window &w = GetWindow();
  w.Move(rc);
  w.Show();
}

void
WindowWidget::Hide() noexcept
{
  GetWindow().Hide();
}

void
WindowWidget::Move(const PixelRect &rc)
{
  GetWindow().Move(rc);
}

bool
WindowWidget::SetFocus() noexcept
{
  Window &w = GetWindow();
  if (auto *c = dynamic_cast<ContainerWindow *>(&w);
      c != nullptr && c->FocusFirstControl())
    return true;

  if (w.IsTabStop()) {
    w.SetFocus();
    return true;
  }

  return false;
}

bool
WindowWidget::HasFocus() const noexcept
{
  return GetWindow().HasFocus();
}
