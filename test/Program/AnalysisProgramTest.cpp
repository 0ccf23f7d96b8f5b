#include "support/ProgramHarness.hpp"
#include "Gauges/Charts/AnalysisDialog.hpp"
#include "Dialogs/Config/InternalLinks.hpp"
#include "Analysis/CrossSectionWidget.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Shell/MainWindow.hpp"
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

/** Waits until the analysis dialog's caption starts with @p prefix. */
bool
WaitForCaptionPrefix(E2E::Program &program, const std::string &prefix)
{
  return E2E::Program::WaitFor([&]{
    bool shown = false;
    program.OnUI([&]{
      const AnalysisDialog *d = TopAnalysis();
      shown = d != nullptr && d->GetCaption().starts_with(prefix);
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

/* The input event "Analysis" opens the dialog; ">" pages through all
   twelve pages, each drawn, and from the last back to the first. */
TEST(ProgramAnalysis, NextPagesThroughAllTwelvePages)
{
  E2E::Program program;
  program.Profile("OLCRules", "4");
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([]{ InputEvents::FindEventHandler("Analysis")("barograph"); });
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Barograph")) << program.Log();

  PixelPoint next, close;
  program.OnUI([&]{
    AnalysisWidget &w = TopAnalysis()->GetWidget();
    next = CentreOf(w.GetNextButton());
    close = CentreOf(w.GetCloseButton());
  });

  const char *const captions[] = {
    "Analysis: Climb",
    "Analysis: Thermal Band",
    "Analysis: Vario Histogram",
    "Analysis: Task Speed",
    "Analysis: Wind at Altitude",
    "Analysis: Glide Polar (Mass ",
    "Analysis: MacCready Speeds",
    "Analysis: Temperature Trace",
    "Analysis: Task",
    "Analysis: OLC Plus",
    "Analysis: Airspace",
    "Analysis: Barograph",
  };
  for (const char *caption : captions) {
    SCOPED_TRACE(caption);
    program.Click(next);
    ASSERT_TRUE(WaitForCaptionPrefix(program, caption)) << program.Log();
    /* the page has been painted */
    PixelSize size;
    EXPECT_FALSE(program.ReadFrame(size).empty());
  }

  program.Click(close);
  ASSERT_TRUE(WaitForClosed(program));

  /* the internal link opens the page last shown */
  program.Post([]{ HandleInternalLink("zeplor://dialog/analysis"); });
  ASSERT_TRUE(WaitForCaption(program, "Analysis: Barograph"));
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForClosed(program));
  EXPECT_EQ(program.Stop(), 0);
}

/* A page whose bottom is "Cross section": below the map the section
   along the track, over the Cascades' terrain, from fixes over TCP. */
TEST(ProgramAnalysis, CrossSectionBelowTheMapOverTheCascades)
{
  E2E::Program program;
  program.ProfileUtc();
  const std::string map =
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm", "",
                    "cascades.zpm");
  program.Profile("MapFile", map);
  program.Profile("Page0Layout", "2");
  program.Profile("Page0InfoBoxMode", "1");
  program.Profile("Page0InfoBoxPanel", "0");
  program.Profile("Page0Bottom", "1");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* the bottom widget is there before any fix */
  bool widget = false;
  program.OnUI([&]{
    auto *main = GetMainWindow();
    widget = main != nullptr &&
      dynamic_cast<CrossSectionWidget *>(main->GetBottomWidget()) != nullptr;
  });
  ASSERT_TRUE(widget) << program.Log();

  /* east at 1000 m from the west edge of the map file, 40 m/s */
  GeoPoint location = GeoPoint::FromDegrees(-121.59, 47.85);
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  for (unsigned i = 0; i < 5; ++i) {
    E2E::IgcFix fix{time, location.latitude.Degrees(),
                    location.longitude.Degrees(), 1000, 1000, true};
    const auto sentences = E2E::FixSentences(fix, previous, "180526");
    ASSERT_TRUE(program.SendNMEA(sentences[0]));
    ASSERT_TRUE(program.SendNMEA(sentences[1]));
    storage = fix;
    previous = &storage;
    location = GeoVector(80, Angle::Degrees(90)).EndPoint(location);
    time += 2;
  }

  /* the section follows the track, as long as the map is wide */
  PixelRect section{};
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool moving = false;
    program.OnUI([&]{
      auto *main = GetMainWindow();
      auto *w = main != nullptr
        ? dynamic_cast<CrossSectionWidget *>(main->GetBottomWidget())
        : nullptr;
      if (w == nullptr)
        return;
      const CrossSectionRenderer &r = w->GetCrossSectionWindow().GetRenderer();
      moving = r.GetStart().IsValid() && r.GetVector().distance >= 5000 &&
        std::abs((r.GetVector().bearing - Angle::Degrees(90))
                 .AsDelta().Degrees()) < 5;
      const Window &window = w->GetWindow();
      section = window.GetPosition();
    });
    return moving;
  }, 30s)) << program.Log();

  /* the frame shows brown ground in the section's rectangle */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    PixelSize size;
    const auto frame = program.ReadFrame(size);
    unsigned brown = 0;
    for (int y = std::max(section.top, 0);
         y < std::min(section.bottom, int(size.height)); ++y)
      for (int x = std::max(section.left, 0);
           x < std::min(section.right, int(size.width)); ++x) {
        const std::uint8_t *p = &frame[(y * size.width + x) * 3];
        brown += std::abs(p[0] - 128) < 12 && std::abs(p[1] - 69) < 12 &&
          std::abs(p[2] - 21) < 12;
      }
    return brown > 200;
  }, 30s)) << program.Log();

  EXPECT_EQ(program.Stop(), 0);
}
