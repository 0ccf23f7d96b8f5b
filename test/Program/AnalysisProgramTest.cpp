#include "support/ProgramHarness.hpp"
#include "Gauges/Charts/AnalysisDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace {

using E2E::CentreOf;

using AnalysisDialog = TWidgetDialog<AnalysisWidget>;

/** The analysis dialog on top, or null (UI thread). */
AnalysisDialog *
TopAnalysis()
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr
    ? dynamic_cast<AnalysisDialog *>(main->GetTopDialog())
    : nullptr;
}

/** Waits until the analysis dialog shows @p caption. */
bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&]{
    bool shown = false;
    program.OnUI([&]{
      const AnalysisDialog *d = TopAnalysis();
      shown = d != nullptr && d->GetCaption() == caption;
    });
    return shown;
  }, 10s);
}

bool
WaitForClosed(E2E::Program &program)
{
  return E2E::Program::WaitFor([&]{
    bool closed = false;
    program.OnUI([&]{ closed = TopAnalysis() == nullptr; });
    return closed;
  }, 10s);
}

} // namespace

TEST(ProgramAnalysis, InfoBoxClickAndPageNamesOpenTheDialog)
{
  E2E::Program program;
  for (unsigned set = 0; set < 3; ++set)
    program.Profile("InfoBoxPanel" + std::to_string(set) + "Box0", "79");
  ASSERT_TRUE(program.Start()) << program.Log();

  /* a click on the barogram opens its page */
  PixelPoint box{-1, -1};
  program.OnUI([&]{
    if (const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(0))
      box = CentreOf(*w);
  });
  ASSERT_GE(box.x, 0);
  program.Click(box);
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Barograph")) << program.Log();

  PixelPoint next, close;
  program.OnUI([&]{
    AnalysisWidget &w = TopAnalysis()->GetWidget();
    next = CentreOf(w.GetNextButton());
    close = CentreOf(w.GetCloseButton());
  });
  program.Click(next);
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Climb"));
  program.Click(close);
  ASSERT_TRUE(WaitForClosed(program));

  /* the input event "Analysis" */
  program.Post([]{ InputEvents::FindEventHandler("Analysis")("thermal_band"); });
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Thermal Band"));
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForClosed(program));

  /* no such page: the page last shown */
  program.Post([]{ InputEvents::FindEventHandler("Analysis")("nonsense"); });
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Thermal Band"));
  program.Key(SDLK_RIGHT);
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Vario Histogram"));
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForClosed(program));

  EXPECT_EQ(program.Stop(), 0);
}
