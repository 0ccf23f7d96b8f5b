#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/Editors.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

using E2E::CentreOf;

/**
 * A settings page as the configuration panels build them: each row
 * shows one of the program's settings and writes it back, with its
 * profile key where the setting has one.
 */
class SettingsPage final : public RowFormWidget {
  ComputerSettings &settings;

public:
  enum Row : unsigned {
    AIRSPACE_WARNINGS,
    REPETITIVE_SOUND,
    LOGGER_TIME_STEP,
    ARRIVAL_HEIGHT,
    TERRAIN_HEIGHT,
    AUTO_MC_MODE,
    ABORT_MODE,
    PILOT_NAME,
    COPILOT_NAME,
    AAT_MIN_TIME,
    WARNING_TIME,
    START_OPEN_TIME,
    WIND_BEARING,
    POLAR_DEGRADATION,
    COUNT
  };

  SettingsPage(const DialogLook &look, ComputerSettings &_settings) noexcept
    :RowFormWidget(look), settings(_settings) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);

    static constexpr StaticEnumChoice auto_mc_modes[] = {
      {unsigned(TaskBehaviour::AutoMcMode::FinalGlide), "Final glide"},
      {unsigned(TaskBehaviour::AutoMcMode::ClimbAverage), "Trending average climb"},
      {unsigned(TaskBehaviour::AutoMcMode::Both), "Both"},
      {0, nullptr},
    };
    static constexpr StaticEnumChoice abort_modes[] = {
      {unsigned(TaskBehaviour::AbortTaskMode::Simple), "Simple"},
      {unsigned(TaskBehaviour::AbortTaskMode::Task), "Task"},
      {unsigned(TaskBehaviour::AbortTaskMode::Home), "Home"},
      {0, nullptr},
    };

    const ComputerSettings &s = settings;
    const auto &start = s.task.ordered_defaults.start_constraints;

    AddBoolean("Airspace warnings", nullptr, s.airspace.enable_warnings);
    AddBoolean("Repetitive sound", nullptr, s.airspace.repetitive_sound);
    AddInteger("Time step cruise", nullptr, "%d s", "%d", 1, 30, 1,
               int(s.logger.time_step_cruise));
    AddFloatUserUnit("Arrival height", nullptr, "%.0f %s", "%.0f", 0, 10000,
                     100, false, UnitGroup::ALTITUDE,
                     s.task.safety_height_arrival);
    AddFloatUserUnit("Terrain height", nullptr, "%.0f %s", "%.0f", 0, 10000,
                     100, false, UnitGroup::ALTITUDE,
                     s.task.route_planner.safety_height_terrain);
    AddEnum("Auto MC mode", nullptr, auto_mc_modes,
            unsigned(s.task.auto_mc_mode));
    AddEnum("Abort task mode", nullptr, abort_modes,
            unsigned(s.task.abort_task_mode));
    AddText("Pilot name", nullptr, s.logger.pilot_name.c_str());
    AddText("Co-pilot name", nullptr, s.logger.copilot_name.c_str());
    AddDuration("AAT min. time", nullptr, 0s, 36000s, 300s,
                std::chrono::seconds{s.task.ordered_defaults.aat_min_time});
    AddDuration("Warning time", nullptr, 10s, 1000s, 5s,
                std::chrono::seconds{s.airspace.warning_time});
    AddRoughTime("Start open time", nullptr,
                 start.open_time >= 0 ? std::uint16_t(start.open_time / 60)
                                      : std::uint16_t(0xffff),
                 s.GetUTCOffset().count());
    AddAngle("Wind direction", nullptr, s.wind.manual_wind.bearing, 10, false);
    AddFloat("Polar degradation", nullptr, "%.2f", "%.2f", 0.5, 1, 0.01, false,
             s.polar.degradation_factor);
  }

  bool Save(bool &changed) noexcept override {
    ComputerSettings &s = settings;
    auto &start = s.task.ordered_defaults.start_constraints;

    changed |= SaveValueBooleanToProfile(AIRSPACE_WARNINGS, "AirspaceWarn",
                                         s.airspace.enable_warnings);
    changed |= SaveValueBooleanToProfile(REPETITIVE_SOUND, "RepetitiveSound",
                                         s.airspace.repetitive_sound);
    if (SaveValueUnsigned(LOGGER_TIME_STEP, s.logger.time_step_cruise)) {
      Profile::SetUnsigned("LoggerTimeStepCruise", s.logger.time_step_cruise);
      changed = true;
    }
    changed |= SaveValueUserUnitToProfile(ARRIVAL_HEIGHT,
                                          "SafetyAltitudeArrival",
                                          s.task.safety_height_arrival,
                                          UnitGroup::ALTITUDE);
    changed |= SaveValueUserUnitToProfile(TERRAIN_HEIGHT,
                                          "SafetyAltitudeTerrain",
                                          s.task.route_planner.safety_height_terrain,
                                          UnitGroup::ALTITUDE);
    if (SaveValueEnum(AUTO_MC_MODE, s.task.auto_mc_mode)) {
      Profile::SetEnum("AutoMcMode", s.task.auto_mc_mode);
      changed = true;
    }
    if (SaveValueEnum(ABORT_MODE, s.task.abort_task_mode)) {
      Profile::SetEnum("AbortTaskMode", s.task.abort_task_mode);
      changed = true;
    }
    changed |= SaveValueTextToProfile(PILOT_NAME, "PilotName",
                                      s.logger.pilot_name.buffer(),
                                      s.logger.pilot_name.capacity());
    changed |= SaveValueTextToProfile(COPILOT_NAME, "CoPilotName",
                                      s.logger.copilot_name.buffer(),
                                      s.logger.copilot_name.capacity());
    changed |= SaveValueDurationToProfile(AAT_MIN_TIME, "AATMinTime",
                                          s.task.ordered_defaults.aat_min_time);
    changed |= SaveValueDurationToProfile(WARNING_TIME, "WarnTime",
                                          s.airspace.warning_time);

    /* settings without a profile key */
    std::uint16_t open = start.open_time >= 0
      ? std::uint16_t(start.open_time / 60) : std::uint16_t(0xffff);
    if (SaveValueRoughTime(START_OPEN_TIME, open)) {
      start.open_time = open == 0xffff ? -1 : std::int32_t(open) * 60;
      changed = true;
    }
    changed |= SaveValueAngle(WIND_BEARING, s.wind.manual_wind.bearing);

    if (SaveValueDouble(POLAR_DEGRADATION, s.polar.degradation_factor)) {
      Profile::SetDouble("PolarDegradation", s.polar.degradation_factor);
      s.polar.ApplyBugs();
      changed = true;
    }
    return true;
  }
};

using KeyValues = std::map<std::string, std::string>;

KeyValues
CopyProfile()
{
  KeyValues copy;
  for (const auto &[key, value] : Profile::GetMap())
    copy.emplace(key, value);
  return copy;
}

/** The lines key="value" of a profile file (our values hold no quote). */
KeyValues
ReadProfileFile(const std::string &path)
{
  KeyValues values;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const auto equals = line.find('=');
    if (equals == line.npos)
      continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    values[line.substr(0, equals)] = value;
  }
  return values;
}

/** The keys whose values differ between @p a and @p b, with b's value
    ("<absent>" when b lacks the key). */
KeyValues
Changes(const KeyValues &a, const KeyValues &b)
{
  KeyValues changes;
  for (const auto &[key, value] : b)
    if (auto i = a.find(key); i == a.end() || i->second != value)
      changes[key] = value;
  for (const auto &[key, value] : a)
    if (!b.contains(key))
      changes[key] = "<absent>";
  return changes;
}

/** The settings page in a widget dialog, run by the program's UI thread. */
struct DialogSession {
  /* UI thread only while the dialog is open */
  SettingsPage *page = nullptr;
  Button *ok = nullptr, *cancel = nullptr;

  std::atomic_bool open{false};
  std::atomic_int result{-1};
  std::atomic_bool changed{false};

  /** Opens the dialog over the main window and runs it (UI thread). */
  void Run() {
    MainWindow *main = GetMainWindow();
    if (main == nullptr)
      return;

    const DialogLook &look = UIGlobals::GetDialogLook();
    auto widget = std::make_unique<SettingsPage>(look, GetComputerSettings());
    page = widget.get();

    WidgetDialog dialog(WidgetDialog::Auto{}, *main, look, "Settings");
    ok = &dialog.AddButton("OK", 2);
    cancel = &dialog.AddButton("Cancel", 3);
    dialog.SetWidget(std::move(widget));

    open = true;
    const int r = dialog.ShowModal();
    changed = dialog.GetChanged();
    page = nullptr;
    ok = cancel = nullptr;
    open = false;
    result = r;
  }
};

/** What the rows show, read on the UI thread. */
std::vector<std::string>
RowTexts(E2E::Program &program, DialogSession &session)
{
  std::vector<std::string> texts;
  program.OnUI([&]{
    if (session.page == nullptr)
      return;
    for (unsigned i = 0; i < SettingsPage::COUNT; ++i)
      texts.emplace_back(session.page->GetControl(i).GetText());
  });
  return texts;
}

/** The profile keys of the page and their text in the profile the
    program starts with; null: absent. */
constexpr std::pair<const char *, const char *> page_keys[] = {
  {"AirspaceWarn", "1"},
  {"RepetitiveSound", nullptr},
  {"LoggerTimeStepCruise", nullptr},
  {"SafetyAltitudeArrival", "300"},
  /* not what SetDouble() writes: a rewrite would show */
  {"SafetyAltitudeTerrain", "150.0"},
  {"AutoMcMode", "0"},
  {"AbortTaskMode", nullptr},
  {"PilotName", "Anna Berg"},
  {"CoPilotName", nullptr},
  {"AATMinTime", "10800"},
  {"WarnTime", "30"},
  {"PolarDegradation", nullptr},
};

/** 300 m in feet, one step of 100 ft up, back in metres. */
constexpr double edited_arrival_height = 300 + 100 * 0.3048;

/** The settings the edits change, as loaded and as edited. */
struct EditedSettings {
  bool airspace_warnings;
  unsigned time_step;
  double arrival_height, terrain_height;
  TaskBehaviour::AutoMcMode auto_mc_mode;
  std::string pilot_name;
  unsigned aat_min_time, warning_time;
  std::int32_t start_open_time;
  double wind_bearing, polar_degradation;

  static EditedSettings From(const ComputerSettings &s) {
    return {
      s.airspace.enable_warnings,
      s.logger.time_step_cruise,
      s.task.safety_height_arrival,
      s.task.route_planner.safety_height_terrain,
      s.task.auto_mc_mode,
      s.logger.pilot_name.c_str(),
      s.task.ordered_defaults.aat_min_time,
      s.airspace.warning_time,
      s.task.ordered_defaults.start_constraints.open_time,
      s.wind.manual_wind.bearing.Degrees(),
      s.polar.degradation_factor,
    };
  }
};

/** One run: the program with the profile above, the dialog open over
    its main window and every edit done, but not yet closed. */
struct EditRun {
  DialogSession session;
  std::optional<decltype(DataFieldEditors::text_entry)::Scoped> editor;
  std::string editor_input;

  KeyValues before;
  EditedSettings loaded;

  /* last: it goes first, so the UI thread ends before what it uses */
  E2E::Program program;

  EditRun() {
    program.Profile("AltitudeUnit", "10"); // feet
    program.Profile("UTCOffsetSigned", "3600");
    program.Profile("LocalTimeSource", "2"); // the stored offset
    for (const auto &[key, value] : page_keys)
      if (value != nullptr)
        program.Profile(key, value);
  }

  void OpenAndEdit();

  /** Waits for the dialog's end; its modal result. */
  int WaitForResult() {
    if (!E2E::Program::WaitFor([&]{ return session.result >= 0; }, 20s))
      return -1;
    return session.result;
  }

  /** The profile and the settings on the UI thread now. */
  bool Read(KeyValues &profile, EditedSettings &settings) {
    return program.OnUI([&]{
      profile = CopyProfile();
      settings = EditedSettings::From(GetComputerSettings());
    });
  }

  /** The page's keys in the profile file after shutdown. */
  KeyValues StopAndReadFile() {
    EXPECT_EQ(program.Stop(), 0);
    KeyValues file = ReadProfileFile(program.DataPath() + "/profiles/default.prf");
    KeyValues page;
    for (const auto &[key, value] : page_keys)
      if (const auto i = file.find(key); i != file.end())
        page.insert(*i);
    return page;
  }
};

void
EditRun::OpenAndEdit()
{
  ASSERT_TRUE(program.Start()) << program.Log();

  ASSERT_TRUE(program.OnUI([&]{
    /* in place of the text entry dialog: the tapped row's caption and
       text in, a typed text out */
    editor.emplace(DataFieldEditors::text_entry,
                   [this](const char *caption, char *buffer, std::size_t size,
                          const DataFieldEditors::AllowedCharacters &) {
                     editor_input = std::string(caption) + "|" + buffer;
                     CopyTruncateString(buffer, size, "Jörg Öhman");
                     return true;
                   });

    /* a start open time to step from: 10:00 UTC */
    GetComputerSettings().task.ordered_defaults.start_constraints.open_time =
      10 * 3600;

    before = CopyProfile();
    loaded = EditedSettings::From(GetComputerSettings());
  }));

  ASSERT_TRUE(program.Post([this]{ session.Run(); }));
  ASSERT_TRUE(E2E::Program::WaitFor([&]{ return session.open.load(); }, 20s));

  /* the rows as loaded, in the user's units and local time */
  const std::vector<std::string> shown = RowTexts(program, session);
  ASSERT_EQ(shown.size(), std::size_t(SettingsPage::COUNT));
  const std::vector<std::string> expected_shown{
    "On", "Off", "5 s", "984 ft", "492 ft", "Final glide", "Simple",
    "Anna Berg", "", "3 h", "30 sec", "11:00", "0°", "1.00",
  };
  EXPECT_EQ(shown, expected_shown);

  /* every row lies inside the dialog's panel, so that a tap reaches it;
     the first one has the focus */
  PixelPoint pilot_row{};
  bool first_focused = false;
  ASSERT_TRUE(program.OnUI([&]{
    const auto &page = *session.page;
    const PixelRect panel = page.GetPanel().GetClientRect();
    for (unsigned i = 0; i < SettingsPage::COUNT; ++i) {
      const PixelRect rc = page.GetRow(i).position;
      EXPECT_TRUE(rc.top >= panel.top && rc.bottom <= panel.bottom &&
                  rc.GetHeight() > 0) << "row " << i;
    }
    pilot_row = CentreOf(page.GetControl(SettingsPage::PILOT_NAME));
    first_focused = page.GetControl(SettingsPage::AIRSPACE_WARNINGS).HasFocus();
  }));
  EXPECT_TRUE(first_focused);

  /* keys on the focused row; Down moves the focus one row on */
  const auto key = [&](unsigned code) { program.Key(code); };
  key(SDLK_LEFT);                       // airspace warnings: Off
  key(SDLK_DOWN);                       // repetitive sound: untouched
  key(SDLK_DOWN);
  key(SDLK_RIGHT);                      // time step: 5 s -> 7 s
  key(SDLK_RIGHT);
  key(SDLK_DOWN);
  key(SDLK_RIGHT);                      // arrival height: +100 ft
  key(SDLK_DOWN);                       // terrain height: untouched
  key(SDLK_DOWN);
  key(SDLK_RIGHT);                      // auto MC: the next mode
  key(SDLK_DOWN);                       // abort mode, pilot, co-pilot:
  key(SDLK_DOWN);                       // untouched by keys
  key(SDLK_DOWN);
  key(SDLK_DOWN);
  key(SDLK_RIGHT);                      // AAT time: + 5 min
  key(SDLK_DOWN);                       // warning time: untouched
  key(SDLK_DOWN);
  key(SDLK_RIGHT);                      // start open: + 1 min
  key(SDLK_DOWN);
  key(SDLK_LEFT);                       // wind: 0° -> 350°
  key(SDLK_DOWN);
  key(SDLK_LEFT);                       // degradation: 1.00 -> 0.99

  /* a tap on the pilot's name opens its editor */
  program.Click(pilot_row);

  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    const auto texts = RowTexts(program, session);
    return texts.size() == SettingsPage::COUNT &&
      texts[SettingsPage::PILOT_NAME] != "Anna Berg";
  }, 20s)) << "the tap did not edit the row";
  EXPECT_EQ(editor_input, "Pilot name|Anna Berg");

  const std::vector<std::string> expected_edited{
    "Off", "Off", "7 s", "1084 ft", "492 ft", "Trending average climb",
    "Simple", "Jörg Öhman", "", "3 h 5 min", "30 sec", "11:01", "350°", "0.99",
  };
  EXPECT_EQ(RowTexts(program, session), expected_edited);

  /* nothing is saved while the dialog is open */
  KeyValues profile;
  EditedSettings settings;
  ASSERT_TRUE(Read(profile, settings));
  EXPECT_EQ(profile, before);
}

/* the ways to end the dialog (test thread) */

void
ReturnOnOk(EditRun &run)
{
  /* Down from the last row goes on to the buttons */
  bool focused = false;
  for (unsigned i = 0; i < 4 && !focused; ++i) {
    run.program.Key(SDLK_DOWN);
    ASSERT_TRUE(run.program.OnUI([&]{
      focused = run.session.ok != nullptr && run.session.ok->HasFocus();
    }));
  }
  ASSERT_TRUE(focused) << "OK never had the focus";
  run.program.Key(SDLK_RETURN);
}

void
ClickButton(EditRun &run, Button *DialogSession::*button)
{
  PixelPoint p{};
  ASSERT_TRUE(run.program.OnUI([&]{
    if (Button *b = run.session.*button)
      p = CentreOf(*b);
  }));
  run.program.Click(p);
}

void
ClickOk(EditRun &run)
{
  ClickButton(run, &DialogSession::ok);
}

void
ClickCancel(EditRun &run)
{
  ClickButton(run, &DialogSession::cancel);
}

void
Escape(EditRun &run)
{
  run.program.Key(SDLK_ESCAPE);
}

struct CloseCase {
  const char *name;
  void (*close)(EditRun &run);
};

} // namespace

TEST(ProgramRowForm, OkWritesOnlyTheChangedKeys)
{
  for (const CloseCase c : {CloseCase{"Return on OK", ReturnOnOk},
                            CloseCase{"click on OK", ClickOk}}) {
    SCOPED_TRACE(c.name);
    EditRun run;
    run.OpenAndEdit();
    if (HasFatalFailure())
      return;
    c.close(run);
    if (HasFatalFailure())
      return;

    ASSERT_EQ(run.WaitForResult(), 2);
    EXPECT_TRUE(run.session.changed);

    /* right after OK: the changed keys, and no other */
    KeyValues after;
    EditedSettings settings;
    ASSERT_TRUE(run.Read(after, settings));

    KeyValues changes = Changes(run.before, after);
    ASSERT_TRUE(changes.contains("SafetyAltitudeArrival"));
    EXPECT_NEAR(std::stod(changes["SafetyAltitudeArrival"]),
                edited_arrival_height, 1e-6);
    ASSERT_TRUE(changes.contains("PolarDegradation"));
    EXPECT_NEAR(std::stod(changes["PolarDegradation"]), 0.99, 1e-12);
    changes.erase("SafetyAltitudeArrival");
    changes.erase("PolarDegradation");
    EXPECT_EQ(changes, (KeyValues{
      {"AATMinTime", "11100"},
      {"AirspaceWarn", "0"},
      {"AutoMcMode", "1"},
      {"LoggerTimeStepCruise", "7"},
      {"PilotName", "Jörg Öhman"},
    }));

    /* the settings behind the rows; the unchanged ones as loaded */
    EXPECT_FALSE(settings.airspace_warnings);
    EXPECT_EQ(settings.time_step, 7u);
    EXPECT_NEAR(settings.arrival_height, edited_arrival_height, 1e-6);
    EXPECT_EQ(settings.terrain_height, run.loaded.terrain_height);
    EXPECT_EQ(settings.auto_mc_mode, TaskBehaviour::AutoMcMode::ClimbAverage);
    EXPECT_EQ(settings.pilot_name, "Jörg Öhman");
    EXPECT_EQ(settings.aat_min_time, 11100u);
    EXPECT_EQ(settings.warning_time, run.loaded.warning_time);
    EXPECT_EQ(settings.start_open_time, 10 * 3600 + 60);
    EXPECT_NEAR(settings.wind_bearing, 350, 1e-9);
    EXPECT_NEAR(settings.polar_degradation, 0.99, 1e-12);

    /* the file after shutdown holds the page's keys as the map did */
    const KeyValues file = run.StopAndReadFile();
    for (const auto &[key, value] : page_keys) {
      SCOPED_TRACE(key);
      if (const auto i = after.find(key); i != after.end()) {
        ASSERT_TRUE(file.contains(key));
        EXPECT_EQ(file.at(key), i->second);
      } else
        EXPECT_FALSE(file.contains(key));
    }
    EXPECT_EQ(file.at("SafetyAltitudeTerrain"), "150.0");
    EXPECT_FALSE(file.contains("RepetitiveSound"));
    EXPECT_FALSE(file.contains("AbortTaskMode"));
    EXPECT_FALSE(file.contains("CoPilotName"));
  }
}

TEST(ProgramRowForm, CancelWritesNothing)
{
  for (const CloseCase c : {CloseCase{"click on Cancel", ClickCancel},
                            CloseCase{"Escape", Escape}}) {
    SCOPED_TRACE(c.name);
    EditRun run;
    run.OpenAndEdit();
    if (HasFatalFailure())
      return;
    c.close(run);
    if (HasFatalFailure())
      return;

    ASSERT_EQ(run.WaitForResult(), 3);
    EXPECT_FALSE(run.session.changed);

    KeyValues after;
    EditedSettings settings;
    ASSERT_TRUE(run.Read(after, settings));
    EXPECT_EQ(after, run.before);

    EXPECT_EQ(settings.airspace_warnings, run.loaded.airspace_warnings);
    EXPECT_EQ(settings.time_step, run.loaded.time_step);
    EXPECT_EQ(settings.arrival_height, run.loaded.arrival_height);
    EXPECT_EQ(settings.auto_mc_mode, run.loaded.auto_mc_mode);
    EXPECT_EQ(settings.pilot_name, run.loaded.pilot_name);
    EXPECT_EQ(settings.aat_min_time, run.loaded.aat_min_time);
    EXPECT_EQ(settings.start_open_time, run.loaded.start_open_time);
    EXPECT_EQ(settings.wind_bearing, run.loaded.wind_bearing);
    EXPECT_EQ(settings.polar_degradation, run.loaded.polar_degradation);

    /* the file keeps what the program started with */
    const KeyValues file = run.StopAndReadFile();
    for (const auto &[key, value] : page_keys) {
      SCOPED_TRACE(key);
      if (value != nullptr) {
        ASSERT_TRUE(file.contains(key));
        EXPECT_EQ(file.at(key), value);
      } else
        EXPECT_FALSE(file.contains(key));
    }
  }
}
