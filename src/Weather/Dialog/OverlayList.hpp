#pragma once

#include "Forms/List/ListWidget.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/TestSeam.hpp"
#include "Weather/PCMet/Overlays.hpp"
#include "MovingMap/Overlay/MapOverlayBitmap.hpp"
#include "Toolkit/Image/Bitmap.hpp"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class Button;
class ButtonPanel;
class ButtonPanelWidget;

/** How an image file lies over the map. */
struct WeatherOverlayBlend {
  float alpha;
  bool use_bitmap_alpha;
};

/**
 * The opacity of an image overlay by its file name (prefixes compared
 * ignoring case): "nb_" with a later "_w_" 0.7, "sat_" 0.9 and "pg_" 0.4,
 * "Vertikalwind" 0.4; otherwise 0.5.  "sat_" and "Vertikalwind" images
 * ignore their own alpha.
 */
[[gnu::pure]] WeatherOverlayBlend
GetWeatherOverlayBlend(std::string_view name) noexcept;

/**
 * The map overlay of an image file: a GeoTIFF when @p bounds is null,
 * else a picture stretched over @p bounds (null when the picture has no
 * pixels).  Throws when the file cannot be used.  Needs the GL context.
 */
std::unique_ptr<MapOverlayBitmap>
LoadWeatherOverlayFile(Path path, const GeoBounds *bounds);

namespace WeatherDialog {

/** LoadWeatherOverlayFile(); tests install their own. */
inline TestSeam<std::unique_ptr<MapOverlayBitmap>(Path path, const GeoBounds *bounds)>
  load_overlay{LoadWeatherOverlayFile};

} // namespace WeatherDialog

/**
 * The weather dialog's "Overlay" tab: the images that can lie over the
 * map (the pc_met vertical wind, the rain radar, the satellite layers,
 * the local "weather/overlay" GeoTIFFs), sorted by name, with "Use",
 * "Disable" and "Update".  UI thread.
 */
class WeatherMapOverlayListWidget final : public TextListWidget {
public:
  struct Item {
    char name[80] = "";
    /** the image file; null until it is downloaded */
    AllocatedPath path;
    /** the vertical-wind forecast of a pc_met item */
    std::unique_ptr<PCMet::OverlayInfo> pcmet_page;
    bool is_radar = false;
    /** where the last radar picture lies */
    GeoBounds radar_bounds = GeoBounds::Invalid();
    int satellite_layer = -1;
  };

  /** Shows the preview picture (null: none). */
  using PreviewFunction = std::function<void(const Bitmap *)>;

private:
  ButtonPanelWidget *owner = nullptr;
  Button *use_button = nullptr, *disable_button = nullptr,
    *update_button = nullptr;

  std::vector<Item> items;
  int active = -1;

  PreviewFunction show_preview;
  Bitmap preview;

public:
  WeatherMapOverlayListWidget() noexcept;
  ~WeatherMapOverlayListWidget() noexcept override;

  /** Where the preview goes; without one nothing is previewed. */
  void SetPreviewFunction(PreviewFunction f) noexcept {
    show_preview = std::move(f);
  }

  /** The button panel widget around this list, whose buttons Prepare()
      creates. */
  void SetOwner(ButtonPanelWidget &_owner) noexcept {
    owner = &_owner;
  }

  const std::vector<Item> &GetItems() const noexcept {
    return items;
  }

  int GetActive() const noexcept {
    return active;
  }

  Button *GetUseButton() const noexcept { return use_button; }
  Button *GetDisableButton() const noexcept { return disable_button; }
  Button *GetUpdateButton() const noexcept { return update_button; }

  void CreateButtons(ButtonPanel &panel);

  /** Collects the items again. */
  void UpdateList();

  /** Finds the item that is on the map. */
  void UpdateActive() noexcept;

  void UseItem(unsigned index);
  void DisableOverlay() noexcept;
  void UpdateAll();

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;

  /* ListItemRenderer */
  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  /* ListCursorHandler */
  void OnCursorMoved(unsigned index) noexcept override;
  bool CanActivateItem(unsigned index) const noexcept override {
    return index < items.size();
  }
  void OnActivateItem(unsigned index) noexcept override;

protected:
  const char *GetRowText(unsigned index) const noexcept override;

private:
  void Invalidate() noexcept;
  void Preview(int index) noexcept;
  void PreviewCursor() noexcept;
  void ShowImageOverlay(Path path, const char *label);
  bool DownloadRadar(Item &item);
  /** The forecast's current run into the item's path; false when
      cancelled; throws on errors. */
  bool DownloadPCMet(Item &item);
  void ShowRadarOverlay(Item &item);
};

/**
 * The "Overlay" tab: the list with its preview in a button panel.
 */
std::unique_ptr<Widget>
CreateWeatherOverlayTab();
