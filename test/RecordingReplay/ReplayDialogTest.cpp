#include "Fixtures.hpp"
#include "RecordingReplay/FlightContainer.hpp"
#include "RecordingReplay/IgcMetaCache.hpp"
#include "RecordingReplay/ReplayDialog.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Toolkit/Controls/SymbolButtonRenderer.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "support/UiTestDriver.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace ReplayTest;
using namespace std::chrono_literals;

namespace {

constexpr unsigned START = 10 * 3600;

struct Messages {
  std::vector<std::string> boxes;
  decltype(show_message_box)::Scoped hook{show_message_box,
    [this](const char *text, const char *caption, unsigned) {
      boxes.push_back(std::string(caption) + "|" + text);
      return 0;
    }};
};

struct ReplayDialogTest : ::testing::Test {
  TempDir dir{"replay-dialog"};
  UiTest::Driver ui;
  Rig rig;
  Messages messages;
  std::unique_ptr<ReplayControlWidget> widget;

  void SetUp() override {
    SetPrimaryDataPath(Path(dir.c_str()));
  }

  void TearDown() override {
    if (widget)
      widget->Unprepare();
    widget.reset();
    rig.replay.Stop();
    DeinitialiseDataPath();
  }

  std::string Write(const std::string &name, const std::string &content) {
    const auto path = dir / name;
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path, content);
    return path.string();
  }

  ReplayControlWidget &Open() {
    widget = std::make_unique<ReplayControlWidget>(ui.GetLook(), rig.replay,
      ReplayControlWidget::Threads{}, DeviceConfig{});
    const PixelRect rc{0, 0, 400, 300};
    widget->Initialise(ui.GetMainWindow(), rc);
    widget->Prepare(ui.GetMainWindow(), rc);
    widget->Show(rc);
    return *widget;
  }

  void SetFlight(const std::string &path) {
    auto &df = static_cast<FileDataField &>(
      widget->GetDataField(ReplayControlWidget::FLIGHT));
    df.SetValueByPath(path);
  }

  double Rate() const {
    return static_cast<const DataFieldFloat &>(
      widget->GetDataField(ReplayControlWidget::RATE)).GetValue();
  }
};

std::string
Caption(const Button &b)
{
  if (auto *t = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer()))
    return std::string(t->GetCaption());
  if (auto *s = dynamic_cast<const SymbolButtonRenderer *>(&b.GetRenderer()))
    return std::string(s->GetCaption());
  if (dynamic_cast<const PlayPauseButtonRenderer *>(&b.GetRenderer()))
    return "play";
  return "?";
}

} // namespace

TEST_F(ReplayDialogTest, TapeButtonsAndStatusLine)
{
  auto &w = Open();
  EXPECT_EQ(w.GetStatusText(), "-");

  ButtonPanel panel(ui.GetMainWindow(), ui.GetLook().button);
  w.CreateTapeButtons(panel);
  std::vector<std::string> captions;
  for (unsigned i = 0; i < panel.GetCount(); ++i)
    captions.push_back(Caption(panel.GetButton(i)));
  EXPECT_EQ(captions, (std::vector<std::string>{"|<", "T/O", "<<", "play",
                                                ">>", ">|"}));

  /* the rate row starts at the replay's rate */
  EXPECT_EQ(Rate(), 1);

  const auto path = Write("igc/f.igc", IgcFlight(START, 100, 4, 25));
  rig.replay.SetTimeScale(0);
  rig.replay.Start(Path(path.c_str()));
  rig.Run(2);
  w.UpdateStatus();
  EXPECT_EQ(ReplayControlWidget::FormatStatus(rig.replay),
            w.GetStatusText());
  EXPECT_TRUE(w.GetStatusText().starts_with("#")) << w.GetStatusText();
  EXPECT_NE(w.GetStatusText().find("  10:00:00 UTC"), std::string::npos)
    << w.GetStatusText();
  EXPECT_TRUE(w.GetStatusText().ends_with("  paused")) << w.GetStatusText();
  /* an IGC file reports no progress */
  EXPECT_EQ(w.GetStatusText().find(" %)"), std::string::npos);
}

TEST_F(ReplayDialogTest, PlayWithRateZeroPlaysInRealTime)
{
  const auto path = Write("igc/f.igc", IgcFlight(START, 100, 4, 25));
  auto &w = Open();
  SetFlight(path);
  static_cast<DataFieldFloat &>(w.GetDataField(ReplayControlWidget::RATE))
    .SetValue(0);

  w.OnPlayPause();
  EXPECT_TRUE(rig.replay.IsActive());
  EXPECT_EQ(rig.replay.GetPath().ToStringView(), path);
  EXPECT_EQ(Rate(), 1);
  EXPECT_EQ(rig.replay.GetTimeScale(), 1);

  /* pressed again: paused, the row keeps its rate */
  w.OnPlayPause();
  EXPECT_EQ(rig.replay.GetTimeScale(), 0);
  EXPECT_EQ(Rate(), 1);
  EXPECT_TRUE(w.GetStatusText().ends_with("paused"));

  /* a change of the row reaches the replay */
  auto &rate = w.GetDataField(ReplayControlWidget::RATE);
  for (int i = 0; i < 4; ++i)
    rate.Inc();
  EXPECT_EQ(rig.replay.GetTimeScale(), 5);
}

TEST_F(ReplayDialogTest, EmptyFlightRowPlaysTheDemo)
{
  auto &w = Open();
  w.OnPlayPause();
  EXPECT_TRUE(rig.replay.IsActive());
  EXPECT_TRUE(rig.replay.GetPath().empty());
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(ReplayDialogTest, MissingFileShowsTheErrorAndStartsNothing)
{
  auto &w = Open();
  SetFlight((dir / "igc/gone.igc").string());
  w.OnPlayRest();
  EXPECT_FALSE(rig.replay.IsActive());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(messages.boxes[0].starts_with("Replay|")) << messages.boxes[0];
  EXPECT_NE(messages.boxes[0].find("gone.igc"), std::string::npos)
    << messages.boxes[0];
  EXPECT_EQ(w.GetStatusText(), "-");
}

TEST_F(ReplayDialogTest, JumpsKeepAPausedReplayPaused)
{
  /* standing for 5 min, then moving */
  const auto path = Write("igc/f.igc", IgcFlight(START, 400, 4, 25, 75));
  auto &w = Open();
  SetFlight(path);

  /* T/O starts the file paused and skips to the take-off */
  w.OnTakeoff();
  EXPECT_TRUE(rig.replay.IsActive());
  EXPECT_EQ(rig.replay.GetTimeScale(), 0);
  EXPECT_TRUE(rig.replay.IsFastForwarding());
  rig.FinishFastForward();
  EXPECT_NEAR(rig.replay.GetVirtualTime(), START + 300, 10);
  EXPECT_EQ(rig.replay.GetTimeScale(), 0);

  /* play, then "<<" within the first ten minutes: from the start */
  w.OnPlayPause();
  rig.Run(30);
  ASSERT_GT(rig.replay.GetVirtualTime(), START + 300);
  w.OnBackward();
  rig.FinishFastForward();
  rig.Run(1);
  EXPECT_LT(rig.replay.GetVirtualTime(), START + 5);
  EXPECT_EQ(rig.replay.GetTimeScale(), 1);

  /* "|<" while paused: back at the start, still paused */
  rig.Run(20);
  w.OnPlayPause();
  ASSERT_EQ(rig.replay.GetTimeScale(), 0);
  w.OnRestart();
  rig.Run(1);
  EXPECT_LT(rig.replay.GetVirtualTime(), START + 2);
  EXPECT_EQ(rig.replay.GetTimeScale(), 0);

  /* ">>": ten minutes on */
  w.OnForward();
  rig.FinishFastForward();
  EXPECT_NEAR(rig.replay.GetVirtualTime(), START + 600, 5);
}

TEST(FlightListSummary, CountsCompleteFlightsAndMarksPending)
{
  EXPECT_EQ(FormatFlightListSummary("Flights", 2, 5400 + 120, true),
            "Flights: 2  1:32...");
  EXPECT_EQ(FormatFlightListSummary("Flights", 0, 0, false), "Flights: 0  0:00");
  const std::string long_caption(200, 'x');
  EXPECT_LE(FormatFlightListSummary(long_caption.c_str(), 1, 60, false).size(),
            80u);
}

namespace {

struct FlightPickerTest : ::testing::Test {
  TempDir dir{"flight-picker"};
  UiTest::Driver ui;
  Messages messages;

  void SetUp() override {
    SetPrimaryDataPath(Path(dir.c_str()));
  }

  void TearDown() override {
    GetIgcMetaCache().Cancel();
    DeinitialiseDataPath();
  }

  std::string Write(const std::string &name, const std::string &content) {
    const auto path = dir / name;
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path, content);
    return path.string();
  }

  WidgetDialog &Dialog() {
    auto *d = dynamic_cast<WidgetDialog *>(ui.GetMainWindow().GetTopDialog());
    EXPECT_NE(d, nullptr);
    return *d;
  }

  FlightContainer &Flights() {
    return dynamic_cast<FlightContainer &>(Dialog().GetWidget());
  }

  void Press(const std::string &caption) {
    auto &panel = Dialog().GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i)
      if (Caption(panel.GetButton(i)) == caption) {
        ui.ClickOn(panel.GetButton(i));
        return;
      }
    ADD_FAILURE() << "no button " << caption;
  }

  int Pick(std::string &path, std::function<void()> steps) {
    ui.Then(std::move(steps));
    const int result = ui.RunModal([&]{ return PickReplayFlight(nullptr, path); });
    EXPECT_FALSE(ui.TimedOut());
    return result;
  }
};

} // namespace

TEST_F(FlightPickerTest, PreselectsTheCurrentFileAndSelectsIt)
{
  const auto a = Write("igc/2024-05-01-a.igc", IgcFlight(START, 10, 4, 25));
  const auto b = Write("igc/2024-05-02-b.igc", IgcFlight(START, 10, 4, 25));
  const auto log = Write("logs/x.nmea", "");

  std::string path = a;
  std::vector<std::string> listed;
  std::string cursor, title;
  EXPECT_EQ(Pick(path, [&]{
    for (const auto &i : Flights().GetList().GetItems())
      listed.push_back(i.path);
    cursor = Flights().GetCursorPath();
    title = Dialog().GetCaption();
    Press("Select");
  }), 2);
  EXPECT_EQ(path, a);
  EXPECT_EQ(cursor, a);
  EXPECT_EQ(title, "Replay");
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_NE(std::find(listed.begin(), listed.end(), log), listed.end());

  /* a click on a row chooses it */
  EXPECT_EQ(Pick(path, [&]{
    Flights().GetList().OnActivateItem(
      unsigned(Flights().GetList().FindRow(b)));
  }), 2);
  EXPECT_EQ(path, b);

  EXPECT_EQ(Pick(path, [&]{ Press("Demo"); }), 1);
  EXPECT_EQ(path, b);
  EXPECT_EQ(Pick(path, [&]{ Press("Cancel"); }), 0);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(FlightPickerTest, SelectWithNothingListedAsksForAFlight)
{
  std::string path;
  EXPECT_EQ(Pick(path, [&]{
    Press("Select");
    ui.Then([&]{ Press("Cancel"); });
  }), 0);
  EXPECT_EQ(messages.boxes,
            (std::vector<std::string>{"|Select at least one flight."}));
}

TEST_F(FlightPickerTest, SummaryWaitsForEveryFile)
{
  const std::string flight = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";
  std::vector<std::string> copies;
  for (const char *name : {"a.igc", "b.igc", "c.igc"}) {
    const auto p = dir / "igc" / name;
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::copy_file(flight, p);
    copies.push_back(p.string());
  }
  Write("logs/x.nmea", "");

  IgcMetaCache cache;
  MultiFileDataField df;
  df.GetFileDataField().SetFileTypes({FileType::IGC, FileType::NMEA});
  df.ScanMultiplePatterns("*.igc\0*.nmea\0");
  FlightContainer flights(df, false, cache);
  const PixelRect rc{0, 0, 400, 300};
  flights.Initialise(ui.GetMainWindow(), rc);
  flights.Prepare(ui.GetMainWindow(), rc);
  flights.Show(rc);

  /* the NMEA log is hidden until asked for */
  EXPECT_EQ(flights.GetList().GetItems().size(), 3u);
  EXPECT_TRUE(flights.GetSummary().ends_with("...")) << flights.GetSummary();

  /* the completion reaches the list through the UI loop */
  for (int i = 0; i < 1200 && flights.GetSummary().ends_with("..."); ++i) {
    std::this_thread::sleep_for(50ms);
    ui.Drain();
  }
  ASSERT_FALSE(flights.GetSummary().ends_with("...")) << flights.GetSummary();

  const auto t = cache.GetFlightTime(copies[0]);
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->complete);
  char expected[64];
  std::snprintf(expected, sizeof(expected), "Flights: 3  %u:%02u",
                3 * t->seconds / 3600, 3 * t->seconds / 60 % 60);
  EXPECT_EQ(flights.GetSummary(), expected);

  flights.SetShowNmea(true);
  EXPECT_EQ(flights.GetList().GetItems().size(), 4u);
  flights.Unprepare();
}
