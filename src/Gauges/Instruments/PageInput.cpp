#include "PageInput.hpp"
#include "GaugeHooks.hpp"
#include "Forms/Scroll/SwipeRecognizer.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/Window.hpp"

#include <string>

GaugePageInput::GaugePageInput() noexcept = default;
GaugePageInput::~GaugePageInput() noexcept = default;

bool
GaugePageInput::OnMouseDown(Window &w, PixelPoint p)
{
  if (!dragging) {
    dragging = true;
    w.SetCapture();
    tracker = make_swipe_recognizer();
    if (tracker)
      tracker->Start(p, 20 * Layout::scale_1024 / 1024);
  }
  return true;
}

bool
GaugePageInput::OnMouseMove(PixelPoint p) noexcept
{
  if (dragging && tracker)
    tracker->Add(p);
  return true;
}

bool
GaugePageInput::OnMouseUp(Window &w)
{
  if (!dragging)
    return false;

  dragging = false;
  w.ReleaseCapture();
  std::string gesture;
  if (tracker)
    gesture = std::string(tracker->Finish());
  tracker.reset();
  return !gesture.empty() && GaugeHooks::process_gesture(gesture);
}

bool
GaugePageInput::OnMouseDouble(Window &w)
{
  Cancel(w);
  GaugeHooks::show_menu();
  return true;
}

bool
GaugePageInput::OnKeyDown(unsigned key_code)
{
  return GaugeHooks::process_key(key_code);
}

void
GaugePageInput::Cancel(Window &w) noexcept
{
  if (dragging) {
    dragging = false;
    if (w.HasCapture())
      w.ReleaseCapture();
  }
  tracker.reset();
}
