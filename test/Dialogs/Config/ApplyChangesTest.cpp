#include "Dialogs/Config/ConfigChanges.hpp"
#include "Shell/SoundHooks.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/ProfileFileChanges.hpp"
#include <cstring>
#include "Dialogs/Config/Pages.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(ApplyChanges, LookRebuildFollowsTheChangedSetting)
{
  struct Case {
    const char *name;
    std::function<void(UISettings &)> change;
    LookRebuild expected;
  };
  const Case cases[] = {
    {"nothing", [](UISettings &) {}, LookRebuild::NONE},
    {"DarkMode", [](UISettings &s) { s.dark_mode ^= 1; },
     LookRebuild::LOOK_AND_LAYOUT},
    {"AppInfoBoxTheme", [](UISettings &s) { s.info_boxes.theme ^= 1; },
     LookRebuild::LOOK_AND_LAYOUT},
    {"AppInfoBoxColors",
     [](UISettings &s) { s.info_boxes.use_colors = !s.info_boxes.use_colors; },
     LookRebuild::LOOK},
    {"SnailWidthScale",
     [](UISettings &s) {
       s.map.trail.scaling_enabled = !s.map.trail.scaling_enabled;
     },
     LookRebuild::LOOK},
    {"SnailType", [](UISettings &s) { s.map.trail.type ^= 1; },
     LookRebuild::LOOK},
    {"AppIndLandable",
     [](UISettings &s) { s.map.waypoint.landable_style ^= 1; },
     LookRebuild::LOOK},
    /* other settings need no new looks */
    {"MenuTimeout", [](UISettings &s) { s.menu_timeout += 1; },
     LookRebuild::NONE},
  };

  const UISettings before;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    UISettings after = before;
    c.change(after);
    EXPECT_EQ(CheckLookRebuild(before, after), c.expected);
  }
}

namespace {

/** The program's state after start-up, without threads or a window. */
struct Started {
  DataComponents data;
  DataComponents *old_data = data_components;
  bool old_started = program_started;

  Started() {
    data_components = &data;
    program_started = true;
  }

  ~Started() {
    data_components = old_data;
    program_started = old_started;
  }
};

} // namespace

TEST(ApplyChanges, SoundSettingsReachTheSoundUnmappedOnlyAfterStartUp)
{
  std::vector<unsigned> volumes, vario_volumes;
  decltype(set_master_volume)::Scoped hook{
    set_master_volume, [&](unsigned v) { volumes.push_back(v); }};
  decltype(InputEvents::apply_vario_sound_settings)::Scoped vario_hook{
    InputEvents::apply_vario_sound_settings,
    [&](const VarioSoundSettings &s) { vario_volumes.push_back(s.volume); }};

  const UISettings before = GetUISettings();
  GetUISettings().sound.master_volume = 150;
  GetUISettings().vario_sound.volume = 37;

  /* during start-up (and shutdown) nothing happens */
  ApplyConfigurationChanges(before);
  EXPECT_TRUE(volumes.empty());
  EXPECT_TRUE(vario_volumes.empty());

  {
    Started started;
    ApplyConfigurationChanges(before);
  }
  /* the sound system maps 150 % itself */
  EXPECT_EQ(volumes, std::vector<unsigned>{150});
  EXPECT_EQ(vario_volumes, std::vector<unsigned>{37});

  GetUISettings() = before;
}

TEST(ApplyChanges, ImportedFileChangesRaiseTheirFlags)
{
  struct Case {
    bool ProfileFileChanges::*file;
    bool ConfigChanges::*flag;
  };
  const Case cases[] = {
    {&ProfileFileChanges::map, &ConfigChanges::map_file},
    {&ProfileFileChanges::waypoints, &ConfigChanges::waypoints},
    {&ProfileFileChanges::airfields, &ConfigChanges::airfield_details},
    {&ProfileFileChanges::airspace, &ConfigChanges::airspace},
    {&ProfileFileChanges::flarm, &ConfigChanges::flarm_db},
    {&ProfileFileChanges::rasp, &ConfigChanges::rasp},
    {&ProfileFileChanges::checklist, &ConfigChanges::checklist},
    {&ProfileFileChanges::input, &ConfigChanges::input_events},
  };

  for (const auto &c : cases) {
    ResetChangeFlags();
    ProfileFileChanges files;
    files.*c.file = true;
    RaiseFileChangeFlags(files);

    ConfigChanges expected;
    expected.*c.flag = true;
    const ConfigChanges &got = GetConfigChanges();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof(got)), 0);

    /* a later import without it lowers nothing */
    RaiseFileChangeFlags({});
    EXPECT_TRUE(GetConfigChanges().*c.flag);
  }
  ResetChangeFlags();
}

TEST(ApplyChanges, ResetClearsEveryFlag)
{
  auto &c = GetConfigChanges();
  c.restart_required = c.waypoints = c.map_file = c.language = true;
  ResetChangeFlags();
  EXPECT_FALSE(c.restart_required || c.waypoints || c.map_file || c.language);
}

namespace {

std::unique_ptr<Widget>
ThrowingPage()
{
  throw std::runtime_error("no page");
}

} // namespace

TEST(ApplyChanges, OnePageDialogAppliesAlwaysAndNeverAsksToRestart)
{
  UiTest::Driver ui;
  Started started;
  unsigned applied = 0;
  decltype(set_master_volume)::Scoped volume{
    set_master_volume, [&](unsigned) { ++applied; }};
  std::vector<std::string> questions;
  decltype(confirm_restart)::Scoped restart{
    confirm_restart, [&](const char *text) {
      questions.emplace_back(text);
      return false;
    }};

  /* closed with "Close": saved, applied, a raised restart flag unasked */
  std::string caption;
  ui.Then([&] {
    auto &d = *dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    caption = d.GetCaption();
    GetConfigChanges().restart_required = true;
    d.SetModalResult(2);
  });
  ui.RunModal([] {
    ShowConfigPanelDialog("Logger", CreateLoggerConfigPage);
    return 0;
  });
  EXPECT_EQ(caption, "Logger");
  EXPECT_EQ(applied, 1u);
  EXPECT_TRUE(questions.empty());

  /* a page that throws: the changes are still applied, the error goes on */
  EXPECT_THROW(ShowConfigPanelDialog("Broken", ThrowingPage),
               std::runtime_error);
  EXPECT_EQ(applied, 2u);
}
