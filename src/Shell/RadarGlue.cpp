#include "RadarGlue.hpp"
#include "Components.hpp"
#include "GlueWindowAccess.hpp"
#include "OnlineServices.hpp"
#include "Weather/OverlayKind.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "Weather/Radar/RadarDownloadGlue.hpp"
#include "Weather/Satellite/SatelliteDownloadGlue.hpp"
#include "Weather/Satellite/SatelliteOverlay.hpp"
#include "Weather/Selection.hpp"
#include "Weather/WebServices.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

/** The radar slots of the main window's map. */
struct MapWindowSlots final : OPERA::RadarMapSlots {
  MapWindow &map;

  explicit MapWindowSlots(MapWindow &_map) noexcept :map(_map) {}

  const MapOverlay *Get(unsigned slot) const noexcept override {
    return map.GetOverlay(slot);
  }
  void Set(unsigned slot, std::unique_ptr<MapOverlay> overlay) noexcept override {
    map.SetOverlay(slot, std::move(overlay));
  }
  void ClearIf(unsigned slot, const MapOverlay *expected) noexcept override {
    map.ClearOverlayIf(slot, expected);
  }
};

class ProgramRadarContext final : public RadarContext {
  std::unique_ptr<MapWindowSlots> slots;

public:
  OPERA::RadarMapSlots *GetMapSlots() noexcept override {
    MapWindow *map = GlueWindow::GetMap();
    if (map == nullptr) {
      slots.reset();
      return nullptr;
    }
    if (slots == nullptr || &slots->map != map)
      slots = std::make_unique<MapWindowSlots>(*map);
    return slots.get();
  }

  RadarView GetView() noexcept override {
    RadarView view;
    MapWindow *map = GlueWindow::GetMap();
    if (map == nullptr)
      return view;
    const auto &projection = map->VisibleProjection();
    if (!projection.IsValid())
      return view;
    view.visible = projection.GetScreenBounds();
    const double zoom = std::round(projection.GetWebMapZoom());
    view.zoom = zoom > 0 ? unsigned(zoom) : 0;
    const auto &basic = GetUIBlackboard().Basic();
    if (basic.location_available)
      view.location = basic.location;
    return view;
  }

  std::optional<TimePoint> Now() noexcept override {
    return weather_image_clock();
  }

  std::unique_ptr<MapOverlay>
  LoadOverlay(Path path, const GeoBitmap::TileData &tile) override {
    return LoadRadarTileOverlay(path, tile);
  }

  void ShowStaleWarning() noexcept override {
    bool hidden = false;
    if (Profile::GetBool("HideRadarStaleWarning", hidden) && hidden)
      return;
    if (show_message_box(TranslateText("The radar image could not be refreshed "
                                     "and has been removed, so that no "
                                     "outdated echo is shown.\n\n"
                                     "Warn again when this happens?"),
                       TranslateText("Radar"),
                       MB_YESNO | MB_ICONWARNING) == IDNO) {
      Profile::Set("HideRadarStaleWarning", "1");
      Profile::Save();
    }
  }
};

class RadarService final : public OnlineService {
public:
  ProgramRadarContext context;
  RadarDownloadGlue glue;

  RadarService(CurlGlobal &curl, std::string base_url)
    :glue(curl, std::move(base_url), context) {}

protected:
  void OnStop() noexcept override {
    glue.Shutdown();
  }
};

class ProgramSatelliteContext final : public SatelliteContext {
  ProgramRadarContext map;

public:
  OPERA::RadarMapSlots *GetMapSlots() noexcept override {
    return map.GetMapSlots();
  }

  SatelliteView GetView() noexcept override {
    const RadarView radar = map.GetView();
    return {radar.visible, radar.location};
  }

  std::optional<TimePoint> Now() noexcept override {
    return weather_image_clock();
  }

  std::unique_ptr<MapOverlay>
  MakeOverlay(const UncompressedImage &image, const GeoBitmap::TileData &tile,
              std::string label) override {
    return MakeSatelliteTileOverlay(image, tile, std::move(label));
  }

  void ShowStatusMessage(const char *text, const char *data) noexcept override {
    AddStatusMessage(text, data);
  }
};

class SatelliteService final : public OnlineService {
public:
  ProgramSatelliteContext context;
  SatelliteDownloadGlue glue;

  SatelliteService(CurlGlobal &curl, std::string base_url)
    :glue(curl, std::move(base_url), context) {
    SatelliteDownloadGlue::Set(&glue);
  }

  ~SatelliteService() noexcept override {
    if (SatelliteDownloadGlue::Get() == &glue)
      SatelliteDownloadGlue::Set(nullptr);
  }

protected:
  void OnStop() noexcept override {
    if (SatelliteDownloadGlue::Get() == &glue)
      SatelliteDownloadGlue::Set(nullptr);
    glue.Shutdown();
  }
};

/** The page in effect shows the radar. */
bool radar_page_active = false;

/** The satellite layer of the page in effect, -1 when it shows none. */
int satellite_page_layer = -1;

} // namespace

std::unique_ptr<OnlineService>
CreateRadarService(CurlGlobal &curl)
{
  return std::make_unique<RadarService>(curl, GetRadarBaseURL());
}

RadarDownloadGlue *
GetRadarDownloadGlue() noexcept
{
  if (backend_components == nullptr || !backend_components->online_services)
    return nullptr;

  auto *service = dynamic_cast<RadarService *>(backend_components->online_services->radar.get());
  return service != nullptr && !service->IsStopped() ? &service->glue : nullptr;
}

void
ApplyRadarPageLayout(const PageLayout &layout) noexcept
{
  radar_page_active = layout.valid && IsMapLikeMain(layout.main) &&
    layout.overlay == std::uint8_t(WeatherOverlayKind::RAIN_RADAR);

  RadarDownloadGlue *glue = GetRadarDownloadGlue();
  if (glue == nullptr)
    return;

  if (radar_page_active)
    glue->Refresh();
  else if (glue->IsEnabled())
    glue->Disable();
}

std::unique_ptr<OnlineService>
CreateSatelliteService(CurlGlobal &curl)
{
  return std::make_unique<SatelliteService>(curl, GetSatelliteWmsURL());
}

void
ApplySatellitePageLayout(const PageLayout &layout) noexcept
{
  const bool shown = layout.valid && IsMapLikeMain(layout.main) &&
    layout.overlay == std::uint8_t(WeatherOverlayKind::SATELLITE);
  satellite_page_layer = shown ? std::max(layout.satellite_layer, 0) : -1;

  SatelliteDownloadGlue *glue = SatelliteDownloadGlue::Get();
  if (glue == nullptr)
    return;

  glue->SetPageHolds(shown);
  if (shown)
    glue->Show(satellite_page_layer);
  else if (glue->GetSelectedLayer() >= 0)
    glue->Hide();
}

void
RegisterRadarOverlay()
{
  WeatherMapOverlay::RegisterPageApply(WeatherOverlayKind::RAIN_RADAR,
                                       ApplyRadarPageLayout);
  WeatherMapOverlay::RegisterPageApply(WeatherOverlayKind::SATELLITE,
                                       ApplySatellitePageLayout);

  map_update_weather_views.Install([](const MapWindowProjection &) {
    if (RadarDownloadGlue *glue = GetRadarDownloadGlue();
        glue != nullptr && glue->IsEnabled())
      glue->Refresh();
    if (SatelliteDownloadGlue *glue = SatelliteDownloadGlue::Get();
        glue != nullptr && glue->GetSelectedLayer() >= 0)
      glue->Show(glue->GetSelectedLayer());
  });
}

void
DeinstallRadarOverlay() noexcept
{
  map_update_weather_views.Reset();
  radar_page_active = false;
  satellite_page_layer = -1;
}

void
AttachRadarOverlay() noexcept
{
  if (RadarDownloadGlue *glue = GetRadarDownloadGlue();
      glue != nullptr && radar_page_active)
    glue->Refresh();

  if (SatelliteDownloadGlue *glue = SatelliteDownloadGlue::Get();
      glue != nullptr && satellite_page_layer >= 0) {
    glue->SetPageHolds(true);
    glue->Show(satellite_page_layer);
  }
}
