#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/Config/GlideComputerConfigPanels.hpp"
#include "Dialogs/Config/LookConfigPanels.hpp"
#include "Dialogs/Config/MapDisplayConfigPanels.hpp"
#include "Dialogs/Config/ItemConfigPanels.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Widget/TabWidget.hpp"
#include "Shell/UIState.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "InfoBoxes/InfoBoxWindow.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ReadProfile;

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&] { return TopCaption(program) == caption; });
}

/** "Setup" "System", then the page of @p factory as the pager shows it. */
void
OpenPage(E2E::Program &program, PageFactory factory, const char *caption)
{
  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
  ASSERT_TRUE(WaitForCaption(program, "Configuration")) << program.Log();
  program.Post([factory] { OpenConfigurationPage(factory); });
  ASSERT_TRUE(WaitForCaption(program, caption)) << TopCaption(program);
}

/** The shown page of the open configuration dialog (UI thread). */
template<typename Page>
Page &
ShownPage()
{
  auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
  auto &scroll = static_cast<VScrollWidget &>(pager.GetCurrentWidget());
  return dynamic_cast<Page &>(scroll.GetWidget());
}

/** "Back" to the menu, then "Close": every page saves. */
void
BackAndClose(E2E::Program &program)
{
  for (int i = 0; i < 2; ++i) {
    PixelPoint p;
    program.OnUI([&] {
      auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
      p = E2E::CentreOf(pager.GetCloseButton());
    });
    program.Click(p);
    if (i == 0) {
      ASSERT_TRUE(WaitForCaption(program, "Configuration"));
    }
  }
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));
}

std::vector<PixelRect>
InfoBoxRects(E2E::Program &program)
{
  std::vector<PixelRect> rects;
  program.OnUI([&] {
    for (unsigned i = 0; i < InfoBoxSettings::MAX_CONTENTS; ++i)
      if (const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(i))
        rects.push_back(w->GetPosition());
  });
  return rects;
}

/** The share of the map's pixels that are not white. */
double
MapCoverage(E2E::Program &program)
{
  PixelRect map{};
  program.OnUI([&] { map = GetMainWindow()->GetMap()->GetPosition(); });
  PixelSize size;
  const auto frame = program.ReadFrame(size);
  unsigned total = 0, coloured = 0;
  for (int y = std::max(map.top, 0); y < std::min(map.bottom, int(size.height)); y += 2)
    for (int x = std::max(map.left, 0); x < std::min(map.right, int(size.width)); x += 2) {
      const std::uint8_t *p = &frame[(std::size_t(y) * size.width + x) * 3];
      ++total;
      coloured += p[0] < 240 || p[1] < 240 || p[2] < 240;
    }
  return total > 0 ? double(coloured) / total : 0;
}

} // namespace

/* "Look > Layout" with another geometry: the boxes move when the dialog
   closes, and the profile keeps the geometry. */
TEST(ProgramSettingsPages, LayoutGeometryRelaysOutTheMainWindow)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  const auto before = InfoBoxRects(program);
  ASSERT_FALSE(before.empty());
  unsigned geometry = 0;
  program.OnUI([&] { geometry = unsigned(GetUISettings().info_boxes.geometry); });
  /* four boxes at the bottom or right */
  const unsigned other = geometry == 15 ? 14 : 15;

  OpenPage(program, CreateLayoutConfigPanel, "Look > Layout");
  program.OnUI([&] {
    auto &page = ShownPage<LayoutConfigPanel>();
    static_cast<DataFieldEnum &>(page.GetDataField(LayoutConfigPanel::GEOMETRY))
      .ModifyValue(other);
  });
  /* not yet: the layout follows when the dialog closes */
  EXPECT_EQ(InfoBoxRects(program), before);
  BackAndClose(program);

  std::vector<PixelRect> after;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    after = InfoBoxRects(program);
    return after.size() == 4;
  })) << after.size();
  EXPECT_NE(after, before);
  unsigned in_effect = 0;
  program.OnUI([&] { in_effect = unsigned(InfoBoxManager::GetGeometryInEffect()); });
  EXPECT_EQ(in_effect, other);

  const auto profile = ReadProfile(program.DataPath() + "/profiles/default.prf");
  ASSERT_TRUE(profile.contains("InfoBoxGeometry"));
  EXPECT_EQ(profile.at("InfoBoxGeometry"), std::to_string(other));
  EXPECT_EQ(program.Stop(), 0);
}

/* "Map Display > Terrain" off: the map's next frame has no terrain,
   even when the dialog is then left with Escape, which stores nothing. */
TEST(ProgramSettingsPages, TerrainOffHidesTheTerrainAtOnce)
{
  E2E::Program program;
  program.ProfileUtc();
  const std::string map =
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm", "",
                    "cascades.zpm");
  program.Profile("MapFile", map);
  program.Profile("DrawTerrain", "1");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  GeoPoint location = GeoPoint::FromDegrees(-121.5, 47.85);
  unsigned time = 11 * 3600;
  E2E::IgcFix storage{}, *previous = nullptr;
  for (unsigned i = 0; i < 3; ++i) {
    E2E::IgcFix fix{time, location.latitude.Degrees(),
                    location.longitude.Degrees(), 2000, 2000, true};
    const auto sentences = E2E::FixSentences(fix, previous, "180526");
    ASSERT_TRUE(program.SendNMEA(sentences[0]));
    ASSERT_TRUE(program.SendNMEA(sentences[1]));
    storage = fix;
    previous = &storage;
    location = GeoVector(80, Angle::Degrees(90)).EndPoint(location);
    time += 2;
  }

  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool terrain = false;
    program.OnUI([&] { terrain = data_components->terrain != nullptr; });
    return terrain && MapCoverage(program) > 0.5;
  }, 60s)) << MapCoverage(program) << "\n" << program.Log();

  OpenPage(program, CreateTerrainDisplayConfigPanel, "Map Display > Terrain");
  bool preview = false, enabled = true;
  program.OnUI([&] {
    auto &page = ShownPage<TerrainDisplayConfigPanel>();
    preview = page.HasPreview();
    static_cast<DataFieldBoolean &>(page.GetDataField(TerrainDisplayConfigPanel::ENABLE))
      .ModifyValue(false);
    enabled = GetUISettings().map.terrain.enable;
  });
  EXPECT_TRUE(preview);
  EXPECT_FALSE(enabled);

  /* Escape: back to the menu, then out without saving */
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(WaitForCaption(program, "Configuration"));
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));

  EXPECT_LT(MapCoverage(program), 0.2);
  const auto profile = ReadProfile(program.DataPath() + "/profiles/default.prf");
  EXPECT_EQ(profile.count("DrawTerrain") ? profile.at("DrawTerrain") : "1", "1");
  EXPECT_EQ(program.Stop(), 0);
}

/* "Glide Computer > Safety Factors" with 10 % degradation: the profile
   and the calculation's polar follow. */
TEST(ProgramSettingsPages, PolarDegradationReachesTheCalculation)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  double bugs = 0;
  program.OnUI([&] { bugs = GetComputerSettings().polar.bugs; });

  OpenPage(program, CreateSafetyFactorsConfigPanel,
           "Glide Computer > Safety Factors");
  program.OnUI([&] {
    auto &page = ShownPage<SafetyFactorsConfigPanel>();
    page.LoadValue(SafetyFactorsConfigPanel::POLAR_DEGRADATION, 10.);
  });
  BackAndClose(program);

  const auto profile = ReadProfile(program.DataPath() + "/profiles/default.prf");
  ASSERT_TRUE(profile.contains("PolarDegradation"));
  EXPECT_DOUBLE_EQ(std::atof(profile.at("PolarDegradation").c_str()), 0.9);

  /* the task manager and the calculated record take the new polar */
  double task_bugs = 0, calculated_bugs = 0;
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      if (backend_components != nullptr &&
          backend_components->protected_task_manager) {
        ProtectedTaskManager::Lease lease(*backend_components->protected_task_manager);
        task_bugs = lease->GetGlidePolar().GetBugs();
      }
      calculated_bugs = GetUIBlackboard().Calculated().glide_polar_task.GetBugs();
    });
    return std::abs(task_bugs - 0.9 * bugs) < 1e-9 &&
      std::abs(calculated_bugs - 0.9 * bugs) < 1e-9;
  }, 20s)) << task_bugs << " " << calculated_bugs;
  EXPECT_EQ(program.Stop(), 0);
}

/* "Setup" "VarioDisplay" shows the page in a dialog of its own named
   after the flight mode; "OK" without a change leaves the profile. */
TEST(ProgramSettingsPages, VarioDisplayDialogFromTheInputEvent)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([] { InputEvents::FindEventHandler("Setup")("VarioDisplay"); });
  ASSERT_TRUE(WaitForCaption(program, "Vario Display (straight flight)"))
    << TopCaption(program);

  /* OK is the first button */
  bool ok = false;
  program.OnUI([&] {
    TopDialog()->SetModalResult(2);
    ok = true;
  });
  ASSERT_TRUE(ok);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));
  const auto profile = ReadProfile(program.DataPath() + "/profiles/default.prf");
  EXPECT_FALSE(profile.contains("VarioDisplayCirclingCenter"));
  EXPECT_EQ(program.Stop(), 0);
}

/* A fixed-text box: its access dialog has the "Setup" tab, and what is
   typed there shows in the box while the dialog is open. */
TEST(ProgramSettingsPages, CustomTextShowsInTheBoxAsTyped)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  unsigned panel = 0;
  PixelPoint centre{};
  ASSERT_TRUE(program.OnUI([&] {
    panel = GetUIState().panel_index;
    auto &set = GetUISettings().info_boxes.panels[panel];
    set.contents[0] = 138;
    set.texts[0].title = "Old";
    InfoBoxManager::ScheduleFullRefresh();
    InfoBoxManager::UpdateAll();
    centre = E2E::CentreOf(*InfoBoxManager::GetInfoBox(0));
  }));
  auto title = [&] {
    std::string t;
    program.OnUI([&] {
      if (const InfoBoxWindow *w = InfoBoxManager::GetInfoBox(0))
        t = std::string(w->GetData().title);
    });
    return t;
  };
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return title() == "Old"; }))
    << title();

  program.Click(centre);
  std::vector<std::string> tabs;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    tabs.clear();
    program.OnUI([&] {
      WidgetDialog *d = TopDialog();
      auto *t = d != nullptr ? dynamic_cast<TabWidget *>(&d->GetWidget()) : nullptr;
      if (t != nullptr)
        for (unsigned i = 0; i < t->GetDisplay().GetTabCount(); ++i)
          tabs.push_back(t->GetDisplay().GetTabCaption(i));
    });
    return !tabs.empty();
  }, 10s)) << program.Log();
  ASSERT_EQ(tabs.front(), "Setup");

  bool edited = false;
  program.OnUI([&] {
    auto &t = static_cast<TabWidget &>(TopDialog()->GetWidget());
    if (auto *page = dynamic_cast<CustomTextEditPanel *>(&t.GetWidget(0))) {
      static_cast<DataFieldString &>(page->GetDataField(CustomTextEditPanel::TITLE))
        .ModifyValue("Ne\"w");
      edited = true;
    }
  });
  ASSERT_TRUE(edited);
  EXPECT_TRUE(E2E::Program::WaitFor([&] { return title() == "New"; }, 10s))
    << title();
  EXPECT_FALSE(TopCaption(program).empty());

  std::string stored;
  program.OnUI([&] {
    const std::string key = "InfoBoxPanel" + std::to_string(panel) + "Title0";
    if (const char *v = Profile::Get(key))
      stored = v;
  });
  EXPECT_EQ(stored, "New");

  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}
