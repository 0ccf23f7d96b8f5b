#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Dialogs/Config/InternalLinks.hpp"
#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Forms/DataField/File.hpp"
#include "Dialogs/Config/LookConfigPanels.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Info/PagedTextDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/Input/MenuBar.hpp"
#include "Shell/MainWindow.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/SingleWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::TopDialog;
using E2E::TopCaption;
using E2E::ReadProfile;

using E2E::CentreOf;
using E2E::MiddleOf;

bool
WaitForCaption(E2E::Program &program, const std::string &caption)
{
  return E2E::Program::WaitFor([&] { return TopCaption(program) == caption; });
}

/** Opens the dialog as the menu does: the input event "Setup System". */
void
OpenConfiguration(E2E::Program &program)
{
  program.Post([] { InputEvents::FindEventHandler("Setup")("System"); });
}

/** Clicks the configuration dialog's "Close"/"Back" button. */
void
ClickClose(E2E::Program &program)
{
  PixelPoint p;
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    p = CentreOf(pager.GetCloseButton());
  });
  program.Click(p);
}

/**
 * Chooses @p path in a file row of the open dialog's "Site Files" page,
 * as the pilot does: the page stores it and raises its flag on "Close".
 */
void
ChooseSiteFile(E2E::Program &program, unsigned row, const std::string &path)
{
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    Widget *w =
      &pager.GetWidget(FindConfigurationPage(CreateSiteConfigPanel) + 1);
    if (auto *scroll = dynamic_cast<VScrollWidget *>(w))
      w = &scroll->GetWidget();
    auto *page = dynamic_cast<SiteConfigPanel *>(w);
    ASSERT_NE(page, nullptr);
    DataField &df = page->GetDataField(row);
    if (auto *multi = dynamic_cast<MultiFileDataField *>(&df))
      multi->SetSelection({path});
    else
      static_cast<FileDataField &>(df).SetValueByPath(path.c_str());
  });
}

void
WriteWaypoints(const std::string &path, const char *name, const char *code)
{
  std::ofstream out(path);
  out << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
      << '"' << name << "\"," << code
      << ",DE,4800.000N,01100.000E,500.0m,1,,,,\n";
}

} // namespace

TEST(ProgramConfiguration, ExpertOnAndCloseWritesUserLevel)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  OpenConfiguration(program);
  ASSERT_TRUE(WaitForCaption(program, "Configuration")) << program.Log();

  PixelPoint box;
  bool expert = true;
  program.OnUI([&] {
    box = CentreOf(*GetExpertCheckBoxWindow());
    expert = GetUISettings().dialog.expert;
  });
  EXPECT_FALSE(expert);
  program.Click(box);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] { expert = GetUISettings().dialog.expert; });
    return expert;
  }));

  ClickClose(program);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return TopCaption(program).empty(); }));

  const auto profile =
    ReadProfile(program.DataPath() + "/profiles/default.prf");
  ASSERT_TRUE(profile.contains("UserLevel"));
  EXPECT_EQ(profile.at("UserLevel"), "1");

  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, RaisedWaypointFlagReloadsTheNewFile)
{
  E2E::Program program;
  const std::string dir = program.DataPath() + "/waypoints";
  std::filesystem::create_directories(dir);
  WriteWaypoints(dir + "/first.cup", "Firstfield", "FIRST");
  /* the new home comes second, where the old one was */
  std::ofstream(dir + "/second.cup")
    << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
       "\"Otherfield\",OTHER,DE,4700.000N,01000.000E,400.0m,1,,,,\n"
       "\"Secondfield\",SECOND,DE,4800.000N,01100.000E,500.0m,1,,,,\n";
  program.Profile("WPFileList", dir + "/first.cup");
  ASSERT_TRUE(program.Start()) << program.Log();

  auto has = [&](const char *name) {
    bool found = false;
    program.OnUI([&] {
      found = data_components->waypoints->LookupName(name) != nullptr;
    });
    return found;
  };
  ASSERT_TRUE(has("Firstfield")) << program.Log();

  /* Firstfield is home */
  program.OnUI([&] {
    auto &settings = GetComputerSettings();
    HomeSettings home = HomeSettings::From(settings);
    home.home_waypoint =
      int(data_components->waypoints->LookupName("Firstfield")->id);
    SetHome(*data_components->waypoints, home, false);
    home.CopyTo(settings);
  });

  OpenConfiguration(program);
  ASSERT_TRUE(WaitForCaption(program, "Configuration"));

  /* a new waypoint file on the "Site Files" page */
  ChooseSiteFile(program, SiteConfigPanel::WAYPOINTS, dir + "/second.cup");
  ClickClose(program);

  ASSERT_TRUE(E2E::Program::WaitFor([&] { return has("Secondfield"); }))
    << program.Log();
  EXPECT_FALSE(has("Firstfield"));

  /* the home follows its location to the new file, also in the profile */
  int id = -1, home = -2;
  program.OnUI([&] {
    id = int(data_components->waypoints->LookupName("Secondfield")->id);
    home = HomeSettings::From(GetComputerSettings()).home_waypoint;
  });
  EXPECT_EQ(home, id);
  EXPECT_EQ(ReadProfile(program.DataPath() + "/profiles/default.prf")
            ["HomeWaypoint"], std::to_string(id));
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, NewWaypointFilesKeepTheTaskPoints)
{
  E2E::Program program;
  const std::string dir = program.DataPath() + "/waypoints";
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(program.DataPath() + "/tasks");
  WriteWaypoints(dir + "/first.cup", "Firstfield", "FIRST");
  WriteWaypoints(dir + "/second.cup", "Secondfield", "SECOND");
  program.Profile("WPFileList", dir + "/first.cup");

  /* a task from the first file: 48N 11E to a point of its own */
  std::ofstream(program.DataPath() + "/tasks/Default.tsk")
    << "<Task type=\"RT\">"
       "<Point type=\"Start\"><Waypoint name=\"Firstfield\">"
       "<Location longitude=\"11\" latitude=\"48\"/></Waypoint>"
       "<ObservationZone type=\"Line\" length=\"1000\"/></Point>"
       "<Point type=\"Finish\"><Waypoint name=\"Taskfield\">"
       "<Location longitude=\"11.2\" latitude=\"48.2\"/></Waypoint>"
       "<ObservationZone type=\"Cylinder\" radius=\"1000\"/></Point>"
       "</Task>";
  ASSERT_TRUE(program.Start()) << program.Log();

  auto has = [&](const char *name) {
    bool found = false;
    program.OnUI([&] {
      found = data_components->waypoints->LookupName(name) != nullptr;
    });
    return found;
  };
  /* loading the task added its own point */
  ASSERT_TRUE(has("Firstfield")) << program.Log();
  ASSERT_TRUE(has("Taskfield"));

  OpenConfiguration(program);
  ASSERT_TRUE(WaitForCaption(program, "Configuration"));
  ChooseSiteFile(program, SiteConfigPanel::WAYPOINTS, dir + "/second.cup");
  ClickClose(program);

  ASSERT_TRUE(E2E::Program::WaitFor([&] { return has("Secondfield"); }))
    << program.Log();
  /* the reload cleared the database; the task's points were matched
     against the new files and added again */
  EXPECT_TRUE(has("Firstfield"));
  EXPECT_TRUE(has("Taskfield"));
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, ConfiguredMapFileLoadsTerrainWithoutAChange)
{
  E2E::Program program;
  const std::string map =
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm", "",
                    "cascades.zpm");
  ASSERT_TRUE(program.Start()) << program.Log();

  bool terrain = true;
  program.OnUI([&] { terrain = data_components->terrain != nullptr; });
  ASSERT_FALSE(terrain);

  /* set behind the dialog's back: no page raises a flag */
  program.OnUI([&] { Profile::Set("MapFile", map); });
  OpenConfiguration(program);
  ASSERT_TRUE(WaitForCaption(program, "Configuration"));
  ClickClose(program);

  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] { terrain = data_components->terrain != nullptr; });
    return terrain;
  }, 60s)) << program.Log();
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, NewMapFileAlsoReloadsTheAirspaces)
{
  E2E::Program program;
  const std::string map =
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm", "",
                    "cascades.zpm");
  const std::string airspace =
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt", "",
                    "germany.txt");
  const std::string dir = program.DataPath() + "/waypoints";
  std::filesystem::create_directories(dir);
  WriteWaypoints(dir + "/first.cup", "Firstfield", "FIRST");
  WriteWaypoints(dir + "/second.cup", "Secondfield", "SECOND");
  program.Profile("WPFileList", dir + "/first.cup");
  ASSERT_TRUE(program.Start()) << program.Log();

  auto has = [&](const char *name) {
    bool found = false;
    program.OnUI([&] {
      found = data_components->waypoints->LookupName(name) != nullptr;
    });
    return found;
  };
  ASSERT_TRUE(has("Firstfield")) << program.Log();

  auto airspaces = [&] {
    std::size_t n = 0;
    program.OnUI([&] { n = data_components->airspaces->GetSize(); });
    return n;
  };
  ASSERT_EQ(airspaces(), 0u);

  /* only the map file's flag: the airspace and waypoint files, stored
     behind the dialog's back, ride along */
  program.OnUI([&] {
    Profile::Set("AirspaceFileList", airspace);
    Profile::Set("WPFileList", dir + "/second.cup");
  });
  OpenConfiguration(program);
  ASSERT_TRUE(WaitForCaption(program, "Configuration"));
  ChooseSiteFile(program, SiteConfigPanel::MAP_FILE, map);
  ClickClose(program);

  EXPECT_TRUE(E2E::Program::WaitFor([&] { return airspaces() > 500; }))
    << program.Log();
  EXPECT_TRUE(has("Secondfield"));
  EXPECT_FALSE(has("Firstfield"));
  /* the progress shown while the files loaded is gone */
  bool popup = true;
  program.OnUI([&] { popup = GetGlobalPopupWindow() != nullptr; });
  EXPECT_FALSE(popup);
  bool terrain = false;
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] { terrain = data_components->terrain != nullptr; });
    return terrain;
  }, 60s)) << program.Log();
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, DarkModeRebuildsTheLooksAndTheLayout)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  bool dark = true;
  program.OnUI([&] { dark = GetMainWindow()->GetLook()->dialog.dark_mode; });
  ASSERT_FALSE(dark);

  OpenConfiguration(program);
  ASSERT_TRUE(WaitForCaption(program, "Configuration"));
  /* "On" in the "Dark mode" row of "Look > Layout" */
  bool found = false;
  program.OnUI([&] {
    auto &pager = static_cast<ArrowPagerWidget &>(TopDialog()->GetWidget());
    for (unsigned i = 1; i < pager.GetSize(); ++i) {
      auto &scroll = static_cast<VScrollWidget &>(pager.GetWidget(i));
      if (auto *layout = dynamic_cast<LayoutConfigPanel *>(&scroll.GetWidget())) {
        layout->LoadValueEnum(LayoutConfigPanel::DARK_MODE, 1);
        found = true;
      }
    }
  });
  ASSERT_TRUE(found);
  ClickClose(program);

  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    program.OnUI([&] { dark = GetMainWindow()->GetLook()->dialog.dark_mode; });
    return dark;
  })) << program.Log();

  /* the rebuilt screen still draws */
  PixelSize size;
  const auto frame = program.ReadFrame(size);
  EXPECT_FALSE(frame.empty());
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, HelpPageLinkOpensThePageInItsOwnDialog)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  program.Post([] {
    PagedTextDialog dialog(*UIGlobals::GetMainWindow(),
                           UIGlobals::GetDialogLook(), "Help",
                           {{"Logging", "See [the logger](zeplor://config/logger).",
                             true}});
    dialog.ShowModal();
  });

  PixelPoint link;
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    bool found = false;
    program.OnUI([&] {
      auto *d = TopDialog();
      if (d == nullptr)
        return;
      auto &pager = static_cast<ArrowPagerWidget &>(d->GetWidget());
      auto &scroll = static_cast<VScrollWidget &>(pager.GetWidget(0));
      auto &page = static_cast<RichTextWidget &>(scroll.GetWidget());
      const auto &segments = page.GetTextWindow().GetLinkSegments();
      if (!segments.empty()) {
        link = MiddleOf(page.GetTextWindow(), segments.front().rect);
        found = true;
      }
    });
    return found;
  })) << program.Log();

  program.Click(link);
  ASSERT_TRUE(WaitForCaption(program, "Logger")) << program.Log();

  /* its own dialog: "Close" and no pager */
  bool single = false;
  program.OnUI([&] {
    single = dynamic_cast<ArrowPagerWidget *>(&TopDialog()->GetWidget()) == nullptr;
  });
  EXPECT_TRUE(single);

  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program) != "Logger";
  }));
  /* the help dialog may have closed when its link was followed */
  if (TopCaption(program) == "Help")
    program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}

TEST(ProgramConfiguration, AnalysisAndReplayLinks)
{
  E2E::Program program;
  ASSERT_TRUE(program.Start()) << program.Log();

  /* the analysis dialog on the page last shown */
  std::atomic_bool handled{false};
  program.Post([&] {
    handled = HandleInternalLink("zeplor://dialog/analysis");
  });
  ASSERT_TRUE(E2E::Program::WaitFor([&] {
    return TopCaption(program).starts_with("Analysis: ");
  })) << program.Log();
  program.Key(SDLK_ESCAPE);
  ASSERT_TRUE(E2E::Program::WaitFor([&] { return handled.load(); }));

  /* the replay dialog through the "Setup" "Replay" seam, only on the
     ground */
  std::vector<std::string> opened;
  program.OnUI([&] {
    InputEvents::InstallEventSeam("Setup Replay", [&](std::string_view a) {
      opened.emplace_back(a);
    });
  });
  auto link = [&] {
    bool result = false;
    program.OnUI([&] { result = HandleInternalLink("zeplor://dialog/replay"); });
    return result;
  };

  EXPECT_TRUE(link());
  EXPECT_EQ(opened, std::vector<std::string>{"Replay"});

  ASSERT_TRUE(program.WaitForDevice()) << program.Log();
  auto moving = [&] {
    bool result = false;
    program.OnUI([&] {
      const auto &ui = GetUIBlackboard();
      result = AircraftMoving(ui.Basic(), ui.Calculated());
    });
    return result;
  };
  EXPECT_TRUE(E2E::Program::WaitFor([&] {
    /* 60 knots */
    program.SendNMEA("GPRMC,120000,A,4800.000,N,01100.000,E,60.0,90.0,181226,,");
    return moving();
  })) << program.Log();
  EXPECT_TRUE(link());
  EXPECT_EQ(opened.size(), 1u);

  program.OnUI([] { InputEvents::InstallEventSeam("Setup Replay", {}); });
  EXPECT_EQ(program.Stop(), 0);
}
