#pragma once

#include "WeatherForecasts/XCTherm/XCThermAPI.hpp"
#include "WeatherForecasts/XCTherm/XCThermDownloadGlue.hpp"
#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"
#include "Weather/Selection.hpp"
#include "NetClient/NetTestUtil.hpp"
#include "support/TempDir.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "MovingMap/MapOverlay.hpp"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>

namespace XCThermTest {

/** One run at 06 UTC, steps 0..48, for every altitude layer of
    "icon-ch". */
inline std::string
MakeIndex()
{
  std::string parameters;
  for (const auto &layer : XCTherm::GetModel(0).layers) {
    if (!parameters.empty())
      parameters += ",";
    parameters += fmt::format("\"{}\":{{\"slots\":[{{\"run\":\"2026-06-01T06:00:00Z\","
                              "\"steps\":{{\"min\":0,\"max\":48}}}}]}}",
                              layer.parameter);
  }
  return "{\"parameters\":{" + parameters + "}}";
}

/** One band over 7..8 E, 46..47 N whose lower value is @p hour. */
inline std::string
SliceForHour(unsigned hour)
{
  return fmt::format("{{\"type\":\"Feature\",\"properties\":{{\"min\":{},\"max\":{}}},"
                     "\"geometry\":{{\"type\":\"MultiPolygon\",\"coordinates\":"
                     "[[[[7,46],[8,46],[8,47],[7,47],[7,46]]]]}}}}\n",
                     hour, hour + 1);
}

/**
 * The client and the download glue with the service at two loop-back
 * servers (the account answers @p token, hour h of the 06 run is step
 * h - 6 up to 23 UTC), and the weather frame's hooks on settings, a
 * blackboard, an XC Therm page and a map overlay of its own.
 */
struct ServiceFixture : NetTest::LoopFixture {
  TestUtil::TempDir dir;
  FakeHttpServer account, tiles;
  std::optional<XCThermAPI> api;
  std::optional<XCThermDownloadGlue> glue;

  ComputerSettings computer{};
  UIBlackboard blackboard;
  PageLayout page{};
  std::unique_ptr<MapOverlay> map_overlay;

  Hook<ComputerSettings *()>::Scoped settings_hook{
    WeatherMapOverlay::get_computer_settings, [this]{ return &computer; }};
  Hook<UIBlackboard *()>::Scoped blackboard_hook{
    WeatherMapOverlay::get_ui_blackboard, [this]{ return &blackboard; }};
  Hook<PageLayout *()>::Scoped page_hook{
    WeatherMapOverlay::get_current_page, [this]{ return &page; }};
  Hook<MapOverlay *()>::Scoped get_overlay_hook{
    XCTherm::get_map_overlay, [this]{ return map_overlay.get(); }};
  Hook<bool(std::unique_ptr<MapOverlay>)>::Scoped set_overlay_hook{
    XCTherm::set_map_overlay, [this](std::unique_ptr<MapOverlay> o) {
      map_overlay = std::move(o);
      return true;
    }};

  ServiceFixture(const char *name, const char *password, const char *token)
    :dir(name) {
    XCThermAPI::Config c;
    c.account_server = account.Url("");
    c.tile_server = tiles.Url("");
    c.data_dir = dir.c_str();
    api.emplace(std::move(c));

    account.Route("/api/accounts/authenticate",
                  FakeHttpServer::Response{
                    .body = std::string{"{\"jwtToken\":\""} + token + "\"}"});
    tiles.Route("/forecast/icon-ch/index.json",
                FakeHttpServer::Response{.body = MakeIndex()});
    for (const auto &layer : XCTherm::GetModel(0).layers)
      for (int step = 0; step <= 17; ++step)
        tiles.Route(fmt::format("/forecast/icon-ch/20260601/06/{:03}/{}.geojson",
                                step, layer.parameter),
                    FakeHttpServer::Response{.body = SliceForHour(unsigned(step + 6))});

    computer.SetDefaults();
    auto &xc = computer.weather.xctherm;
    xc.email = "pilot@example.org";
    xc.password = password;
    xc.span = 1;
    xc.wave_height = 3000;  // the settings layer: 3000 m AMSL
    api->Prepare(xc);

    XCTherm::RunOptions options;
    options.second = std::chrono::milliseconds{20};
    options.update_text = false;
    static QuietProgress quiet;
    options.progress = &quiet;
    glue.emplace(curl, *api, options);
    XCThermDownloadGlue::Set(&*glue);

    XCTherm::GetViewState() = {};
    XCTherm::ClearStash();
    XCTherm::ForgetAutoFetch();

    page.SetDefaults();
    page.overlay = PageLayout::OVERLAY_XCTHERM;
  }

  ~ServiceFixture() override {
    XCThermDownloadGlue::Set(nullptr);
    glue.reset();
    XCTherm::GetViewState() = {};
    XCTherm::ClearStash();
    XCTherm::ForgetAutoFetch();
  }
};

} // namespace XCThermTest
