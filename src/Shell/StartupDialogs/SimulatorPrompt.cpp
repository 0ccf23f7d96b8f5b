#include "SimulatorPrompt.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/BitmapButtonRenderer.hpp"
#include "Toolkit/Controls/LogoView.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>

#include <functional>
#include <memory>

namespace {

/* dialog results beside cancel (3) */
constexpr int RESULT_FLY = 100;
constexpr int RESULT_SIMULATOR = 101;

constexpr int
Scaled(unsigned n, unsigned scale_1024) noexcept
{
  return int(n * scale_1024 / 1024);
}

class SimulatorPromptWindow final : public ContainerWindow {
  const DialogLook &look;
  std::function<void(int)> result;

  LogoView logo;
  Bitmap fly_bitmap, simulator_bitmap;
  Button fly, simulator, quit;

  PixelRect logo_rect{};
  PixelPoint text_origin{};

public:
  SimulatorPromptWindow(const DialogLook &_look,
                        std::function<void(int)> _result)
    :look(_look), result(std::move(_result)) {}

  Button &GetFly() noexcept { return fly; }
  Button &GetSimulator() noexcept { return simulator; }

  void OnCreate() override {
    ContainerWindow::OnCreate();

    fly_bitmap.Load(FindBitmapResource("IDB_LAUNCHER1_RGBA"));
    simulator_bitmap.Load(FindBitmapResource("IDB_LAUNCHER2_RGBA"));

    WindowStyle style;
    style.TabStop();
    const PixelRect rc{0, 0, 1, 1};
    fly.Create(*this, rc, style,
               std::make_unique<BitmapButtonRenderer>(fly_bitmap, true));
    fly.SetCallback([this]{ result(RESULT_FLY); });
    simulator.Create(*this, rc, style,
                     std::make_unique<BitmapButtonRenderer>(simulator_bitmap,
                                                            true));
    simulator.SetCallback([this]{ result(RESULT_SIMULATOR); });
    quit.Create(*this, look.button, TranslateText("Quit"), rc, style);
    quit.SetCallback([this]{ result(UI::ModalForm::RESULT_CANCEL); });
  }

  void OnResize(PixelSize new_size) override {
    ContainerWindow::OnResize(new_size);
    if (!quit.IsDefined())
      return;

    /* the dialog covers the main window's client area: all of it is
       usable */
    const auto layout = CalculateSimulatorPromptLayout(
      GetClientRect(), Layout::scale_1024,
      look.text_font.GetHeight() + Layout::GetTextPadding(),
      Layout::min_control_height);
    fly.Move(layout.fly);
    simulator.Move(layout.simulator);
    quit.Move(layout.quit);
    logo_rect = layout.logo;
    text_origin = layout.text;
  }

  void OnPaint(Canvas &canvas) override {
    canvas.DrawGradientRectangle(canvas.GetRect(), Color(0, 49, 94),
                                 Color(63, 118, 168));
    logo.Draw(canvas, logo_rect, true);

    canvas.Select(look.text_font);
    canvas.SetTextColor(COLOR_WHITE);
    canvas.SetBackgroundTransparent();
    canvas.DrawText(text_origin, TranslateText("What do you want to do?"));

    ContainerWindow::OnPaint(canvas);
  }
};

class SimulatorPromptWidget final : public WindowWidget {
  const DialogLook &look;
  std::function<void(int)> result;

public:
  SimulatorPromptWidget(const DialogLook &_look,
                        std::function<void(int)> _result) noexcept
    :look(_look), result(std::move(_result)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto w = std::make_unique<SimulatorPromptWindow>(look, result);
    WindowStyle style;
    style.Hide();
    style.ControlParent();
    w->Create(&parent, rc, style);
    SetWindow(std::move(w));
  }

  void Unprepare() noexcept override {
    DeleteWindow();
  }

  bool SetFocus() noexcept override {
    static_cast<SimulatorPromptWindow &>(GetWindow()).GetFly().SetFocus();
    return true;
  }

  bool KeyPress(unsigned key_code) noexcept override {
    switch (key_code) {
    case SDLK_LEFT:
      result(RESULT_FLY);
      return true;

    case SDLK_RIGHT:
      result(RESULT_SIMULATOR);
      return true;

    default:
      return false;
    }
  }
};

} // namespace

SimulatorPromptLayout
CalculateSimulatorPromptLayout(const PixelRect &area, unsigned scale_1024,
                               unsigned line_height,
                               unsigned button_height) noexcept
{
  SimulatorPromptLayout l;
  const int centre = (area.left + area.right) / 2;
  const int bottom = area.bottom - Scaled(15, scale_1024);
  const int top = bottom - Scaled(30, scale_1024);
  const int half = Scaled(112, scale_1024);

  l.fly = {centre - half, top, centre, bottom};
  l.simulator = {centre, top, centre + half, bottom};
  l.text = {l.fly.left, top - int(line_height)};
  l.logo = {area.left, area.top, area.right,
            l.text.y - Scaled(5, scale_1024)};
  if (l.logo.bottom < l.logo.top)
    l.logo.bottom = l.logo.top;
  l.quit = {area.right - Scaled(75, scale_1024), area.top, area.right,
            area.top + int(button_height)};
  return l;
}

int
dlgSimulatorPromptShowModal(UI::SingleWindow &parent, const DialogLook &look)
{
  WidgetDialog dialog(WidgetDialog::Full{}, parent, look, {});
  dialog.SetWidget(std::make_unique<SimulatorPromptWidget>(
    look, [&dialog](int result) { dialog.SetModalResult(result); }));

  switch (dialog.ShowModal()) {
  case RESULT_FLY:
    return int(SimulatorPromptResult::FLY);

  case RESULT_SIMULATOR:
    return int(SimulatorPromptResult::SIMULATOR);

  default:
    return int(SimulatorPromptResult::QUIT);
  }
}
