#include "Fixtures.hpp"
#include "support/ReplayHarness.hpp"
#include "Geodata/GeodataHooks.hpp"

#include <gtest/gtest.h>

using namespace ReplayTest;
using namespace std::chrono_literals;

namespace {

constexpr unsigned START = 10 * 3600;

struct ReplayFile : ::testing::Test {
  TempDir dir{"replay"};

  std::string Write(const std::string &name, const std::string &content) {
    const auto path = dir / name;
    WriteFile(path, content);
    return path.string();
  }
};

} // namespace

TEST_F(ReplayFile, PausedRightAfterTheStartPublishesOneRecord)
{
  const auto path = Write("f.igc", IgcFlight(START, 100, 4, 25));
  Rig rig;
  rig.replay.SetTimeScale(0);
  rig.replay.Start(Path(path.c_str()));
  EXPECT_EQ(rig.replay.GetScheduledDelay(), Replay::Duration{100ms});

  EXPECT_EQ(rig.Run(60), 1u);
  const NMEAInfo p = rig.Published();
  EXPECT_DOUBLE_EQ(p.time, START);
  EXPECT_TRUE(p.gps.replay);
  EXPECT_NEAR(p.location.latitude.Degrees(), 47, 1e-5);
  EXPECT_DOUBLE_EQ(rig.replay.GetVirtualTime(), START);
  EXPECT_EQ(rig.replay.Tick(), Replay::Duration{1s});

  /* raising the rate plays on */
  rig.replay.SetTimeScale(1);
  EXPECT_GT(rig.Run(10), 5u);
  EXPECT_GT(rig.Published().time, START + 5);
}

TEST_F(ReplayFile, IgcFixesEveryFourSecondsGiveAboutOnePositionPerSecond)
{
  const auto path = Write("f.igc", IgcFlight(START, 100, 4, 25));
  Rig rig;
  rig.replay.Start(Path(path.c_str()));
  rig.Run(1);  /* the first tick finds the first fixes */
  const double begin = rig.replay.GetVirtualTime();
  ASSERT_GE(begin, START);

  const unsigned published = rig.Run(60);
  EXPECT_GE(published, 55u);
  EXPECT_LE(published, 65u);
  EXPECT_NEAR(rig.replay.GetVirtualTime() - begin, 60, 2);

  /* between the fixes: interpolated, moving north at 25 m/s */
  rig.t += 1500ms;
  ASSERT_TRUE(rig.replay.Tick());
  const NMEAInfo p = rig.Published();
  EXPECT_NE(std::fmod(p.time - START, 4.), 0.);
  EXPECT_NEAR(p.ground_speed, 25, 0.5);
  EXPECT_NEAR(p.track.sin(), 0, 0.02);
  EXPECT_GT(p.track.cos(), 0.99);
  const double expected_latitude = 47 + 25 * (p.time - START) / 111195.;
  /* a tenth of the distance between two fixes */
  EXPECT_NEAR(p.location.latitude.Degrees(), expected_latitude, 1e-4);
}

TEST_F(ReplayFile, NonIgcSourcesWaitForTheNextRecordsTime)
{
  /* an NMEA log with a fix every 5 s: the ticks follow the data */
  std::string log;
  for (unsigned i = 0; i < 20; ++i) {
    const unsigned t = START + 5 * i;
    log += Nmea(fmt::format("GPRMC,{:02}{:02}{:02},A,4700.{:03},N,00800.000,E,10.0,0.0,040516,,",
                            t / 3600, t / 60 % 60, t % 60, i));
  }
  const auto path = Write("f.nmea", log);

  Rig rig;
  rig.replay.Start(Path(path.c_str()));
  const unsigned published = rig.Run(50);
  EXPECT_GE(published, 9u);
  EXPECT_LE(published, 11u);
  const auto delay = rig.replay.Tick();
  ASSERT_TRUE(delay);
  EXPECT_GE(*delay, Replay::Duration{100ms});
  EXPECT_LE(*delay, Replay::Duration{5s});
}

TEST_F(ReplayFile, FastForwardToAnEarlierTimeRestartsTheFile)
{
  const auto path = Write("f.igc", IgcFlight(START, 200, 4, 25));
  Rig rig;
  rig.replay.SetTimeScale(10);
  rig.replay.Start(Path(path.c_str()));
  rig.Run(20);
  ASSERT_GT(rig.replay.GetVirtualTime(), START + 150);
  const unsigned count = rig.replay.GetCount();

  ASSERT_TRUE(rig.replay.FastForward(START + 40));
  EXPECT_LT(rig.replay.GetCount(), count);
  EXPECT_EQ(rig.replay.GetScheduledDelay(), Replay::Duration{20ms});
  /* one fast-forward at a time */
  EXPECT_FALSE(rig.replay.FastForward(START + 80));
  rig.FinishFastForward();
  EXPECT_DOUBLE_EQ(rig.replay.GetVirtualTime(), START + 40);
  EXPECT_DOUBLE_EQ(rig.Published().time, START + 40);
  EXPECT_EQ(rig.replay.GetCount(), 11u);

  /* "<<" in the first ten minutes: before the first fix, so from the start */
  ASSERT_TRUE(rig.replay.FastForward(rig.replay.GetVirtualTime() - 600));
  rig.FinishFastForward();
  EXPECT_DOUBLE_EQ(rig.replay.GetVirtualTime(), START);
  EXPECT_TRUE(rig.replay.IsActive());

  /* a target past the end: paused at the end */
  ASSERT_TRUE(rig.replay.FastForward(START + 100000));
  rig.FinishFastForward();
  EXPECT_TRUE(rig.replay.IsActive());
  EXPECT_EQ(rig.replay.GetTimeScale(), 0);
  EXPECT_DOUBLE_EQ(rig.replay.GetVirtualTime(), START + 199 * 4);

  EXPECT_FALSE(rig.replay.FastForward(-1));
}

TEST_F(ReplayFile, JumpToTakeoff)
{
  /* two minutes standing, then 25 m/s */
  const auto path = Write("f.igc", IgcFlight(START, 100, 4, 25, 30));
  Rig rig;
  rig.replay.SetTimeScale(0);
  rig.replay.Start(Path(path.c_str()));
  rig.Run(1);
  ASSERT_TRUE(rig.replay.FastForwardToTakeoff());
  rig.FinishFastForward();
  EXPECT_TRUE(rig.replay.IsActive());
  /* the first fix 100 m from the last one standing */
  EXPECT_DOUBLE_EQ(rig.replay.GetVirtualTime(), START + 31 * 4);
  EXPECT_DOUBLE_EQ(rig.Published().time, START + 31 * 4);
  /* paused stays paused */
  EXPECT_EQ(rig.Run(10), 0u);

  /* never moving: T/O plays to the end and stops */
  const auto ground = Write("g.igc", IgcFlight(START, 100, 4, 25, 100));
  rig.replay.Start(Path(ground.c_str()));
  ASSERT_TRUE(rig.replay.FastForwardToTakeoff());
  EXPECT_FALSE(rig.replay.Tick());
  EXPECT_FALSE(rig.replay.IsActive());
  EXPECT_FALSE(rig.Published().alive);
}

TEST_F(ReplayFile, SteppingModeAddsOneSecondPerTick)
{
  const auto path = Write("f.igc", IgcFlight(START, 200, 4, 25));
  Rig rig;
  rig.replay.Start(Path(path.c_str()));

  /* before the time is known the target is kept relative */
  EXPECT_FALSE(rig.replay.FastForwardBy(30));
  rig.replay.Tick();
  const double begin = rig.replay.GetVirtualTime();
  ASSERT_GE(begin, START);

  unsigned ticks = 0;
  while (rig.replay.GetVirtualTime() < begin + 30 && ticks < 100) {
    /* each tick one second, whatever the clock did */
    const auto delay = rig.replay.Tick();
    ASSERT_TRUE(delay);
    ++ticks;
    if (rig.replay.GetVirtualTime() < begin + 30) {
      EXPECT_EQ(*delay, Replay::Duration{100ms});
      /* the records are published unsmoothed, as the file has them */
      EXPECT_EQ(std::fmod(rig.Published().time - START, 4.), 0.);
    }
  }
  EXPECT_EQ(ticks, 30u);

  /* then real time again */
  EXPECT_EQ(rig.replay.Tick(), Replay::Duration{1s});
}

TEST_F(ReplayFile, StopForgetsTheReplayRecord)
{
  const auto path = Write("f.igc", IgcFlight(START, 20, 4, 25));
  Rig rig;
  rig.replay.Start(Path(path.c_str()));
  rig.Run(5);
  ASSERT_TRUE(rig.Published().alive);
  rig.replay.Stop();
  EXPECT_FALSE(rig.replay.IsActive());
  EXPECT_FALSE(rig.Published().alive);
  EXPECT_FALSE(rig.replay.GetScheduledDelay());
  EXPECT_FALSE(rig.replay.Tick());

  /* the end of the file stops it as well */
  rig.replay.Start(Path(path.c_str()));
  rig.replay.SetTimeScale(10);
  rig.Run(60);
  EXPECT_FALSE(rig.replay.IsActive());
  EXPECT_FALSE(rig.Published().alive);

  EXPECT_THROW(rig.replay.Start(Path("/nonexistent/f.igc")), std::exception);
  EXPECT_FALSE(rig.replay.IsActive());
}

/* a file without a fix would play nothing and show nothing: the start
   says so, and a replay that ran stops */
TEST_F(ReplayFile, FileWithoutAFixDoesNotStart)
{
  std::string random(20000, '\0');
  unsigned seed = 7;
  for (char &ch : random)
    ch = char((seed = seed * 1103515245 + 12345) >> 16);

  struct Case {
    const char *name, *file;
    std::string content;
  };
  const Case cases[] = {
    {"random bytes as IGC", "random.igc", random},
    {"random bytes as NMEA", "random.nmea", random},
    {"one line of 5 MB", "long.nmea", std::string(5u << 20, 'B') + "\n"},
    {"one line of 5 MB as IGC", "long.igc", std::string(5u << 20, 'B') + "\n"},
    {"an empty file", "empty.igc", ""},
    {"fixes without validity", "void.igc",
     "AXXXABC\nHFDTE040516\n" + BRecord(START, 47, 8, 500, 550, 'V') +
     BRecord(START + 1, 47, 8, 500, 550, 'V')},
    {"NMEA without RMC", "gga.nmea",
     Nmea("GPGGA,100000,4700.000,N,00800.000,E,1,08,1.0,500.0,M,48.0,M,,")},
  };

  const auto good = Write("good.igc", IgcFlight(START, 100, 4, 25));
  Rig rig;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    rig.replay.Start(Path(good.c_str()));
    ASSERT_TRUE(rig.replay.IsActive());

    const auto path = Write(c.file, c.content);
    try {
      rig.replay.Start(Path(path.c_str()));
      ADD_FAILURE() << "started";
    } catch (const ReplayNoFixError &e) {
      EXPECT_STREQ(e.what(), "No fixes in this file");
    }
    EXPECT_FALSE(rig.replay.IsActive());
    EXPECT_FALSE(rig.replay.GetScheduledDelay());
  }

  /* one fix is enough */
  const auto one = Write("one.igc", "AXXXABC\nHFDTE040516\n" + BRecord(START, 47, 8, 500, 550));
  rig.replay.Start(Path(one.c_str()));
  EXPECT_TRUE(rig.replay.IsActive());
}

/* the search for the first fix reads only while its caller lets it:
   a script's time ends it, whatever the file */
TEST_F(ReplayFile, ProbeStopsWhenToldTo)
{
  std::string lines;
  for (unsigned i = 0; i < 20000; ++i)
    lines += "HFXXX no fix on this line\n";
  /* sensor-log records of an unknown type, skipped one by one */
  std::string records;
  for (unsigned i = 0; i < 20000; ++i)
    records += std::string("\x10\x02\0\0\0\0\0\0", 8);
  const struct { const char *file; const std::string &content; } cases[] = {
    {"lines.igc", lines}, {"lines.nmea", lines}, {"records.lrsx", records},
  };

  Rig rig;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = Write(c.file, c.content);
    unsigned asked = 0;
    try {
      rig.replay.Start(Path(path.c_str()), {}, [&] { return ++asked <= 100; });
      ADD_FAILURE() << "started";
    } catch (const ReplayNoFixError &) {
      ADD_FAILURE() << "read to the end";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Replay: the search for a fix was stopped");
    }
    /* read on for a hundred records, then asked once more */
    EXPECT_EQ(asked, 102u);
    EXPECT_FALSE(rig.replay.IsActive());

    /* let read, the same file has no fix */
    EXPECT_THROW(rig.replay.Start(Path(path.c_str()), {}, [] { return true; }),
                 ReplayNoFixError);
  }
}

TEST_F(ReplayFile, NmeaTimeGoingBackMovesTheVirtualTimeBack)
{
  std::string log;
  for (unsigned t : {86395u, 86396u, 86397u, 86398u, 86399u, 0u, 1u, 2u, 3u, 4u, 5u})
    log += Nmea(fmt::format("GPRMC,{:02}{:02}{:02},A,4700.000,N,00800.000,E,0.0,0.0,040516,,",
                            t / 3600, t / 60 % 60, t % 60));
  const auto path = Write("day.nmea", log);

  Rig rig;
  rig.replay.Start(Path(path.c_str()));
  double lowest = 1e9;
  for (unsigned i = 0; i < 100 && rig.replay.IsActive(); ++i) {
    rig.Run(1);
    if (rig.replay.GetVirtualTime() >= 0)
      lowest = std::min(lowest, rig.replay.GetVirtualTime());
  }
  EXPECT_LE(lowest, 1);
  EXPECT_LE(rig.Published().time, 5);
}

TEST(Replay, PlayTheRestRunsTheGlideComputerInSteps)
{
  const std::string path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

  unsigned suspended = 0, resumed = 0;
  const decltype(suspend_all_threads)::Scoped s(suspend_all_threads, [&]{ ++suspended; });
  const decltype(resume_all_threads)::Scoped r(resume_all_threads, [&]{ ++resumed; });

  ReplayRig rig(ReplayRig::WithoutContest());
  /* the real clock: each step yields after about 40 ms */
  Replay replay(rig.blackboard);
  unsigned done = 0;
  replay.SetPlayRestCallback([&]{ ++done; });
  replay.SetTimeScale(0);
  replay.Start(Path(path.c_str()));
  ASSERT_TRUE(replay.Tick());

  ASSERT_TRUE(replay.PlayRest(rig.merge, rig.calculation, 0));
  EXPECT_EQ(suspended, 1u);
  EXPECT_FALSE(replay.PlayRest(rig.merge, rig.calculation, 0));

  unsigned steps = 0;
  std::chrono::steady_clock::duration longest{};
  while (replay.IsFastForwarding()) {
    const auto begin = std::chrono::steady_clock::now();
    const auto delay = replay.Tick();
    longest = std::max(longest, std::chrono::steady_clock::now() - begin);
    ASSERT_TRUE(delay);
    ++steps;
  }

  EXPECT_GE(steps, 2u);
  /* 40 ms and one record (sanitised builds are slow) */
  EXPECT_LT(longest, 250ms);
  EXPECT_EQ(resumed, 1u);
  EXPECT_EQ(done, 1u);
  EXPECT_TRUE(replay.IsActive());
  EXPECT_EQ(replay.GetTimeScale(), 0);
  EXPECT_GT(replay.GetCount(), 9000u);

  const FlyingState &f = rig.Calculated().flight;
  EXPECT_FALSE(f.flying);
  EXPECT_GT(f.takeoff_time, 0);
  EXPECT_GT(f.landing_time, f.takeoff_time + 3600);

  replay.Stop();
  EXPECT_EQ(resumed, 1u);
}
