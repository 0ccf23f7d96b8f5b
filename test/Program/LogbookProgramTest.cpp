#include "support/ProgramHarness.hpp"
#include "support/DialogProbe.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "Shell/Input/InputNames.hpp"
#include "Shell/MainWindow.hpp"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using E2E::TopDialog;

std::vector<LogbookEntry>
ReadRows(const fs::path &path)
{
  try {
    return ReadLogbook(Path(path.c_str()));
  } catch (...) {
    return {};
  }
}

} // namespace

/* A flight fed over TCP (ground roll, aerotow, release, glide, landing)
   with the log book on: one row with launch "F", the release and the
   free distance of the live score.  After a restart with the real IGC
   files in "igc", start-up adds their flights and "Logbook" lists them. */
TEST(ProgramLogbook, LiveFlightAndRecordedFiles)
{
  E2E::Program program;
  program.ProfileUtc();
  program.Profile("EnableFlightLogger", "1");
  program.Profile("LoggerTimeStepCruise", "2");
  ASSERT_TRUE(program.Start()) << program.Log();
  ASSERT_TRUE(program.WaitForDevice()) << program.Log();

  constexpr double lat0 = 47, lon0 = 8;
  constexpr double metres_per_degree = 6371000 * M_PI / 180;
  double north = 0;
  int altitude = 500;
  unsigned t = 10 * 3600;
  E2E::IgcFix last{};
  bool have_last = false;

  /* one fix every two seconds of fix time */
  const auto send = [&](double speed, int climb) {
    north += speed * 2;
    altitude += climb * 2;
    t += 2;
    const E2E::IgcFix fix{t, lat0 + north / metres_per_degree, lon0,
                          altitude, altitude, true};
    for (const auto &s : E2E::FixSentences(fix, have_last ? &last : nullptr, "010624"))
      ASSERT_TRUE(program.SendNMEA(s));
    last = fix;
    have_last = true;
    std::this_thread::sleep_for(60ms);
  };

  for (unsigned i = 0; i < 40; ++i)
    send(0, 0);         /* standing: the screen sees it on the ground */
  for (unsigned i = 0; i < 8; ++i)
    send(20, 0);        /* ground roll */
  for (unsigned i = 0; i < 120; ++i)
    send(30, 2);        /* aerotow: 480 m in four minutes, no winch */
  for (unsigned i = 0; i < 150; ++i)
    send(30, -1);       /* glide, 9 km */
  for (unsigned i = 0; i < 10; ++i)
    send(10, 0);        /* landing roll */
  /* standing until the landing is seen */
  bool flying = true;
  for (unsigned i = 0; i < 200 && flying; ++i) {
    send(0, 0);
    program.OnUI([&]{ flying = GetUIBlackboard().Calculated().flight.flying; });
  }
  EXPECT_FALSE(flying);
  for (unsigned i = 0; i < 5; ++i)
    send(0, 0);

  /* the instrument goes on sending while the row is written: the final
     score is computed in the calculation's idle steps */
  const fs::path book = fs::path(program.DataPath()) / "logbook.csv";
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  bool have_row = false;
  while (!(have_row = ReadRows(book).size() == 1) &&
         std::chrono::steady_clock::now() < deadline)
    send(0, 0);
  ASSERT_TRUE(have_row) << program.Log();
  const auto rows = ReadRows(book);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].launch, LaunchType::AEROTOW);
  EXPECT_TRUE(rows[0].release.IsPlausible());
  EXPECT_EQ(BrokenDate(rows[0].takeoff), BrokenDate(2024, 6, 1));
  EXPECT_GT(rows[0].free_distance, 5000);
  EXPECT_LT(rows[0].free_distance, 12000);
  EXPECT_EQ(rows[0].recorder_code, "ZPL");
  EXPECT_EQ(program.Stop(), 0);

  /* the restart: the real files are analysed at start-up */
  for (const char *file : {"654G6NG1.IGC", "MD_85ugkjj1.IGC", "example.igc",
                           "bad-line.igc", "lad_lod_extensions.igc"})
    program.AddFile(ZEPLOR_SHARED_DATA_DIR "/igc/" + std::string(file), "igc");
  ASSERT_TRUE(program.Start()) << program.Log();

  /* the analysis runs under its progress dialog at the end of start-up */
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    return fs::exists(fs::path(program.DataPath()) / "logbook-files.txt");
  }, 300s)) << program.Log();
  const auto after = ReadRows(book);
  EXPECT_GE(after.size(), 3u) << program.Log();
  bool triangle = false;
  for (const auto &e : after)
    if (e.log_file == "654G6NG1.IGC")
      triangle = e.free_distance > 700000 && e.HasDuration();
  EXPECT_TRUE(triangle);
  EXPECT_FALSE(fs::exists(book.string() + ".tmp"));

  /* "Logbook" lists them, newest first */
  program.Post([]{ InputEvents::FindEventHandler("Logbook")(""); });
  unsigned shown = 0;
  ASSERT_TRUE(E2E::Program::WaitFor([&]{
    program.OnUI([&]{
      if (auto *d = TopDialog(); d != nullptr && d->GetCaption() == "Log book")
        if (auto *w = dynamic_cast<HeaderAboveListWidget *>(&d->GetWidget()))
          shown = w->GetListWidget().GetList().GetLength();
    });
    return shown > 0;
  }, 20s)) << program.Log();
  EXPECT_EQ(shown, after.size());

  program.Key(SDLK_ESCAPE);
  EXPECT_EQ(program.Stop(), 0);
}
