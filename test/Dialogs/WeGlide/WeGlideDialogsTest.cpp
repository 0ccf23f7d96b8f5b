#include "Dialogs/WeGlide/WeGlideConfigPanel.hpp"
#include "Dialogs/WeGlide/WeGlideTasks.hpp"
#include "Dialogs/WeGlide/WeGlideUpload.hpp"
#include "Dialogs/WeGlide/WeGlideAircraft.hpp"
#include "WeGlide/UploadIGCFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Date.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Box {
  std::string text, caption;
  unsigned flags;
};

/** Records the message boxes; every question is answered @p answer. */
struct Boxes {
  std::vector<Box> shown;
  int answer = IDYES;
  decltype(show_message_box)::Scoped hook{
    show_message_box, [this](const char *text, const char *caption,
                             unsigned flags) {
      shown.push_back({text, caption != nullptr ? caption : "", flags});
      return (flags & MB_YESNO) != 0 ? answer : IDOK;
    }};
};

struct SettingsFixture {
  SettingsFixture() {
    Profile::Clear();
    GetComputerSettings().SetDefaults();
  }

  ~SettingsFixture() {
    Profile::Clear();
    GetComputerSettings().SetDefaults();
  }

  WeGlideSettings &weglide = GetComputerSettings().logger.weglide;

  void Configure() {
    weglide.enabled = true;
    weglide.pilot_id = 4711;
    weglide.pilot_birthdate = BrokenDate{1980, 2, 29};
  }
};

struct PanelFixture : SettingsFixture {
  UiTest::Driver ui;
  WeGlideConfigPanel panel{UIGlobals::GetDialogLook(), weglide};

  PanelFixture() {
    const PixelRect rc{0, 0, 640, 480};
    panel.Initialise(ui.GetMainWindow(), rc);
    panel.Prepare(ui.GetMainWindow(), rc);
  }

  DataFieldDate &Date() {
    return static_cast<DataFieldDate &>(panel.GetDataField(WeGlideConfigPanel::PILOT_BIRTH_DATE));
  }
};

} // namespace

TEST(WeGlideConfigPanel, RowsFollowTheSwitchAndSaveWritesOnlyChanges)
{
  PanelFixture f;
  using Row = WeGlideConfigPanel::Row;
  for (unsigned row : {Row::AUTOMATIC_UPLOAD, Row::PILOT_ID, Row::PILOT_BIRTH_DATE})
    EXPECT_FALSE(f.panel.GetControl(row).IsEnabled()) << row;

  auto &pilot = static_cast<DataFieldInteger &>(f.panel.GetDataField(Row::PILOT_ID));
  EXPECT_EQ(pilot.GetMin(), 1);
  EXPECT_EQ(pilot.GetMax(), 99999);

  /* nothing changed: nothing written, the flag as it was */
  bool changed = false;
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(Profile::GetMap().size(), 0u);

  /* switched on: the rows at once */
  static_cast<DataFieldBoolean &>(f.panel.GetDataField(Row::ENABLED)).ModifyValue(true);
  for (unsigned row : {Row::AUTOMATIC_UPLOAD, Row::PILOT_ID, Row::PILOT_BIRTH_DATE})
    EXPECT_TRUE(f.panel.GetControl(row).IsEnabled()) << row;

  pilot.SetAsInteger(4711);
  f.Date().SetValue(BrokenDate{1799, 12, 31});
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(f.weglide.enabled);
  EXPECT_EQ(f.weglide.pilot_id, 4711u);
  EXPECT_STREQ(Profile::Get("WeGlideEnabled"), "1");
  EXPECT_STREQ(Profile::Get("WeGlidePilotID"), "4711");
  /* not plausible: neither stored nor written */
  EXPECT_FALSE(f.weglide.pilot_birthdate.IsPlausible());
  EXPECT_EQ(Profile::Get("WeGlidePilotBirthDate"), nullptr);

  f.Date().SetValue(BrokenDate{1800, 1, 1});
  changed = false;
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_STREQ(Profile::Get("WeGlidePilotBirthDate"), "1800-01-01");
  EXPECT_EQ(f.weglide.pilot_birthdate.year, 1800u);
}

TEST(WeGlideUpload, FlightBoxAndSummaryTexts)
{
  WeGlide::FlightData flight;
  flight.flight_id = 99;
  std::snprintf(flight.scoring_date, sizeof(flight.scoring_date), "2026-05-18");
  std::snprintf(flight.user_name, sizeof(flight.user_name), "Pilot");
  flight.user_id = 4711;
  std::snprintf(flight.aircraft_name, sizeof(flight.aircraft_name), "ASK 21");
  flight.aircraft_id = 1;
  std::snprintf(flight.registration, sizeof(flight.registration), "D-1234");
  std::snprintf(flight.competition_id, sizeof(flight.competition_id), "XY");
  EXPECT_EQ(FormatUploadedFlight(flight, 17),
            "Flight ID: 99\nDate: 2026-05-18\nUsername: Pilot (4711)\n"
            "Plane: ASK 21 (1) / - (17)\nRegistration: D-1234, Comp. ID: XY");
  std::snprintf(flight.local_aircraft_name, sizeof(flight.local_aircraft_name), "Ka 13");
  EXPECT_NE(FormatUploadedFlight(flight, 17).find("/ Ka 13 (17)"), std::string::npos);

  EXPECT_EQ(FormatUploadSummary(3, 0), "Uploaded 3 file(s)");
  EXPECT_EQ(FormatUploadSummary(2, 1), "Uploaded 2 file(s)\nFailed 1.");
}

TEST(WeGlideUpload, SelectedFlights)
{
  SettingsFixture s;
  Boxes boxes;
  std::vector<std::string> uploaded;
  const auto upload = [&](Path p) {
    uploaded.emplace_back(p.c_str());
    return uploaded.size() != 2;  // the second is refused
  };

  /* not configured: explained, nothing uploaded */
  const std::vector<std::string> three{"/d/igc/a.igc", "/d/igc/b.IGC", "/d/igc/c.igc"};
  UploadSelectedFlightsToWeGlide(three, upload);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "WeGlide is not configured. Please set your pilot ID and birthdate in the settings.");
  EXPECT_TRUE(uploaded.empty());

  s.Configure();
  boxes.shown.clear();
  UploadSelectedFlightsToWeGlide({}, upload);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Select at least one flight.");

  /* one NMEA file among them: nothing goes */
  boxes.shown.clear();
  const std::vector<std::string> mixed{"/d/igc/a.igc", "/d/logs/b.nmea", "/d/igc/c.igc"};
  UploadSelectedFlightsToWeGlide(mixed, upload);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Only .igc files can be uploaded to WeGlide.");
  EXPECT_TRUE(uploaded.empty());

  /* ".IGC" passes; the summary counts the refused one */
  boxes.shown.clear();
  UploadSelectedFlightsToWeGlide(three, upload);
  EXPECT_EQ(uploaded, three);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Uploaded 2 file(s)\nFailed 1.");
  EXPECT_EQ(boxes.shown[0].caption, "WeGlide Upload");
  EXPECT_EQ(boxes.shown[0].flags, MB_OK | MB_ICONWARNING);
}

TEST(WeGlideUpload, OneFlightNeedsAnAircraftTypeAndAnIgcFile)
{
  SettingsFixture s;
  s.Configure();
  Boxes boxes;

  UploadOneFlightToWeGlide("/d/logs/flight.nmea");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Only .igc files can be uploaded to WeGlide.");

  /* the plane has no WeGlide type: nothing is sent */
  boxes.shown.clear();
  EXPECT_FALSE(UploadFlightToWeGlide("/d/igc/a.igc"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Please set WeGlide Aircraft Type in Plane profile before uploading.");
  EXPECT_EQ(boxes.shown[0].caption, "WeGlide Upload");
}

TEST(WeGlideUpload, QuestionAfterARecorderDownload)
{
  SettingsFixture s;
  Boxes boxes;
  boxes.answer = IDNO;

  PromptWeGlideUpload("/d/igc/a.igc");
  EXPECT_TRUE(boxes.shown.empty());

  /* asked even with an implausible birth date */
  s.weglide.enabled = true;
  s.weglide.pilot_id = 1;
  PromptWeGlideUpload("/d/igc/a.igc");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Do you want to upload this flight to WeGlide?");

  s.weglide.automatic_upload = false;
  PromptWeGlideUpload("/d/igc/a.igc");
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(WeGlideTaskPages, RowAndDetailTexts)
{
  WeGlide::TaskInfo task{};
  EXPECT_EQ(FormatTaskRowDetails(task, WeGlideTaskList::DECLARED), "");
  EXPECT_EQ(FormatTaskDetails(task), "");

  task.scoring_date = "2026-05-01";
  task.kind = WeGlide::ContestKind::TRIANGLE;
  task.turnpoints = {{.name = "A"}, {.name = "B"}, {.name = "C"}};
  task.user_name = "Anna";
  task.ruleset = "DMSt";
  EXPECT_EQ(FormatTaskRowDetails(task, WeGlideTaskList::DECLARED),
            "2026-05-01, Triangle, 3 TPs · Anna · DMSt");
  EXPECT_EQ(FormatTaskRowDetails(task, WeGlideTaskList::MY_TASKS),
            "2026-05-01, Triangle, 3 TPs · DMSt");
  EXPECT_EQ(FormatTaskDetails(task), "A → B → C");

  task.scores = {{"Ben", 812.4, 95.25}, {"Cleo", 700, 80}};
  EXPECT_EQ(FormatTaskDetails(task),
            "1. Ben — 812 pts, 95.2 km/h\n2. Cleo — 700 pts, 80.0 km/h");

  /* cut at a whole character */
  task = {};
  task.ruleset = std::string(300, 'x');
  EXPECT_EQ(FormatTaskRowDetails(task, WeGlideTaskList::DECLARED).size(), 255u);
}

TEST(WeGlideAircraftPicker, RowsAndCursor)
{
  WeGlide::AircraftType type{7, ""};
  std::snprintf(type.name, sizeof(type.name), "Discus 2b");
  char row[128];
  FormatAircraftRow(row, type);
  EXPECT_STREQ(row, "Discus 2b (7)");

  const WeGlide::AircraftList list{{1, "A"}, {7, "B"}};
  EXPECT_EQ(FindAircraftIndex(list, 7), 1u);
  /* not in the list: the first row */
  EXPECT_EQ(FindAircraftIndex(list, 9), 0u);
}
