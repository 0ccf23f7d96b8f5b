#pragma once

#include "support/LogWatch.hpp"
#include "support/TempDir.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace NOTAMTest {

namespace fs = std::filesystem;

/** The NOTAM object of a feature: id, lastUpdated and @p more members. */
inline std::string
Feature(std::string_view id, std::string_view more = {},
        std::string_view geometry = R"({"type":"Point","coordinates":[8.5,47.25]})",
        std::string_view last_updated = "2026-12-01T10:00:00Z")
{
  std::string notam = "\"id\":\"" + std::string(id) + "\",\"lastUpdated\":\"" +
    std::string(last_updated) + "\"";
  if (!more.empty())
    notam += "," + std::string(more);
  return R"({"type":"Feature","properties":{"coreNOTAMData":{"notam":{)" +
    notam + "}}},\"geometry\":" + std::string(geometry) + "}";
}

/** {"items":[...]} of the features. */
inline std::string
Payload(std::initializer_list<std::string> features, bool total = true)
{
  std::string s = "{";
  if (total)
    s += "\"totalCount\":" + std::to_string(features.size()) + ",";
  s += "\"items\":[";
  bool first = true;
  for (const auto &f : features) {
    if (!first)
      s += ",";
    s += f;
    first = false;
  }
  return s + "]}";
}

/**
 * A data folder and a cache folder ($XDG_CACHE_HOME) of their own while
 * it lives; the log is watched from the start.
 */
class TempData {
  std::optional<std::string> old_cache_home;
  TestUtil::LogWatch log;

public:
  fs::path root, data, cache;

  TempData() {
    root = TestUtil::MakeTempDirectory("notam");
    data = root / "data";
    cache = root / "xdg-cache" / "Zeplor";
    fs::create_directories(data);

    if (const char *old = std::getenv("XDG_CACHE_HOME"))
      old_cache_home = old;
    setenv("XDG_CACHE_HOME", (root / "xdg-cache").c_str(), 1);

    SetSingleDataPath(data.c_str());
    InitialiseDataPath();
  }

  ~TempData() noexcept {
    DeinitialiseDataPath();
    if (old_cache_home)
      setenv("XDG_CACHE_HOME", old_cache_home->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");

    std::error_code ec;
    fs::remove_all(root, ec);
  }

  TempData(const TempData &) = delete;
  TempData &operator=(const TempData &) = delete;

  /** How often @p what was logged since the start. */
  std::size_t Logged(const std::string &what) const {
    return log.Count(what);
  }
};

struct DataFixture : ::testing::Test {
  TempData temp;

  std::size_t Logged(const std::string &what) const {
    return temp.Logged(what);
  }
};

} // namespace NOTAMTest
