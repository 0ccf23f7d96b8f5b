#pragma once

#include <memory>

class CurlGlobal;
class OnlineService;
class RadarDownloadGlue;
struct PageLayout;

/** The object store of the radar composite when "RadarObjectStoreUrl"
    is not set. */
constexpr const char *DEFAULT_RADAR_OBJECT_STORE =
  "https://s3.waw3-1.cloudferro.com";

/** The online service that owns the radar download glue; the store's
    address is the setting "RadarObjectStoreUrl". */
std::unique_ptr<OnlineService>
CreateRadarService(CurlGlobal &curl);

/** The radar glue of this pass, or null (also once it stopped). */
RadarDownloadGlue *
GetRadarDownloadGlue() noexcept;

/** Start-up: the page activation of radar pages and the map-move
    refresh. */
void
RegisterRadarOverlay();

/** Page activation: shows the radar tiles on a radar page, removes them
    on leaving it. */
void
ApplyRadarPageLayout(const PageLayout &layout) noexcept;

/** Shutdown: withdraws the map-move refresh. */
void
DeinstallRadarOverlay() noexcept;

/** Once the online services exist: starts the radar when the first page,
    applied before them, shows it. */
void
AttachRadarOverlay() noexcept;
