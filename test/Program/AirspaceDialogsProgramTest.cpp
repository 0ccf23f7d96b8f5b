#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Airspace/AirspaceListDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

/** Waits for the dialog, takes a screen shot and closes it with Escape. */
void
ExpectDialog(E2E::Program &program, const std::string &caption)
{
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == caption; },
                                    20s))
    << "no \"" << caption << "\" but \"" << TopCaption(program) << "\"\n"
    << program.Log();

  /* the screen shot: the dialog painted in more than a few colours */
  PixelSize size;
  const auto rgb = program.ReadFrame(size);
  ASSERT_FALSE(rgb.empty());
  std::set<unsigned> colours;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3 * 97)
    colours.insert(unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2]);
  EXPECT_GT(colours.size(), 2u) << caption;

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program).empty(); }, 10s))
    << caption << " stays open";
}

void
RunEvent(E2E::Program &program, const char *event, const char *argument)
{
  const std::string e = event, a = argument;
  program.Post([e, a]{ InputEvents::FindEventHandler(e)(a.c_str()); });
}

} // namespace

/* The input events, the InfoBoxes' seam and the menus' "Setup Airspace"
   open the airspace dialogs over the German airspaces. */
TEST(Program, AirspaceDialogsOpenFromTheirEvents)
{
  E2E::Program program;
  program.ProfileUtc();
  program.AddFile(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt", "",
                  "germany.txt");
  program.Profile("AdditionalAirspaceFile", program.DataPath() + "/germany.txt");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  /* over Frankfurt, high above the airspaces */
  E2E::IgcFix fix{11 * 3600, 50.03, 8.57, 5000, 5000, true};
  const auto sentences = E2E::FixSentences(fix, nullptr, "180526");
  ASSERT_TRUE(program.SendNMEA(sentences[0]));
  ASSERT_TRUE(program.SendNMEA(sentences[1]));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    bool valid = false;
    program.OnUI([&]{ valid = GetUIBlackboard().Basic().location_available.IsValid(); });
    return valid;
  }));

  std::size_t loaded = 0;
  program.OnUI([&]{
    if (data_components != nullptr && data_components->airspaces)
      loaded = data_components->airspaces->GetSize();
  });
  ASSERT_GT(loaded, 500u);

  /* "AirSpace list": every airspace, by name */
  RunEvent(program, "AirSpace", "list");
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return TopCaption(program) == "Select Airspace"; }))
    << program.Log();
  unsigned rows = 0;
  program.OnUI([&]{
    auto &two = static_cast<TwoWidgets &>(TopDialog()->GetWidget());
    rows = static_cast<ListWidget &>(two.GetSecond()).GetList().GetLength();
  });
  EXPECT_EQ(rows, loaded);
  ExpectDialog(program, "Select Airspace");

  RunEvent(program, "AirspaceWarnings", "");
  ExpectDialog(program, "Airspace Warnings");

  RunEvent(program, "Setup", "Airspace");
  ExpectDialog(program, "Airspace");

  /* the InfoBoxes' details */
  program.Post([]{
    const Airspace &first = *data_components->airspaces->QueryAll().begin();
    InfoBoxDialogs::GetWaypointDialogs().ShowAirspaceDetails(first.GetAirspacePtr());
  });
  ExpectDialog(program, "Airspace Details");

  EXPECT_EQ(program.Stop(), 0);
}
