#include "LoggerTestUtil.hpp"
#include "support/IgcChecker.hpp"
#include "support/LogWatch.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "RecordingLogger/Logger.hpp"
#include "Recording/IGC/GRecord.hpp"
#include "Recording/IGC/IGCFormat.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "Device/Job/Declaration.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

#include "Foundation/OS/StatusMessage.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>

#include <sys/resource.h>

using namespace LoggerTest;

namespace {

struct LoggerRig {
  std::filesystem::path dir;
  Logger logger;
  ComputerSettings settings;
  Declaration declaration{settings.logger, settings.plane};
  std::optional<unsigned> gps_device = 0;

  explicit LoggerRig(const std::string &name)
    :dir(FreshDirectory(name)) {
    logger.SetDirectory(dir.c_str());
    logger.SetDevices({
      [this] { return gps_device; },
      [](unsigned i) { return std::string(1, char('A' + i)) + "-driver"; },
    });
  }

  void Start(const NMEAInfo &basic, std::string_view id = "ABC") {
    logger.GUIStartLogger(basic, declaration, id, true);
  }

  std::vector<std::string> Stop(const NMEAInfo &basic) {
    logger.GUIStopLogger(basic, true);
    const auto path = logger.GetFilename();
    EXPECT_FALSE(path.IsNull());
    if (path.IsNull())
      return {};
    EXPECT_EQ(IgcChecker::CheckFile(path.c_str()), std::vector<std::string>{});
    return ReadLines(path.c_str());
  }
};

} // namespace

TEST(Logger, PreTakeoffBufferAndSigning)
{
  LoggerRig rig("buffer");
  for (unsigned t = 0; t < 70; ++t)
    rig.logger.LogPoint(MakeFix(36000 + t, HOME));

  rig.Start(MakeFix(36070, HOME));
  EXPECT_TRUE(rig.logger.IsLoggerActive());
  EXPECT_EQ(std::filesystem::path(rig.logger.GetFilename().c_str()).filename(),
            "2024-07-03-ZPL-ABC-01.igc");
  rig.logger.LogPoint(MakeFix(36071, HOME));
  const auto lines = rig.Stop(MakeFix(36072, HOME));
  EXPECT_FALSE(rig.logger.IsLoggerActive());

  const auto b = Records(lines, 'B');
  ASSERT_EQ(b.size(), 60u);
  EXPECT_EQ(b.front().substr(1, 6), "100011");  /* 36011 s: the 59 newest */
  EXPECT_EQ(b[58].substr(1, 6), "100109");
  EXPECT_EQ(b.back().substr(1, 6), "100111");
  EXPECT_EQ(Records(lines, 'G').size(), 8u);
  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(rig.logger.GetFilename().c_str()));

  /* the buffer is emptied by the stop */
  rig.Start(MakeFix(36200, HOME));
  rig.logger.LogPoint(MakeFix(36201, HOME));
  EXPECT_EQ(Records(rig.Stop(MakeFix(36202, HOME)), 'B').size(), 1u);
}

/* Whatever comes right after the start, the fixes buffered before it are
   older and come first: a file out of time order may be refused. */
TEST(Logger, BufferComesBeforeAnythingWrittenAtTheStart)
{
  struct Case {
    const char *name;
    void (*first)(Logger &, const NMEAInfo &);
    const char *record;  /* what the first call writes, "" for nothing */
  };
  const Case cases[] = {
    {"start", [](Logger &l, const NMEAInfo &b) { l.LogStartEvent(b); }, "E100110STA"},
    {"pilot", [](Logger &l, const NMEAInfo &b) { l.LogPilotEvent(b); }, "E100110PEV"},
    {"finish", [](Logger &l, const NMEAInfo &b) { l.LogFinishEvent(b); }, "E100110FIN"},
    {"note", [](Logger &l, const NMEAInfo &) { l.LoggerNote("Mark"); }, "LPLTMark"},
    {"fix", [](Logger &l, const NMEAInfo &b) { l.LogPoint(b); }, ""},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    LoggerRig rig(std::string("order-") + c.name);
    for (unsigned t = 0; t < 70; ++t)
      rig.logger.LogPoint(MakeFix(36000 + t, HOME));

    /* crossed in the very second the recording starts */
    const NMEAInfo now = MakeFix(36070, HOME);
    rig.Start(now);
    c.first(rig.logger, now);
    rig.logger.LogPoint(MakeFix(36071, HOME));
    const auto lines = rig.Stop(MakeFix(36072, HOME));

    /* every record that carries a time, in file order */
    std::vector<std::string> times;
    std::size_t first_b = lines.size(), record = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string &r = lines[i];
      if (r.empty())
        continue;
      if (r[0] == 'B' || r[0] == 'E' || r[0] == 'F')
        times.push_back(r.substr(1, 6));
      if (r[0] == 'B' && first_b == lines.size())
        first_b = i;
      if (*c.record != 0 && r == c.record)
        record = i;
    }
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()))
      << ::testing::PrintToString(times);

    const auto b = Records(lines, 'B');
    ASSERT_GE(b.size(), 60u);
    EXPECT_EQ(b.front().substr(1, 6), "100011");
    EXPECT_EQ(b.back().substr(1, 6), "100111");
    if (*c.record != 0) {
      ASSERT_LT(record, lines.size());
      EXPECT_GT(record, first_b + 58) << "written before the buffered fixes";
    }
  }
}

TEST(Logger, TimerJumpsAndClock)
{
  LoggerRig rig("timer");
  LoggerTimer timer(rig.logger);
  DerivedInfo calculated{};
  calculated.circling.circling = false;
  LoggerSettings s = rig.settings.logger;
  s.time_step_cruise = 1;

  rig.Start(MakeFix(36000, HOME));
  const GeoPoint far = GeoPoint::FromDegrees(7.25, 46.5 + 250. / 111200);

  timer.Tick(MakeFix(36000, HOME), calculated, s);
  timer.Tick(MakeFix(36001, far), calculated, s);        /* jump: nothing */
  timer.Tick(MakeFix(36002, far), calculated, s);        /* logged */
  timer.Tick(MakeFix(35992, far), calculated, s);        /* back 10 s: nothing */
  timer.Tick(MakeFix(35992.5, far), calculated, s);      /* not an interval yet */
  timer.Tick(MakeFix(35993, far), calculated, s);        /* resumes */

  const auto b = Records(rig.Stop(MakeFix(36010, HOME)), 'B');
  std::vector<std::string> times;
  for (const auto &r : b)
    times.push_back(r.substr(1, 6));
  EXPECT_EQ(times, (std::vector<std::string>{"100000", "100002", "095953"}));
}

TEST(Logger, FRecordsAndSourceChange)
{
  LoggerRig rig("frecords");
  rig.Start(MakeFix(36000, HOME));

  auto fix = [](double t, int sats, int first_id) {
    NMEAInfo b = MakeFix(t, HOME);
    b.gps.satellites_used = sats;
    b.gps.satellite_ids[0] = first_id;
    return b;
  };
  /* two satellites: every 30 s */
  for (unsigned t = 0; t <= 60; t += 10)
    rig.logger.LogPoint(fix(36000 + t, 2, 1));
  /* eight: every 270 s; an id change at once */
  for (unsigned t = 70; t <= 400; t += 10)
    rig.logger.LogPoint(fix(36000 + t, 8, 1));
  rig.logger.LogPoint(fix(36410, 8, 31));

  /* the GPS moves from slot A to slot C */
  rig.gps_device = 2;
  rig.logger.LogPoint(fix(36420, 8, 31));
  rig.logger.LogPoint(fix(36430, 8, 31));

  const auto lines = rig.Stop(MakeFix(36500, HOME));
  std::vector<std::string> f;
  for (const auto &r : Records(lines, 'F'))
    f.push_back(r.substr(1, 6));
  EXPECT_EQ(f, (std::vector<std::string>{"100000", "100030", "100100",
                                         "100530", "100650"}));
  const auto l = Records(lines, 'L');
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0], "LZPL100700GPS:C C-driver");
}

TEST(Logger, SerialsNamesAndRefusals)
{
  EXPECT_EQ(Logger::MakeSerial("x-1"), "xA1");
  EXPECT_EQ(Logger::MakeSerial("ab"), "abA");
  EXPECT_EQ(Logger::MakeSerial(""), "AAA");
  EXPECT_EQ(Logger::MakeSerial("ZPLX"), "ZPL");

  LoggerRig rig("names");

  /* a replay does not start the logger */
  NMEAInfo replayed = MakeFix(36000, HOME);
  replayed.gps.replay = true;
  rig.Start(replayed);
  EXPECT_FALSE(rig.logger.IsLoggerActive());

  for (unsigned n = 1; n <= 2; ++n) {
    rig.Start(MakeFix(36000 + n, HOME));
    EXPECT_EQ(std::filesystem::path(rig.logger.GetFilename().c_str()).filename(),
              FormatIGCFilename(BrokenDate(2024, 7, 3), "ZPL", "ABC", n));
    rig.Stop(MakeFix(36000 + n, HOME));
  }

  /* every name of the day taken: refused, nothing overwritten */
  for (unsigned n = 3; n <= Logger::MAX_FLIGHTS_PER_DAY; ++n)
    std::ofstream(rig.dir / FormatIGCFilename(BrokenDate(2024, 7, 3), "ZPL", "ABC", n))
      << "AZPLABC\n";
  const auto before = IgcChecker::ReadFile((rig.dir / "2024-07-03-ZPL-ABC-01.igc").string());
  rig.Start(MakeFix(36100, HOME));
  EXPECT_FALSE(rig.logger.IsLoggerActive());
  EXPECT_EQ(IgcChecker::ReadFile((rig.dir / "2024-07-03-ZPL-ABC-01.igc").string()), before);
  EXPECT_FALSE(std::filesystem::exists(rig.dir / "2024-07-03-ZPL-ABC-99.igc"));
}

TEST(Logger, UndatedFixGetsTheFileNamesDate)
{
  LoggerRig rig("undated");
  NMEAInfo b = MakeFix(36000, HOME);
  b.date_time_utc.year = 0;  /* no plausible date from the receiver */
  rig.Start(b);
  rig.logger.LogPoint(b);
  const auto lines = rig.Stop(b);

  const BrokenDate today = BrokenDateTime::NowUTC();
  const auto name = std::filesystem::path(rig.logger.GetFilename().c_str()).filename();
  EXPECT_EQ(name, FormatIGCFilename(today, "ZPL", "ABC", 1));
  ASSERT_GE(lines.size(), 2u);
  BrokenDate d;
  ASSERT_TRUE(IGCParseDateRecord(lines[1], d));
  EXPECT_EQ(d, today);
}

TEST(Logger, SimulatedFixesAreNotSigned)
{
  LoggerRig rig("simulated");
  rig.Start(MakeFix(36000, HOME, false));
  rig.logger.LogPoint(MakeFix(36001, HOME, false));
  const auto lines = rig.Stop(MakeFix(36002, HOME));
  EXPECT_TRUE(Records(lines, 'G').empty());
  EXPECT_TRUE(Records(lines, 'F').empty());
  for (const auto &l : lines)
    EXPECT_NE(l, "HFFXA050");
}

TEST(Logger, WrittenFlightReplays)
{
  LoggerRig rig("replay");
  rig.Start(MakeFix(36000, HOME));
  for (unsigned t = 0; t < 20; ++t)
    rig.logger.LogPoint(MakeFix(36000 + t, GeoPoint::FromDegrees(7.25 + t * 0.001, 46.5)));
  rig.Stop(MakeFix(36100, HOME));

  IgcReplay replay(rig.logger.GetFilename());
  NMEAInfo data;
  data.Reset();
  unsigned n = 0;
  while (replay.Update(data))
    ++n;
  EXPECT_GE(n, 19u);
  EXPECT_NEAR(data.location.longitude.Degrees(), 7.25 + 19 * 0.001, 1e-4);
}

namespace {

/* the file size limit of the process stands in for a full disk: a
   write that crosses it is cut short, the next one fails */
class ScopedFileSizeLimit {
  rlimit old;
  void (*old_handler)(int);

public:
  explicit ScopedFileSizeLimit(rlim_t size) {
    getrlimit(RLIMIT_FSIZE, &old);
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = size;
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  ~ScopedFileSizeLimit() noexcept {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
  }
};

} // namespace

TEST(Logger, FullDiskKeepsWholeRecordsAndWarnsOnce)
{
  std::vector<std::string> messages, sounds;
  decltype(add_status_message)::Scoped status{add_status_message,
    [&](const char *text, const char *data) {
      messages.push_back(std::string(text) + "|" + (data != nullptr ? data : ""));
    }};
  decltype(play_resource)::Scoped sound{play_resource,
    [&](const char *name) { sounds.emplace_back(name); }};

  LoggerRig rig("full-disk");
  rig.Start(MakeFix(36000, HOME));
  for (unsigned t = 1; t <= 5; ++t)
    rig.logger.LogPoint(MakeFix(36000 + t, HOME));
  const auto path = std::filesystem::path(rig.logger.GetFilename().c_str());
  const auto before = std::filesystem::file_size(path);

  /* a line the log file cannot take while the disk is full goes to
     standard error; the others to the log */
  const TestUtil::LogWatch watch;
  testing::internal::CaptureStderr();
  {
    /* room for two and a half B records */
    const ScopedFileSizeLimit full{before + 90};
    for (unsigned t = 6; t <= 15; ++t)
      rig.logger.LogPoint(MakeFix(36000 + t, HOME));
  }
  /* whole records only while the disk was full: the two that fit */
  EXPECT_EQ(IgcChecker::CheckFile(path.c_str()), std::vector<std::string>{});
  const std::size_t b_size = Records(ReadLines(path), 'B').front().size() + 1;
  EXPECT_EQ(std::filesystem::file_size(path), before + 2 * b_size);

  /* space returned: the recording goes on and is signed */
  for (unsigned t = 16; t <= 18; ++t)
    rig.logger.LogPoint(MakeFix(36000 + t, HOME));

  /* the first failure, then one line with the count, not one a fix */
  const std::string log = testing::internal::GetCapturedStderr() + watch.Text();
  std::size_t lines_logged = 0;
  for (std::size_t i = log.find("Logger I/O error"); i != log.npos;
       i = log.find("Logger I/O error", i + 1))
    ++lines_logged;
  EXPECT_EQ(lines_logged, 2u) << log;
  EXPECT_NE(log.find("Logger I/O error: Failed to write to " + path.string()),
            std::string::npos) << log;
  EXPECT_NE(log.find("Logger I/O error: 8 writes failed; writing works again"),
            std::string::npos) << log;
  const auto lines = rig.Stop(MakeFix(36019, HOME));
  const auto b = Records(lines, 'B');
  ASSERT_EQ(b.size(), 5u + 2u + 3u);
  EXPECT_EQ(b[5].substr(1, 6), "100006");
  EXPECT_EQ(b[6].substr(1, 6), "100007");
  EXPECT_EQ(b[7].substr(1, 6), "100016");
  std::set<std::string> unique(lines.begin(), lines.end());
  EXPECT_EQ(unique.size(), lines.size());
  GRecord g;
  EXPECT_NO_THROW(g.VerifyGRecordInFile(path.c_str()));

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Logger I/O error|Failed to write to " + path.string(), 0), 0u)
    << messages[0];
  EXPECT_EQ(sounds, (std::vector<std::string>{"IDR_FAIL"}));
}

TEST(Logger, WritesFailingUntilTheStopAreCountedOnce)
{
  decltype(add_status_message)::Scoped status{add_status_message,
    [](const char *, const char *) {}};
  decltype(play_resource)::Scoped sound{play_resource, [](const char *) {}};

  LoggerRig rig("failing-until-stop");
  rig.Start(MakeFix(36000, HOME));
  /* the limit holds for every file of the process: the recording is made
     larger than what the stderr capture and the log get meanwhile */
  for (unsigned t = 1; t <= 40; ++t)
    rig.logger.LogPoint(MakeFix(36000 + t, HOME));
  const auto path = std::filesystem::path(rig.logger.GetFilename().c_str());
  /* the process log, grown by the tests before this one, stays below the
     limit: the recording is padded past it */
  LogString("the logger test's limit follows");
  const Path log_path = GetProcessLog().GetPath();
  std::error_code ec;
  const auto log_size = log_path != nullptr
    ? std::filesystem::file_size(log_path.c_str(), ec) : 0;
  const auto limit_needed = (ec ? 0 : log_size) + 16384;
  unsigned next = 41;
  for (; next < 20000 && std::filesystem::file_size(path) < limit_needed; ++next)
    rig.logger.LogPoint(MakeFix(36000 + next, HOME));
  ASSERT_GE(std::filesystem::file_size(path), limit_needed);
  const auto before = std::filesystem::file_size(path);

  const TestUtil::LogWatch watch;
  testing::internal::CaptureStderr();
  {
    const ScopedFileSizeLimit full{before};
    for (unsigned t = next; t < next + 30; ++t)
      rig.logger.LogPoint(MakeFix(36000 + t, HOME));
    rig.logger.GUIStopLogger(MakeFix(36000 + next + 30, HOME), true);
  }
  const std::string log = testing::internal::GetCapturedStderr() + watch.Text();
  std::size_t lines_logged = 0;
  for (std::size_t i = log.find("Logger I/O error"); i != log.npos;
       i = log.find("Logger I/O error", i + 1))
    ++lines_logged;
  EXPECT_EQ(lines_logged, 2u) << log;
  /* 30 fixes and the signature */
  EXPECT_NE(log.find("Logger I/O error: 31 writes failed; the logger stopped"),
            std::string::npos) << log;
  EXPECT_FALSE(rig.logger.IsLoggerActive());
}
