#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Map/MapDisplayDialog.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/MapOverlayButton.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Pages.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;

void
OpenMapDisplay(E2E::Program &program)
{
  program.Post([] { InputEvents::FindEventHandler("MapDisplay")(""); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) == "Map Display";
  }, 20s)) << program.Log();
}

/* clicks the top dialog's button of that caption and waits until the
   dialog has gone */
void
Press(E2E::Program &program, const char *caption)
{
  Button *found = nullptr;
  program.OnUI([&] {
    if (WidgetDialog *d = TopDialog()) {
      ButtonPanel &panel = d->GetButtonPanel();
      for (unsigned i = 0; i < panel.GetCount(); ++i) {
        Button &b = panel.GetButton(i);
        if (static_cast<const TextButtonRenderer &>(b.GetRenderer()).GetCaption() == caption)
          found = &b;
      }
    }
  });
  ASSERT_NE(found, nullptr) << caption;
  program.Post([found] { found->Click(); });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program).empty();
  }, 10s));
}

void
SetBoolean(E2E::Program &program, unsigned row, bool value)
{
  program.OnUI([&] {
    auto &form = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
    static_cast<DataFieldBoolean &>(form.GetDataField(row)).SetValue(value);
  });
}

std::string
ReadFile(const std::string &path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

/* "MapDisplay" opens the dialog: OK without changes leaves the profile
   file alone; "Airspace" off hides the airspaces on the map now, but is
   not stored, so they are back after a restart, while the distance
   rings switched on are stored. */
TEST(ProgramMapDisplay, OpensFromItsEventAndChangesTheMap)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  const std::string path = program.DataPath() + "/profiles/default.prf";
  const std::string before = ReadFile(path);
  const auto first = E2E::ReadProfile(path);
  const auto stamp = std::filesystem::last_write_time(path);

  OpenMapDisplay(program);
  bool airspace = false, rings = true;
  program.OnUI([&] {
    auto &form = static_cast<RowFormWidget &>(TopDialog()->GetWidget());
    airspace = static_cast<DataFieldBoolean &>(
      form.GetDataField(MapDisplayWidget::AIRSPACE)).GetValue();
    rings = static_cast<DataFieldBoolean &>(
      form.GetDataField(MapDisplayWidget::DISTANCE_RINGS)).GetValue();
  });
  ASSERT_TRUE(airspace);
  ASSERT_FALSE(rings);
  Press(program, "OK");
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);

  OpenMapDisplay(program);
  SetBoolean(program, MapDisplayWidget::AIRSPACE, false);
  SetBoolean(program, MapDisplayWidget::DISTANCE_RINGS, true);
  Press(program, "OK");

  /* the map draws from its own copy of the settings, taken per frame */
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool done = false;
    program.OnUI([&] {
      GlueMapWindow *map = GetMainWindow()->GetMap();
      map->FullRedraw();
      const MapSettings &s = map->GetBlackboard().GetMapSettings();
      done = !s.airspace.enable && s.show_distance_rings;
    });
    return done;
  }, 10s));

  /* nothing else stored: the airspace switch has no key */
  auto saved = E2E::ReadProfile(path);
  EXPECT_EQ(saved["DistanceRingsEnabled"], "1");
  saved.erase("DistanceRingsEnabled");
  auto earlier = first;
  earlier.erase("DistanceRingsEnabled");
  EXPECT_EQ(saved, earlier);

  /* Cancel keeps everything */
  OpenMapDisplay(program);
  SetBoolean(program, MapDisplayWidget::AIRSPACE, true);
  Press(program, "Cancel");
  bool enabled = true;
  program.OnUI([&] { enabled = GetUISettings().map.airspace.enable; });
  EXPECT_FALSE(enabled);

  EXPECT_EQ(program.Stop(), 0);
  ASSERT_TRUE(program.Start()) << program.Log();
  program.OnUI([&] { enabled = GetUISettings().map.airspace.enable; });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(program.Stop(), 0);
}

/* The map buttons hide under a full-screen gauge page shown in place of
   the current one, and show under a map page with a custom bottom
   widget. */
TEST(ProgramMapDisplay, MapButtonsFollowThePageOverride)
{
  E2E::Program program;
  program.Profile("ShowMenuButton", "1");
  ASSERT_TRUE(program.Start()) << program.Log();

  auto shown = [&] {
    bool visible = false;
    program.OnUI([&] {
      const Button *b = GetMainWindow()->GetMapMenuButton();
      visible = b != nullptr && b->IsVisible();
    });
    return visible;
  };
  ASSERT_TRUE(shown());
  bool drawn = false;
  program.OnUI([&] { drawn = AreMapOverlayButtonsVisible(); });
  EXPECT_TRUE(drawn);

  program.OnUI([&] {
    PageActions::ShowTrafficRadar(GetUIState(), GetUISettings().pages,
                                  *GetMainWindow());
    drawn = AreMapOverlayButtonsVisible();
  });
  EXPECT_FALSE(shown());
  EXPECT_FALSE(drawn);

  program.OnUI([] {
    PageActions::ShowMap(GetUIState(), GetUISettings().pages,
                         *GetMainWindow());
    PageActions::SetCustomBottom(GetUIState(), GetUISettings().pages);
    GetMainWindow()->UpdateGaugesAndButtons();
  });
  EXPECT_TRUE(shown());
  program.OnUI([&] { drawn = AreMapOverlayButtonsVisible(); });
  EXPECT_TRUE(drawn);

  EXPECT_EQ(program.Stop(), 0);
}
