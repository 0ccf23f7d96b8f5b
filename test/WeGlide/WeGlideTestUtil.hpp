#pragma once

#include "support/ScopedCache.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "support/TempDir.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace WeGlideTest {

namespace fs = std::filesystem;

/** A loop with curl, a stand-in server and settings that name it. */
struct ServiceFixture : NetTest::LoopFixture {
  FakeHttpServer server;
  WeGlideSettings settings;
  std::string base_url;

  ServiceFixture() {
    settings.SetDefaults();
    settings.enabled = true;
    settings.pilot_id = 4711;
    settings.pilot_birthdate = BrokenDate{1980, 2, 29};
    base_url = server.Url("/v1");
    settings.api_base_url = base_url.c_str();
  }

  static FakeHttpServer::Response Json(unsigned status, std::string body) {
    return {.status = status,
            .headers = {{"Content-Type", "application/json"}},
            .body = std::move(body)};
  }

  /** Runs @p task; its error text, "time-out", or empty on success. */
  std::string Run(Co::Task<void> task) {
    try {
      if (!RunTask(std::move(task)))
        return "time-out";
      return {};
    } catch (const std::exception &e) {
      return e.what();
    }
  }
};

/** A data folder and $XDG_CACHE_HOME in a temporary folder while it
    lives. */
class TempCache : public TestUtil::ScopedCache {
public:
  TempCache() : TestUtil::ScopedCache("weglide") {}

  fs::path File() const {
    return root / "Zeplor" / "weglide-aircraft-v1.json";
  }
};

} // namespace WeGlideTest
