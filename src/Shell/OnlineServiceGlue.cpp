#include "OnlineServiceGlue.hpp"
#include "Components.hpp"
#include "EdlGlue.hpp"
#include "RadarGlue.hpp"
#include "NetTracking/TIM/TIMGlue.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "BackendAccess.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Weather/Rasp/RaspDownloadGlue.hpp"
#include "WeatherForecasts/XCTherm/XCThermDownloadGlue.hpp"
#include "WeatherForecasts/XCTherm/XCThermPageOverlay.hpp"

namespace {

class TrackingService final : public OnlineService {
public:
  TrackingGlue glue;

  TrackingService(EventLoop &event_loop, Cares::Channel &channel,
                  CurlGlobal *curl, const TrackingServers &servers)
    :glue(event_loop, channel, curl, servers) {}

protected:
  void OnStop() noexcept override {
    glue.StopAsync();
  }
};

class TIMService final : public OnlineService {
public:
  TIMGlue glue;

  explicit TIMService(CurlGlobal &curl)
    :glue(curl) {}

protected:
  void OnStop() noexcept override {
    glue.Stop();
  }
};

class NOTAMService final : public OnlineService {
public:
  NOTAMGlue glue;

  NOTAMService(const NOTAMSettings &settings, CurlGlobal &curl)
    :glue(settings, curl) {}

protected:
  void OnStop() noexcept override {
    glue.Shutdown();
  }
};

/** Keeps the RASP data file current through the download manager. */
class RaspService final : public OnlineService {
public:
  RaspDownloadGlue glue;

  RaspService() noexcept {
    glue.Register();
    SetRaspDownloadGlue(&glue);
  }

  ~RaspService() noexcept override {
    if (GetRaspDownloadGlue() == &glue)
      SetRaspDownloadGlue(nullptr);
  }

protected:
  void OnStop() noexcept override {
    if (GetRaspDownloadGlue() == &glue)
      SetRaspDownloadGlue(nullptr);
    glue.Stop();
  }
};

/** Runs the XC Therm layer downloads on the I/O thread. */
class XCThermService final : public OnlineService {
public:
  XCThermDownloadGlue glue;

  explicit XCThermService(CurlGlobal &curl)
    :glue(curl) {
    try {
      XCThermAPI::Config servers;
      XCThermAPI::LoadServers(Profile::GetMap(), servers);
      XCThermAPI &api = glue.GetAPI();
      /* the process-wide API and page state may hold an earlier pass's
         index, caches, hour and layer */
      api.ForgetPass();
      XCTherm::GetViewState() = {};
      XCTherm::ClearStash();
      XCTherm::ForgetAutoFetch();
      api.SetServers(servers.account_server, servers.tile_server);
      api.Prepare(GetComputerSettings().weather.xctherm);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(),
                          "XC Therm set-up failed");
    }
    XCThermDownloadGlue::Set(&glue);
  }

  ~XCThermService() noexcept override {
    if (XCThermDownloadGlue::Get() == &glue)
      XCThermDownloadGlue::Set(nullptr);
  }

protected:
  void OnStop() noexcept override {
    if (XCThermDownloadGlue::Get() == &glue)
      XCThermDownloadGlue::Set(nullptr);
    glue.Close();
  }
};

} // namespace

std::unique_ptr<OnlineServiceGlue>
CreateOnlineServiceGlue(EventLoop &event_loop, CurlGlobal *curl,
                        Cares::Channel &channel,
                        const TrackingSettings &settings,
                        const TrackingServers &servers,
                        const NOTAMSettings &notam_settings)
{
  auto glue = std::make_unique<OnlineServiceGlue>();
  auto tracking = std::make_unique<TrackingService>(event_loop, channel, curl,
                                                    servers);
  TrackingGlue &tracking_glue = tracking->glue;
  glue->tracking = std::move(tracking);

  if (curl != nullptr)
    glue->tim = std::make_unique<TIMService>(*curl);

  if (curl != nullptr)
    glue->notam = std::make_unique<NOTAMService>(notam_settings, *curl);
  if (curl != nullptr)
    glue->edl = CreateEdlService(*curl);
  if (curl != nullptr)
    glue->radar = CreateRadarService(*curl);
  if (curl != nullptr)
    glue->satellite = CreateSatelliteService(*curl);
  if (curl != nullptr)
    glue->xctherm = std::make_unique<XCThermService>(*curl);

  glue->rasp = std::make_unique<RaspService>();

  tracking_glue.SetSettings(settings);
  return glue;
}

TrackingGlue *
GetTrackingGlue() noexcept
{
  if (backend_components == nullptr || !backend_components->online_services)
    return nullptr;

  auto *service = dynamic_cast<TrackingService *>(backend_components->online_services->tracking.get());
  return service != nullptr ? &service->glue : nullptr;
}

TIMGlue *
GetTIMGlue() noexcept
{
  if (backend_components == nullptr || !backend_components->online_services)
    return nullptr;

  auto *service = dynamic_cast<TIMService *>(backend_components->online_services->tim.get());
  return service != nullptr ? &service->glue : nullptr;
}

NOTAMGlue *
GetNOTAMGlue() noexcept
{
  if (backend_components == nullptr || !backend_components->online_services)
    return nullptr;

  auto *service = dynamic_cast<NOTAMService *>(backend_components->online_services->notam.get());
  return service != nullptr ? &service->glue : nullptr;
}

void
ApplyNOTAMQCodeFilter() noexcept
{
  const NOTAMSettings &settings = GetComputerSettings().airspace.notam;
  Profile::Set("NOTAMHiddenQCodes", settings.hidden_qcodes.c_str());

  NOTAMGlue *glue = GetNOTAMGlue();
  if (glue == nullptr)
    return;

  glue->SetSettings(settings);

  if (data_components == nullptr || !data_components->airspaces)
    return;

  SuspendAllThreads();
  try {
    glue->UpdateAirspaces(*data_components->airspaces);
    if (data_components->terrain)
      data_components->airspaces->SetGroundLevels(*data_components->terrain);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to apply NOTAM Q-code filter");
  }
  ResumeAllThreads();
}

TrackingServers &
GetTrackingServers() noexcept
{
  static TrackingServers servers;
  return servers;
}
