#include "LogoWindow.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

void
LogoWindow::OnPaint(Canvas &canvas)
{
  canvas.Clear(background);
  logo.Draw(canvas, canvas.GetRect(), false);
}

PixelRect
GetLogoQuitRect(const PixelRect &rc, unsigned button_height) noexcept
{
  const int width = int(75 * Layout::scale_1024 / 1024);
  return {rc.right - width, rc.top, rc.right, rc.top + int(button_height)};
}

/** The logo window with the "Quit" button as its child. */
class LogoQuitWidget::QuitWindow final : public ContainerWindow {
  const DialogLook &look;
  LogoView logo;

public:
  Button quit;

  explicit QuitWindow(const DialogLook &_look) :look(_look) {}

  PixelRect GetQuitRect() const noexcept {
    return GetLogoQuitRect(GetClientRect(),
                           Layout::min_control_height);
  }

  void OnResize(PixelSize new_size) override {
    ContainerWindow::OnResize(new_size);
    if (quit.IsDefined())
      quit.Move(GetQuitRect());
  }

  void OnPaint(Canvas &canvas) override {
    canvas.Clear(look.background_color);
    logo.Draw(canvas, canvas.GetRect(), false);
    ContainerWindow::OnPaint(canvas);
  }
};

Button &
LogoQuitWidget::GetQuitButton() const noexcept
{
  return static_cast<QuitWindow &>(GetWindow()).quit;
}

void
LogoQuitWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto w = std::make_unique<QuitWindow>(look);
  WindowStyle style;
  style.Hide();
  style.ControlParent();
  w->Create(&parent, rc, style);

  WindowStyle button_style;
  button_style.TabStop();
  w->quit.Create(*w, look.button, TranslateText("Quit"), w->GetQuitRect(),
                 button_style);
  w->quit.SetCallback(quit);
  SetWindow(std::move(w));
}

void
LogoQuitWidget::Unprepare() noexcept
{
  DeleteWindow();
}
