#include "InfoBoxOverlay.hpp"
#include "InfoBoxArrangeWindow.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"

#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <memory>

namespace {

class OverlayWindow;

/* the set the overlay edits and how it was when the overlay opened */
unsigned overlay_set = 0;
InfoBoxSettings::Panel overlay_backup;

std::unique_ptr<OverlayWindow> overlay;

void
ShowInfoBoxWindows(bool show) noexcept
{
  for (unsigned i = 0; i < InfoBoxLayout::MAX_BOXES; ++i)
    if (InfoBoxWindow *w = InfoBoxManager::GetInfoBox(i)) {
      if (show)
        w->Show();
      else
        w->Hide();
    }
}

class OverlayWindow final : public ContainerWindow {
  class ArrangeWindow final : public InfoBoxArrangeWindow {
    OverlayWindow &overlay;

  public:
    ArrangeWindow(OverlayWindow &_overlay, const DialogLook &look) noexcept
      :InfoBoxArrangeWindow(look, false), overlay(_overlay) {}

  protected:
    void OnActivity() noexcept override {
      overlay.RestartTimeout();
    }

    void OnModalStart() noexcept override {
      overlay.timeout_timer.Cancel();
    }

    bool OnEscape() noexcept override {
      InfoBoxOverlay::Revert();
      return true;
    }
  };

  ArrangeWindow arrange;
  ButtonPanel buttons;

public:
  UI::Timer timeout_timer{[]{ InfoBoxOverlay::Close(); }};

  OverlayWindow(UI::SingleWindow &main, const DialogLook &look)
    :arrange(*this, look), buttons(*this, look.button)
  {
    WindowStyle style;
    style.Hide();
    style.ControlParent();
    Create(&main, main.GetClientRect(), style);

    WindowStyle child;
    child.TabStop();
    arrange.Create(this, GetClientRect(), child);

    buttons.Add(TranslateText("Help"), [this]{ arrange.ShowHelp(); });
    buttons.Add(TranslateText("Close"), []{ InfoBoxOverlay::Close(); });
  }

  InfoBoxArrangeWindow &GetArrange() noexcept {
    return arrange;
  }

  Button *GetButton(unsigned i) noexcept {
    return i < buttons.GetCount() ? &buttons.GetButton(i) : nullptr;
  }

  void RestartTimeout() noexcept {
    const unsigned seconds =
      InfoBoxHooks::get_ui_blackboard().GetUISettings().menu_timeout;
    if (seconds > 0)
      timeout_timer.Schedule(std::chrono::seconds(seconds));
  }

  void ArrangeLayout() noexcept {
    ContainerWindow *main = GetParent();
    const PixelRect rc = main != nullptr ? main->GetClientRect()
      : GetClientRect();
    Move(rc);
    arrange.Move(GetClientRect());

    const auto layout = InfoBoxLayout::Calculate(
      rc, InfoBoxManager::GetGeometryInEffect(),
      InfoBoxHooks::get_settings().title_scale);

    const PixelRect remaining = layout.remaining;
    const bool wide = rc.GetWidth() > rc.GetHeight();
    const PixelRect info = wide ? buttons.LeftLayout(remaining)
      : buttons.BottomLayout(remaining);
    arrange.SetLayout(layout, info);
  }

  void Open() noexcept {
    overlay_set = InfoBoxHooks::get_panel_in_effect();
    InfoBoxSettings::Panel &set = InfoBoxManager::GetPanel(overlay_set);
    overlay_backup = set;

    arrange.SetSet(set);
    ArrangeLayout();
    arrange.Show();
    buttons.ShowAll();
    /* the picture spans the whole overlay, the buttons lie on it */
    buttons.BringAllToTop();
    Show();
    BringToTop();
    ShowInfoBoxWindows(false);
    arrange.SetFocus();
  }

  void CloseOverlay() noexcept {
    arrange.Finish();
    Hide();
    if (ContainerWindow *main = GetParent())
      main->SetFocus();
    timeout_timer.Cancel();
    ShowInfoBoxWindows(true);
    InfoBoxManager::RefreshNow();
    InfoBoxManager::InvalidateAll();
  }
};

} // namespace

InfoBoxArrangeWindow *
GetInfoBoxOverlayArrangeWindow() noexcept
{
  return overlay ? &overlay->GetArrange() : nullptr;
}

Button *
GetInfoBoxOverlayButton(unsigned i) noexcept
{
  return overlay ? overlay->GetButton(i) : nullptr;
}

namespace InfoBoxOverlay {

/** Makes the overlay once, shows it; false without a main window. */
static bool
Create() noexcept
{
  if (!overlay) {
    UI::SingleWindow *main = UIGlobals::GetMainWindow();
    if (main == nullptr)
      return false;
    overlay = std::make_unique<OverlayWindow>(*main,
                                              UIGlobals::GetDialogLook());
  }
  overlay->Open();
  return true;
}

void
OpenAt(unsigned i) noexcept
{
  if (InfoBoxManager::GetInfoBox(i) == nullptr)
    return;
  if (!IsOpen() && !Create())
    return;
  overlay->GetArrange().Select(int(i), InfoBoxArrangeWindow::POINTER);
  overlay->GetArrange().SetFocus();
  overlay->RestartTimeout();
}

void
Open() noexcept
{
  if (IsOpen() || InfoBoxManager::GetInfoBox(0) == nullptr)
    return;
  if (!Create())
    return;
  overlay->GetArrange().Select(0, InfoBoxArrangeWindow::SELECTED);
  overlay->RestartTimeout();
}

void
Close() noexcept
{
  if (!IsOpen())
    return;
  overlay->CloseOverlay();
  InfoBoxManager::SavePanel(overlay_set);
}

void
Revert() noexcept
{
  if (!IsOpen())
    return;
  InfoBoxManager::GetPanel(overlay_set) = overlay_backup;
  overlay->CloseOverlay();
}

void
Destroy() noexcept
{
  overlay.reset();
}

bool
IsOpen() noexcept
{
  return overlay && overlay->IsVisible();
}

void
Focus() noexcept
{
  if (IsOpen())
    overlay->GetArrange().SetFocus();
}

} // namespace InfoBoxOverlay
