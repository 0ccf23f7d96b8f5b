#pragma once

#include "support/TempDir.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/IO/StringOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace FlarmTest {

namespace fs = std::filesystem;

using TestUtil::MakeTempDirectory;
using TestUtil::ReadFile;
using TestUtil::WriteFile;

/** Runs @p f on a BufferedReader over @p text. */
template<typename F>
auto
WithReader(std::string_view text, F &&f)
{
  MemoryReader memory(text.data(), text.size());
  BufferedReader reader(memory);
  return f(reader);
}

/** What @p f writes into a BufferedOutputStream. */
template<typename F>
std::string
Written(F &&f)
{
  StringOutputStream sos;
  BufferedOutputStream out(sos);
  f(out);
  out.Flush();
  return std::move(sos).GetValue();
}

/**
 * A data directory of its own with an empty profile and no FLARM
 * databases; the process log stays in a directory that outlives the test,
 * and NewLog() gives what the test logged.
 */
class DataDirTest : public testing::Test {
  std::size_t log_offset = 0;

  struct LogDir {
    fs::path path = MakeTempDirectory("flarm-log");

    ~LogDir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };

protected:
  fs::path data;

  static Path OpenLog() {
    if (GetProcessLog().GetPath().IsNull()) {
      static const LogDir dir;
      SetSingleDataPath(dir.path.c_str());
      LogString("test log opened");
      DeinitialiseDataPath();
    }
    return GetProcessLog().GetPath();
  }

  void SetUp() override {
    log_offset = ReadFile(OpenLog().c_str()).size();
    data = MakeTempDirectory("flarm-data");
    SetSingleDataPath(data.c_str());
    Profile::Clear();
    UnloadFlarmDatabases();
  }

  void TearDown() override {
    UnloadFlarmDatabases();
    Profile::Clear();
    DeinitialiseDataPath();
    std::error_code ec;
    fs::remove_all(data, ec);
  }

  std::string NewLog() const {
    const std::string all = ReadFile(GetProcessLog().GetPath().c_str());
    return log_offset <= all.size() ? all.substr(log_offset) : all;
  }

  fs::path FlarmDir() const {
    return data / "flarm";
  }
};

} // namespace FlarmTest
