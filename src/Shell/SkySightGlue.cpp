#include "SkySightGlue.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "OnlineServices.hpp"
#include "Version.hpp"
#include "Weather/Selection.hpp"
#include "WeatherForecasts/SkySight/ApiSettingsLoader.hpp"
#include "WeatherForecasts/SkySight/SkySightClient.hpp"
#include "WeatherForecasts/SkySight/SkySightWidgets.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Toolkit/Window/Notify.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <memory>
#include <optional>
#include <string_view>

namespace {

/** The map window's slots, looked up on every call: the main window
    may drop its map. */
class MainMapSlots final : public SkySightMapSlots {
public:
  static GlueMapWindow *Map() noexcept {
    auto *main = GetMainWindow();
    return main != nullptr ? main->GetMap() : nullptr;
  }

  const WindowProjection *GetProjection() const noexcept override {
    auto *map = Map();
    return map != nullptr ? &map->VisibleProjection() : nullptr;
  }

  void Set(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept override {
    if (auto *map = Map())
      map->SetOverlay(slot, std::move(overlay));
  }

  void ClearIf(unsigned slot, const MapOverlay *expected) noexcept override {
    if (auto *map = Map())
      map->ClearOverlayIf(slot, expected);
  }

  void Invalidate() noexcept override {
    if (auto *map = Map())
      map->Invalidate();
  }
};

MainMapSlots map_slots;

/* the views refresh outside the caller's stack (a paint, a callback of
   the catalog) */
std::optional<UI::Notify> views_notify;

class SkySightService final : public OnlineService {
protected:
  void OnStop() noexcept override {
    if (auto client = GetSkySightClient())
      client->Stop();
  }
};

std::optional<SkySightService> service;

std::string_view
GitRevision() noexcept
{
  const std::string_view full{zeplor_full_version};
  const auto hash = full.rfind('#');
  return hash == std::string_view::npos ? std::string_view{"unknown"}
                                        : full.substr(hash + 1);
}

} // namespace

void
StartSkySight(CurlGlobal *curl) noexcept
{
  RegisterSkySightOverlay();
  if (curl == nullptr)
    return;

  try {
    SkySight::ApiSettings settings;
    SkySight::LoadApiSettings(Profile::GetMap(), settings);
    settings.user_agent = SkySight::MakeUserAgent("Zeplor", zeplor_version,
                                                  GitRevision());

    MakeCacheSubdirectory("weather");
    const auto cache = MakeCacheSubdirectory("weather/skysight");
    if (cache.IsNull())
      return;
    std::vector<AllocatedPath> old;
    old.emplace_back(AllocatedPath::Build(GetCachePath(), "skysight"));
    old.emplace_back(LocalPath("weather/skysight"));

    views_notify.emplace([]{ RefreshWeatherControls(); });

    SkySightClient::Hooks hooks;
    hooks.get_map = []() -> SkySightMapSlots * {
      return MainMapSlots::Map() != nullptr ? &map_slots : nullptr;
    };
    hooks.notify_views = []{
      if (views_notify)
        views_notify->SendNotification();
    };
    hooks.date_known = []{
      const auto &basic = GetUIBlackboard().Basic();
      return basic.time_available &&
        static_cast<const BrokenDate &>(basic.date_time_utc).IsPlausible();
    };
    hooks.status_message = [](const char *text) {
      AddStatusMessage(text);
    };

    SetSkySightClient(std::make_shared<SkySightClient>(*curl, cache,
                                                       std::move(settings),
                                                       std::move(hooks),
                                                       std::move(old)));
    service.emplace();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "SkySight client creation failed");
  }
}

OnlineService *
GetSkySightService() noexcept
{
  return service ? &*service : nullptr;
}

void
StopSkySight() noexcept
{
  if (auto client = GetSkySightClient())
    client->Stop();
  SetSkySightClient(nullptr);
  service.reset();
  views_notify.reset();
}
