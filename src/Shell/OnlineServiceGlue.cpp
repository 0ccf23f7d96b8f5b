#include "OnlineServiceGlue.hpp"
#include "Components.hpp"
#include "EdlGlue.hpp"
#include "net/client/tim/Glue.hpp"
#include "net/client/tracking/TrackingGlue.hpp"
#include "Weather/Rasp/RaspDownloadGlue.hpp"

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

} // namespace

std::unique_ptr<OnlineServiceGlue>
CreateOnlineServiceGlue(EventLoop &event_loop, CurlGlobal *curl,
                        Cares::Channel &channel,
                        const TrackingSettings &settings,
                        const TrackingServers &servers)
{
  auto glue = std::make_unique<OnlineServiceGlue>();
  auto tracking = std::make_unique<TrackingService>(event_loop, channel, curl,
                                                    servers);
  TrackingGlue &tracking_glue = tracking->glue;
  glue->tracking = std::move(tracking);

  if (curl != nullptr)
    glue->tim = std::make_unique<TIMService>(*curl);

  if (curl != nullptr)
    glue->edl = CreateEdlService(*curl);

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

TrackingServers &
GetTrackingServers() noexcept
{
  static TrackingServers servers;
  return servers;
}
