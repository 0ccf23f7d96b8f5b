/* The main window's frame: geometry 0 with its InfoBoxes, the map
   placeholder and a three-line status pop-up, fully repainted on Mesa's
   software GL under Xvfb (glFinish inside the timing), at 800×480 and
   1280×800; and the GPS plus calculated notification handlers. */

#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/Display.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

/* one display for the whole program, as the other GL benchmarks keep
   their GL session: SDL's video does not start again after SDL_Quit()
   under Xvfb ("x11 not available") */
UI::Display &
GetDisplay()
{
  static UI::Display display;
  return display;
}

/** The main window as the start-up builds it, with a fixed record. */
class Session {
  UI::Display &display = GetDisplay();
  std::unique_ptr<MainWindow> window;

public:
  explicit Session(PixelSize size) {
    GetUISettings().SetDefaults();
    GetUISettings().info_boxes.geometry = InfoBoxSettings::Geometry(0);
    GetUISettings().popup_message_position = PopupMessage::CENTER;

    /* the back-end's device blackboard, copied by the handlers */
    backend_components = new BackendComponents();

    window = std::make_unique<MainWindow>(display);
    SetMainWindow(window.get());
    TopWindowStyle style;
    window->Create("MainWindowBench", size, style);
    window->Initialise();
    window->InitialiseConfigured();

    AddStatusMessage("Task start");
    AddStatusMessage("Logger ok", "IGC");
    AddStatusMessage("Waiting for GPS fix");
    window->GetPopupMessage()->Render();
  }

  ~Session() {
    window->StopTimer();
    window->Deinitialise();
    SetMainWindow(nullptr);
    window->Destroy();
    window.reset();
    delete backend_components;
    backend_components = nullptr;
  }

  MainWindow &GetWindow() noexcept { return *window; }
};

bool
HaveDisplay(benchmark::State &state)
{
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display (xvfb-run not found)");
    return false;
  }
  return true;
}

void
BM_FullRepaint(benchmark::State &state)
{
  if (!HaveDisplay(state))
    return;

  try {
    const PixelSize size{unsigned(state.range(0)), unsigned(state.range(1))};
    Session session(size);
    UI::SingleWindow &w = session.GetWindow();

    auto frame = [&] {
      Canvas canvas(w.GetSize());
      w.OnPaint(canvas);
      glFinish();
    };

    /* the first frame fills the text cache */
    frame();

    std::vector<double> ms;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      frame();
      ms.push_back(std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now() - start).count());
    }

    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
      state.counters["median_ms"] = ms[ms.size() / 2];
      state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    }
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_FullRepaint)->Args({800, 480})->Args({1280, 800})
  ->Unit(benchmark::kMillisecond);

void
BM_Notifications(benchmark::State &state)
{
  if (!HaveDisplay(state))
    return;

  try {
    Session session({800, 480});
    MainWindow &w = session.GetWindow();

    for (auto _ : state) {
      w.OnGpsNotify();
      w.OnCalculatedNotify();
    }
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_Notifications)->Unit(benchmark::kMicrosecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
