#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PopupMessage.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Toolkit/Job/Job.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const std::string DEMO = ZEPLOR_TEST_SOURCE_DIR "/../demo";

/* the scale the demo profile stores (its "CruiseMapScale" / 10000) */
constexpr double kDemoScale = 0.12;

int
Luminance(const std::uint8_t *p) noexcept
{
  return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

struct StatusMessages {
  std::mutex mutex;
  std::vector<std::string> texts;
  decltype(add_status_message)::Scoped hook{
    add_status_message, [this](const char *text, const char *data) {
      const std::lock_guard lock{mutex};
      texts.emplace_back(std::string(text) +
                         (data != nullptr ? std::string(" ") + data : ""));
    }};

  std::vector<std::string> Matching(std::string_view part) {
    const std::lock_guard lock{mutex};
    std::vector<std::string> found;
    for (const auto &t : texts) {
      std::string lower = t;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      if (lower.find(part) != lower.npos)
        found.push_back(t);
    }
    return found;
  }
};

class FirstScreens : public testing::TestWithParam<PixelSize> {};

} // namespace

/* What a pilot sees first on the demo folder, at a landscape, a large
   and a portrait screen: the welcome dialog's title reads light on its
   dark strip, no port complains, and the map opens at the profile's
   zoom, where the demo terrain fills a small screen's map. */
TEST_P(FirstScreens, DemoStartsReadable)
{
  const PixelSize size = GetParam();
  StatusMessages messages;

  E2E::Program program;
  const std::string demo = program.DataPath() + "/demo";
  fs::copy(DEMO, demo, fs::copy_options::recursive);
  program.CommandLine({"-datapath=" + demo, "-simulator",
                       "-profile=" + demo + "/profiles/default.prf"});
  program.SetWindowSize(size);
  program.Launch();

  /* the demo profile has never seen the welcome: it opens after start-up */
  PixelRect title{};
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool shown = false;
    program.OnUI([&] {
      auto *d = E2E::TopDialog();
      if (d == nullptr || !d->GetCaption().starts_with("Welcome"))
        return;
      const PixelRect t = d->GetTitleRect();
      const PixelPoint a = E2E::InMainWindow(*d, {t.left, t.top});
      title = {a.x, a.y, a.x + t.GetWidth(), a.y + t.GetHeight()};
      shown = !title.IsEmpty();
    });
    return shown;
  })) << program.Log();

  PixelSize frame_size{};
  const auto rgb = program.ReadFrame(frame_size);
  ASSERT_EQ(frame_size, size);

  /* the strip's own colour: the median along its right end, where the
     left-aligned caption does not reach (the strip shades from top to
     bottom, so on a narrow strip no single shade outnumbers the
     caption's white); the caption's pixels stand apart from it by a
     clear margin */
  std::vector<int> shades;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.right - title.GetWidth() / 10; x < title.right; ++x)
      shades.push_back(Luminance(&rgb[(std::size_t(y) * size.width + x) * 3]));
  ASSERT_FALSE(shades.empty());
  std::nth_element(shades.begin(), shades.begin() + shades.size() / 2,
                   shades.end());
  const int strip = shades[shades.size() / 2];
  unsigned text_rows = 0, text_pixels = 0;
  for (int y = title.top; y < title.bottom; ++y) {
    unsigned in_row = 0;
    for (int x = title.left; x < title.right; ++x)
      if (std::abs(Luminance(&rgb[(std::size_t(y) * size.width + x) * 3]) -
                   strip) >= 120)
        ++in_row;
    text_pixels += in_row;
    if (in_row > 0)
      ++text_rows;
  }
  EXPECT_LT(strip, 100) << "the strip is dark";
  EXPECT_GE(text_rows, unsigned(title.GetHeight()) / 3);
  EXPECT_GE(text_pixels, 100u);

  PixelPoint close{};
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(E2E::TopDialog()->GetWidget());
    close = E2E::CentreOf(pager.GetCloseButton());
  });
  program.Click(close);
  ASSERT_TRUE(program.WaitStarted()) << program.Log();

  double scale = 0;
  bool filled = false;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      GlueMapWindow *map = GetMainWindow()->GetMap();
      if (map == nullptr || data_components == nullptr ||
          data_components->terrain == nullptr)
        return;
      const auto &p = map->GetRenderProjection();
      if (!p.IsValid())
        return;
      scale = p.GetScale();
      const PixelRect rc = p.GetScreenRect();
      const GeoBounds &bounds = data_components->terrain->GetBounds();
      filled = true;
      for (const PixelPoint q : {PixelPoint{rc.left, rc.top},
                                 PixelPoint{rc.right - 1, rc.top},
                                 PixelPoint{rc.left, rc.bottom - 1},
                                 PixelPoint{rc.right - 1, rc.bottom - 1}})
        filled = filled && bounds.IsInside(p.ScreenToGeo(q));
    });
    return scale > 0;
  })) << program.Log();

  /* a zoom level near the stored scale may take its place */
  EXPECT_NEAR(scale, kDemoScale, kDemoScale * 0.2);
  if (size == PixelSize{800, 480}) {
    EXPECT_TRUE(filled);
  }

  EXPECT_TRUE(messages.Matching("port").empty())
    << messages.Matching("port").front();
  EXPECT_EQ(program.Stop(), 0);
}

namespace {

/* a job that holds its progress dialog open until released */
struct HeldJob final : Job {
  std::atomic<bool> release{false};
  void Run(OperationEnvironment &env) override {
    while (!release && !env.IsCancelled())
      std::this_thread::sleep_for(10ms);
  }
};

} // namespace

/* The map's menu button stays usable beside a status message, and a
   progress dialog (the log book's at start-up) covers it even when the
   main window places its buttons again meanwhile. */
TEST_P(FirstScreens, MenuButtonBesideMessagesAndBelowDialogs)
{
  const PixelSize size = GetParam();
  E2E::Program program;
  program.Profile("ShowMenuButton", "1");
  /* "Top left": the message box spans the whole width */
  program.Profile("AppStatusMessageAlignment", "1");
  program.SetWindowSize(size);
  ASSERT_TRUE(program.Start()) << program.Log();

  PixelRect button{}, box{};
  const Window *on_button = nullptr, *button_window = nullptr;
  const auto top_at_button = [&] {
    program.OnUI([&] {
      auto *w = GetMainWindow();
      button_window = w->GetMapMenuButton();
      on_button = nullptr;
      if (button_window == nullptr)
        return;
      button = button_window->GetPosition();
      on_button = w->ChildAt({(button.left + button.right) / 2,
                              (button.top + button.bottom) / 2});
    });
  };

  program.OnUI([&] {
    PopupMessage &popup = *GetMainWindow()->GetPopupMessage();
    popup.AddMessage("Simulator: Steer by dragging from the glider, or using "
                     "InfoBoxes Altitude and Speed Ground", nullptr);
    popup.Render();
    ASSERT_TRUE(popup.IsVisible());
    box = popup.GetPosition();
  });
  top_at_button();
  ASSERT_NE(button_window, nullptr);
  EXPECT_TRUE(box.right <= button.left || button.right <= box.left ||
              box.bottom <= button.top || button.bottom <= box.top)
    << "the message " << box.left << "," << box.top << "-" << box.right << ","
    << box.bottom << " covers the button at " << button.left << ","
    << button.top;
  EXPECT_EQ(on_button, button_window);

  HeldJob job;
  ASSERT_TRUE(program.Post([&] { RunJobDialog("Log book", job, true); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool open = false;
    program.OnUI([&] { open = GetMainWindow()->HasDialog(); });
    return open;
  }));
  program.OnUI([] { GetMainWindow()->UpdateGaugesAndButtons(); });
  top_at_button();
  EXPECT_NE(on_button, button_window) << "the menu button over the dialog";

  job.release = true;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool open = true;
    program.OnUI([&] { open = GetMainWindow()->HasDialog(); });
    return !open;
  }));
  EXPECT_EQ(program.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Program, FirstScreens,
                         testing::Values(PixelSize{800, 480},
                                         PixelSize{1280, 800},
                                         PixelSize{480, 800}),
                         [](const testing::TestParamInfo<PixelSize> &info) {
                           return std::to_string(info.param.width) + "x" +
                             std::to_string(info.param.height);
                         });
