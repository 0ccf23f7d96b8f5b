#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Shell/UIState.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Look/Look.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace std::chrono_literals;

namespace {

const std::string igc_path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

/* one chart box as the program shows it */
struct ChartBox {
  bool found = false;
  std::string value;
  /** the value area in the main window's coordinates */
  PixelRect rc{};
  std::uint8_t background[3] = {0, 0, 0};
};

bool
ReadBox(E2E::Program &program, unsigned type, ChartBox &box)
{
  return program.OnUI([&]{
    box = ChartBox{};
    const auto &panel =
      GetUISettings().info_boxes.panels[GetUIState().panel_index];
    const Look *look = GetMainWindow()->GetLook();
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i) {
      const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(i);
      if (w == nullptr || panel.contents[i] != type)
        continue;
      box.found = true;
      box.value = std::string(w->GetData().value);
      const PixelRect position = w->GetPosition();
      PixelRect r = w->GetData().comment.empty() ? w->GetValueAndCommentRect()
        : w->GetValueRect();
      r.Offset({position.left, position.top});
      box.rc = r;
      const Color c = look->info_box.background_color;
      box.background[0] = std::uint8_t(std::lround(c.Red() * 255));
      box.background[1] = std::uint8_t(std::lround(c.Green() * 255));
      box.background[2] = std::uint8_t(std::lround(c.Blue() * 255));
      return;
    }
  });
}

/** Pixels of the box's value area that are not its background. */
unsigned
Ink(const std::vector<std::uint8_t> &rgb, PixelSize size, const ChartBox &box)
{
  unsigned n = 0;
  for (int y = box.rc.top; y < box.rc.bottom; ++y)
    for (int x = box.rc.left; x < box.rc.right; ++x) {
      if (x < 0 || y < 0 || x >= int(size.width) || y >= int(size.height))
        continue;
      const std::uint8_t *p = &rgb[(std::size_t(y) * size.width + x) * 3];
      if (std::abs(p[0] - box.background[0]) > 20 ||
          std::abs(p[1] - box.background[1]) > 20 ||
          std::abs(p[2] - box.background[2]) > 20)
        ++n;
    }
  return n;
}

} // namespace

TEST(Program, ChartInfoBoxesDrawDuringAFeed)
{
  E2E::Program program;
  program.ProfileUtc();
  /* the barogram and the vario trace in the first two boxes of every
     set the flight may show */
  for (unsigned set = 0; set < 3; ++set) {
    program.Profile("InfoBoxPanel" + std::to_string(set) + "Box0", "79");
    program.Profile("InfoBoxPanel" + std::to_string(set) + "Box1", "80");
  }
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  ChartBox barogram, vario;
  ASSERT_TRUE(ReadBox(program, 79, barogram));
  ASSERT_TRUE(barogram.found);
  ASSERT_TRUE(ReadBox(program, 80, vario));
  ASSERT_TRUE(vario.found);
  /* nothing fed yet */
  EXPECT_EQ(vario.value, "---");

  /* four minutes of the flight from 08:18, airborne: the statistics
     sample the altitude once a minute */
  const auto fixes = E2E::ReadIgcFixes(igc_path);
  ASSERT_GT(fixes.size(), 200u);
  const E2E::IgcFix *previous = nullptr;
  for (std::size_t i = 100; i < 160; ++i) {
    for (const auto &sentence : E2E::FixSentences(fixes[i], previous, "040516"))
      ASSERT_TRUE(program.SendNMEA(sentence));
    previous = &fixes[i];
    const unsigned want = fixes[i].time;
    ASSERT_TRUE(E2E::Program::WaitFor([&]{
      bool done = false;
      program.OnUI([&]{
        const DerivedInfo &c = GetUIBlackboard().Calculated();
        const auto &t = c.date_time_local;
        done = c.date_time_local_available &&
          unsigned(t.hour * 3600 + t.minute * 60 + t.second) == want;
      });
      return done;
    }, 20s)) << "fix " << i << " never calculated";
  }

  /* both boxes show a picture, not the invalid value */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    if (!ReadBox(program, 79, barogram) || !ReadBox(program, 80, vario))
      return false;
    if (barogram.value == "---" || vario.value == "---")
      return false;
    PixelSize size;
    const auto rgb = program.ReadFrame(size);
    return !rgb.empty() && Ink(rgb, size, barogram) > 20 &&
      Ink(rgb, size, vario) > 20;
  }, 30s)) << barogram.value << " / " << vario.value;

  EXPECT_EQ(program.Stop(), 0);
}
