/* The InfoBox refresh that runs on the UI thread after every fix: the
   manager's pass over 24 boxes whose contents did not change (no GL),
   and a full repaint of the 24 boxes into an off-screen canvas on Mesa's
   software GL under Xvfb.  The program runs itself under xvfb-run for
   the GL part. */

#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Display.hpp"
#include "Look/InfoBoxLook.hpp"
#include "Toolkit/Text/FontFiles.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"

#include "GLBench.hpp"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr PixelSize kScreen{800, 480};

/* geometry 9: 24 boxes in three columns */
constexpr unsigned kGeometry = 9;

/** The 24 boxes of one set, made as the main window makes them. */
class Boxes {
  ContainerWindow root;
  InfoBoxLook look;
  InfoBoxSettings settings;
  Hook<InfoBoxSettings &()>::Scoped settings_hook{
    InfoBoxHooks::get_settings, [this]() -> InfoBoxSettings & { return settings; }};

public:
  Boxes() {
    Layout::Initialise(kScreen, {96, 96}, 100, false, false);
    InitialiseFonts();

    settings.SetDefaults();
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
      settings.panels[0].contents[i] = (i * 7) % 139;

    const auto layout = InfoBoxLayout::Calculate(PixelRect{kScreen},
                                                 kGeometry, 100);
    look.Initialise(false, true, layout.control_width);

    root.Create(nullptr, PixelRect{kScreen});
    InfoBoxManager::Create(root, layout, look);
    InfoBoxManager::Show();
    InfoBoxManager::DisplayInfoBoxes();
  }

  ~Boxes() {
    InfoBoxManager::Destroy();
    root.Destroy();
  }

  ContainerWindow &GetRoot() noexcept { return root; }
};

void
BM_DisplayUnchanged(benchmark::State &state)
{
  Boxes boxes;

  for (auto _ : state)
    InfoBoxManager::DisplayInfoBoxes();

  state.counters["boxes"] = InfoBoxManager::GetLayout().count;
}
BENCHMARK(BM_DisplayUnchanged)->Unit(benchmark::kMicrosecond);

/** Every box drawn again (as after a change of every value). */
void
BM_PaintAll(benchmark::State &state)
{
  try {
    /* one context for every run of this benchmark */
    if (!GLBench::StartGL(state, "InfoBoxBench", int(kScreen.width),
                          int(kScreen.height)))
      return;

    Boxes boxes;
    BufferCanvas canvas{kScreen, GL_RGBA};
    canvas.Begin();

    auto frame = [&] {
      InfoBoxManager::InvalidateAll();
      boxes.GetRoot().OnPaint(canvas);
      glFinish();
    };

    /* the first frame fills the text cache */
    frame();

    for (auto _ : state)
      frame();

    canvas.End();
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_PaintAll)->Unit(benchmark::kMicrosecond);

} // namespace

int
main(int argc, char **argv)
{
  return GLBench::Main(argc, argv);
}
