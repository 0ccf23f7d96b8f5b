#include "OverlayList.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/ButtonPanelWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/TwoWidgets.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "MovingMap/MapWindow.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "Weather/Dialog/DownloadDialog.hpp"
#include "Weather/Radar/Composite.hpp"
#include "Weather/PCMet/PCMetWidgets.hpp"
#include "Weather/Satellite/EUMETView.hpp"
#include "Weather/Satellite/SatelliteOverlay.hpp"
#include "Weather/Selection.hpp"
#include "Weather/WebServices.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "NetClient/Curl/Global.hpp"
#include "Toolkit/Controls/ListControl.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

bool
StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept
{
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z')
      a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z')
      b = char(b - 'A' + 'a');
    if (a != b)
      return false;
  }
  return true;
}

/** Logs the error after @p caption and tells the pilot. */
void
ReportError(std::exception_ptr error, const char *caption,
            const char *shown_caption) noexcept
{
  LogErrorWithMessage(error, caption);
  ShowError(error, shown_caption);
}

void
ReportWeatherError(std::exception_ptr error) noexcept
{
  ReportError(error, "Weather", TranslateText("Weather"));
}

/* pc_met's own name, not translated */
void
ReportPCMetError(std::exception_ptr error) noexcept
{
  ReportError(error, "Flugwetter", "Flugwetter");
}

const WeatherSettings::PCMet *
GetPCMetSettings() noexcept
{
  const ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  return settings != nullptr ? &settings->weather.pcmet : nullptr;
}

bool
HasPCMetFtpCredentials() noexcept
{
  const auto *pcmet = GetPCMetSettings();
  return pcmet != nullptr && PCMet::HasFtpCredentials(*pcmet);
}

class OverlayFileVisitor final : public File::Visitor {
  std::vector<WeatherMapOverlayListWidget::Item> &items;

public:
  explicit OverlayFileVisitor(std::vector<WeatherMapOverlayListWidget::Item> &_items) noexcept
    :items(_items) {}

  void Visit(Path path, Path filename) override {
    WeatherMapOverlayListWidget::Item item;
    CopyTruncateString(item.name, sizeof(item.name), filename.c_str());
    item.path = AllocatedPath{path};
    items.push_back(std::move(item));
  }
};

} // namespace

WeatherOverlayBlend
GetWeatherOverlayBlend(std::string_view name) noexcept
{
  if (StartsWithIgnoreCase(name, "nb_")) {
    /* "nb_<area>_w_...": the first "_" from the fourth character on */
    const auto underscore = name.size() > 3 ? name.find('_', 3)
      : std::string_view::npos;
    if (underscore != std::string_view::npos &&
        StartsWithIgnoreCase(name.substr(underscore + 1), "w_"))
      return {0.7f, true};
    return {0.5f, true};
  }

  if (StartsWithIgnoreCase(name, "sat_"))
    return {0.9f, false};
  if (StartsWithIgnoreCase(name, "pg_"))
    return {0.4f, true};
  if (StartsWithIgnoreCase(name, "Vertikalwind"))
    return {0.4f, false};
  return {0.5f, true};
}

std::unique_ptr<MapOverlayBitmap>
LoadWeatherOverlayFile(Path path, const GeoBounds *bounds)
{
  if (bounds == nullptr)
    return std::make_unique<MapOverlayBitmap>(path);

  Bitmap bitmap;
  if (!bitmap.LoadFile(path))
    return nullptr;

  const GeoQuadrilateral corners{
    bounds->GetNorthWest(), bounds->GetNorthEast(),
    bounds->GetSouthWest(), bounds->GetSouthEast(),
  };
  return std::make_unique<MapOverlayBitmap>(std::move(bitmap), corners,
                                            std::string{});
}

WeatherMapOverlayListWidget::WeatherMapOverlayListWidget() noexcept = default;
WeatherMapOverlayListWidget::~WeatherMapOverlayListWidget() noexcept = default;

void
WeatherMapOverlayListWidget::CreateButtons(ButtonPanel &panel)
{
  use_button = &panel.Add(TranslateText("Use"), [this]{
    if (IsDefined() && GetList().GetCursorIndex() < items.size())
      UseItem(GetList().GetCursorIndex());
  });
  disable_button = &panel.Add(TranslateText("Disable"), [this]{
    DisableOverlay();
  });
  update_button = &panel.Add(TranslateText("Update"), [this]{
    UpdateAll();
  });
}

void
WeatherMapOverlayListWidget::Prepare(ContainerWindow &parent,
                                     const PixelRect &rc)
{
  if (owner != nullptr && use_button == nullptr)
    CreateButtons(owner->GetButtonPanel());

  TextListWidget::Prepare(parent, rc);
  UpdateList();
  if (active >= 0)
    GetList().SetCursorIndex(active);
}

void
WeatherMapOverlayListWidget::Show(const PixelRect &rc)
{
  TextListWidget::Show(rc);
  PreviewCursor();
}

void
WeatherMapOverlayListWidget::UpdateList()
{
  items.clear();

  const bool pcmet = HasPCMetFtpCredentials();
  if (pcmet)
    for (auto &info : PCMet::ListOverlays()) {
      Item item;
      CopyTruncateString(item.name, sizeof(item.name), info.label);
      item.path = info.path.Clone();
      item.pcmet_page = std::make_unique<PCMet::OverlayInfo>(std::move(info));
      items.push_back(std::move(item));
    }

  {
    Item radar;
    CopyTruncateString(radar.name, sizeof(radar.name),
                       TranslateText("Radar (EUMETNET OPERA)"));
    radar.is_radar = true;
    items.push_back(std::move(radar));
  }

  for (const auto &layer : EUMETView::GetSatelliteLayers()) {
    Item item;
    std::snprintf(item.name, sizeof(item.name), "%s (%s)",
                  TranslateText(layer.label), TranslateText("Satellite"));
    CropIncompleteUTF8(item.name);
    item.satellite_layer = int(layer.index);
    items.push_back(std::move(item));
  }

  const AllocatedPath folder = LocalPath("weather/overlay");
  if (Directory::Exists(folder)) {
    OverlayFileVisitor visitor{items};
    Directory::VisitFiles(folder, "*.tif", visitor);
    Directory::VisitFiles(folder, "*.tiff", visitor);
  }

  std::stable_sort(items.begin(), items.end(),
                   [](const Item &a, const Item &b) {
                     return std::strcoll(a.name, b.name) < 0;
                   });

  if (IsDefined()) {
    GetList().SetLength(items.size());
    GetList().Invalidate();
  }

  if (use_button != nullptr)
    use_button->SetEnabled(!items.empty());
  if (update_button != nullptr)
    update_button->SetEnabled(pcmet ||
                              std::any_of(items.begin(), items.end(),
                                          [](const Item &i) {
                                            return i.is_radar;
                                          }));
  UpdateActive();
}

void
WeatherMapOverlayListWidget::UpdateActive() noexcept
{
  active = -1;

  if (const int layer = GetActiveSatelliteLayer(); layer >= 0) {
    for (unsigned i = 0; i < items.size(); ++i)
      if (items[i].satellite_layer == layer) {
        active = int(i);
        break;
      }
  } else if (const MapWindow *map = GetMapWindow()) {
    const auto *bitmap =
      dynamic_cast<const MapOverlayBitmap *>(map->GetCurrentOverlay());
    if (bitmap != nullptr) {
      const char *label = bitmap->GetLabel();
      for (unsigned i = 0; i < items.size(); ++i)
        if (std::strcmp(items[i].name, label) == 0) {
          active = int(i);
          break;
        }
    }
  }

  if (disable_button != nullptr)
    disable_button->SetEnabled(active >= 0);
  Invalidate();
}

void
WeatherMapOverlayListWidget::Invalidate() noexcept
{
  if (IsDefined())
    GetList().Invalidate();
}

const char *
WeatherMapOverlayListWidget::GetRowText(unsigned index) const noexcept
{
  return index < items.size() ? items[index].name : nullptr;
}

void
WeatherMapOverlayListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                         unsigned index) noexcept
{
  if (index >= items.size())
    return;

  PixelRect r = rc;
  if (int(index) == active) {
    r.left = row_renderer.DrawColumn(canvas, r, " > ");
    r.right = row_renderer.DrawRightColumn(canvas, r, " < ");
  }
  if (const int layer = items[index].satellite_layer;
      layer >= 0 && IsSatelliteLayerWithoutData(layer))
    r.right = row_renderer.DrawRightColumn(canvas, r, TranslateText("no data"));
  row_renderer.DrawTextRow(canvas, r, items[index].name);
}

void
WeatherMapOverlayListWidget::Preview(int index) noexcept
{
  if (!show_preview)
    return;

  preview.Reset();
  if (index >= 0 && unsigned(index) < items.size() &&
      !items[index].path.IsNull()) {
    try {
      if (preview.LoadFile(items[index].path)) {
        show_preview(&preview);
        return;
      }
    } catch (...) {
      /* no preview */
    }
  }
  show_preview(nullptr);
}

void
WeatherMapOverlayListWidget::PreviewCursor() noexcept
{
  if (!IsDefined() || items.empty())
    Preview(-1);
  else
    Preview(int(GetList().GetCursorIndex()));
}

void
WeatherMapOverlayListWidget::OnCursorMoved(unsigned index) noexcept
{
  Preview(int(index));
}

void
WeatherMapOverlayListWidget::OnActivateItem(unsigned index) noexcept
{
  try {
    UseItem(index);
  } catch (...) {
    ReportWeatherError(std::current_exception());
  }
}

void
WeatherMapOverlayListWidget::UseItem(unsigned index)
{
  if (index >= items.size())
    return;

  if (int(index) == active) {
    DisableOverlay();
    return;
  }

  Item &item = items[index];

  /* one overlay at a time: the satellite tiles go first */
  if (GetActiveSatelliteLayer() >= 0 && item.satellite_layer < 0)
    ClearMapOverlay();

  if (item.satellite_layer >= 0) {
    ShowSatelliteFrame(item.satellite_layer);
    UpdateActive();
  } else if (item.pcmet_page != nullptr) {
    if (item.path.IsNull()) {
      try {
        if (!DownloadPCMet(item))
          return;
      } catch (...) {
        ReportPCMetError(std::current_exception());
      }
    }
    if (!item.path.IsNull())
      ShowImageOverlay(item.path, item.name);
  } else if (item.is_radar) {
    if (DownloadRadar(item))
      ShowRadarOverlay(item);
  } else if (!item.path.IsNull())
    ShowImageOverlay(item.path, nullptr);
}

bool
WeatherMapOverlayListWidget::DownloadPCMet(Item &item)
{
  const WeatherSettings::PCMet *settings = GetPCMetSettings();
  if (settings == nullptr)
    throw std::runtime_error("No pc_met settings");
  if (global_curl == nullptr)
    throw std::runtime_error("No HTTP client");

  CurlGlobal &curl = *global_curl;
  const PCMet::OverlayInfo &info = *item.pcmet_page;
  auto result = RunDownloadDialog<PCMet::Overlay>(
    TranslateText("Download"), [&](OperationEnvironment &env) {
      return PCMet::CoDownloadOverlay(info, BrokenDateTime::NowUTC(),
                                      *settings, curl, env);
    });
  if (!result)
    return false;

  item.path = std::move(result->path);
  Preview(int(&item - items.data()));
  return true;
}

void
WeatherMapOverlayListWidget::ShowImageOverlay(Path path, const char *label)
{
  MapWindow *map = GetMapWindow();
  if (map == nullptr)
    return;

  std::unique_ptr<MapOverlayBitmap> overlay;
  try {
    overlay = WeatherDialog::load_overlay(path, nullptr);
  } catch (...) {
    ReportWeatherError(std::current_exception());
    return;
  }
  if (overlay == nullptr)
    return;

  const Path base = path.GetBase();
  const WeatherOverlayBlend blend =
    GetWeatherOverlayBlend(base.IsNull() ? "" : base.c_str());
  overlay->SetAlpha(blend.alpha);
  overlay->SetUseBitmapAlpha(blend.use_bitmap_alpha);
  if (label != nullptr)
    overlay->SetLabel(label);

  SetMapWindowOverlay(map, std::move(overlay));
  UpdateActive();
}

bool
WeatherMapOverlayListWidget::DownloadRadar(Item &item)
{
  MapWindow *map = GetMapWindow();
  if (map == nullptr)
    return false;

  const auto &projection = map->VisibleProjection();
  const GeoBounds bounds = projection.GetScreenBounds();
  if (!bounds.IsValid())
    return false;

  try {
    if (global_curl == nullptr)
      throw std::runtime_error("No HTTP client");
    std::string base_url = GetRadarBaseURL();

    CurlGlobal &curl = *global_curl;
    const unsigned width = projection.GetScreenWidth();
    const unsigned height = projection.GetScreenHeight();
    auto path = RunDownloadDialog<AllocatedPath>(
      TranslateText("Download"), [&](OperationEnvironment &env) {
        return OPERA::CoRenderArea(curl, bounds, width, height,
                                   std::move(base_url),
                                   weather_image_clock(), env);
      });
    if (!path)
      return false;

    item.path = std::move(*path);
    item.radar_bounds = bounds;
    Preview(int(&item - items.data()));
    return true;
  } catch (...) {
    ReportWeatherError(std::current_exception());
    return false;
  }
}

void
WeatherMapOverlayListWidget::ShowRadarOverlay(Item &item)
{
  MapWindow *map = GetMapWindow();
  if (map == nullptr || !item.radar_bounds.IsValid() || item.path.IsNull())
    return;

  std::unique_ptr<MapOverlayBitmap> overlay;
  try {
    overlay = WeatherDialog::load_overlay(item.path, &item.radar_bounds);
  } catch (...) {
    ReportWeatherError(std::current_exception());
    return;
  }
  if (overlay == nullptr)
    return;

  overlay->SetUseBitmapAlpha(true);
  overlay->SetAlpha(0.6f);
  overlay->SetLabel(item.name);
  SetMapWindowOverlay(map, std::move(overlay));
  UpdateActive();
}

void
WeatherMapOverlayListWidget::DisableOverlay() noexcept
{
  if (GetActiveSatelliteLayer() >= 0)
    ClearMapOverlay();
  SetMapWindowOverlay(GetMapWindow(), nullptr);
  UpdateActive();
}

void
WeatherMapOverlayListWidget::UpdateAll()
{
  for (unsigned i = 0; i < items.size(); ++i) {
    Item &item = items[i];
    if (item.pcmet_page != nullptr) {
      try {
        if (!DownloadPCMet(item))
          /* cancelled: the whole run stops */
          break;
      } catch (...) {
        ReportPCMetError(std::current_exception());
        break;
      }
      if (int(i) == active)
        ShowImageOverlay(item.path, item.name);
    } else if (item.is_radar && int(i) == active) {
      if (DownloadRadar(item))
        ShowRadarOverlay(item);
    } else if (item.satellite_layer >= 0 && int(i) == active)
      ShowSatelliteFrame(item.satellite_layer);
  }

  PreviewCursor();
}

std::unique_ptr<Widget>
CreateWeatherOverlayTab()
{
  auto list = std::make_unique<WeatherMapOverlayListWidget>();
  auto &l = *list;
  auto preview = CreateViewImageWidget(nullptr);
  Widget &p = *preview;
  l.SetPreviewFunction([&p](const Bitmap *bitmap) {
    SetViewImageBitmap(p, bitmap);
  });

  /* the preview beside the list */
  auto panel = std::make_unique<ButtonPanelWidget>(
    std::make_unique<TwoWidgets>(std::move(list), std::move(preview), false));
  l.SetOwner(*panel);
  return panel;
}
