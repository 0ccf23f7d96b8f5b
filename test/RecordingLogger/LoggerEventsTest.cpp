#include "LoggerTestUtil.hpp"
#include "RecordingLogger/LoggerConfigPanel.hpp"
#include "RecordingLogger/LoggerEvents.hpp"
#include "RecordingLogger/Logger.hpp"
#include "RecordingLogger/NMEALogger.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

using namespace LoggerTest;

TEST(LoggerConfigPanel, RecorderIdsAreNormalised)
{
  EXPECT_STREQ(NormaliseRecorderId("lx vj-ni").c_str(), "LXVJNI");
  EXPECT_STREQ(NormaliseRecorderId("  flA 12\xc3\xa9!").c_str(), "FLA12");
  EXPECT_STREQ(NormaliseRecorderId("abcdefghijklmnopqrstuvwxyz").c_str(),
               "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(NormaliseRecorderId("").c_str(), "");
}

TEST(LoggerEvents, AutoLoggerAndLoggerArguments)
{
  const auto dir = FreshDirectory("events");
  Logger logger;
  logger.SetDirectory(dir.c_str());
  NMEALogger nmea;
  nmea.SetDirectory(dir.c_str());
  ComputerSettings settings;
  settings.logger.logger_id = "evt";
  const NMEAInfo basic = MakeFix(36000, HOME);
  std::vector<std::string> status;
  LoggerEventContext c{logger, nmea, basic, settings, nullptr, false,
                       [&](const char *text) { status.emplace_back(text); }};

  struct Step {
    AutoLogger mode;
    bool simulator;
    const char *misc;
    bool active_after;
  } steps[] = {
    {AutoLogger::OFF, false, "start", false},
    {AutoLogger::ON, true, "start", false},
    {AutoLogger::START_ONLY, false, "start", true},
    {AutoLogger::START_ONLY, false, "stop", true},
    {AutoLogger::ON, false, "stop", false},
    {AutoLogger::ON, false, "toggle", true},
    {AutoLogger::ON, false, "toggle", false},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.misc);
    settings.logger.auto_logger = s.mode;
    c.simulator_mode = s.simulator;
    AutoLoggerInputEvent(c, s.misc);
    EXPECT_EQ(logger.IsLoggerActive(), s.active_after);
  }

  LoggerInputEvent(c, "start");
  LoggerInputEvent(c, "notePEV mark");
  PilotEventRecord(c);
  LoggerInputEvent(c, "show");
  LoggerInputEvent(c, "nmea");
  LoggerInputEvent(c, "nmea");
  LoggerInputEvent(c, "stop");
  LoggerInputEvent(c, "show");
  EXPECT_EQ(status, (std::vector<std::string>{"Logger on", "NMEA log on",
                                               "NMEA log off", "Logger off"}));

  const auto lines = ReadLines(logger.GetFilename().c_str());
  EXPECT_EQ(Records(lines, 'L'), std::vector<std::string>{"LPLTPEV mark"});
  EXPECT_EQ(Records(lines, 'E'), std::vector<std::string>{"E100000PEV"});
  EXPECT_EQ(std::filesystem::path(logger.GetFilename().c_str()).filename(),
            "2024-07-03-ZPL-evt-03.igc");
}
