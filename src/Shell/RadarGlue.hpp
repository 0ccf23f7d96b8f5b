#pragma once

#include <memory>

class CurlGlobal;
class OnlineService;
class RadarDownloadGlue;
struct PageLayout;

/** The online service that owns the radar download glue; the store's
    address is the setting "RadarObjectStoreUrl". */
std::unique_ptr<OnlineService>
CreateRadarService(CurlGlobal &curl);

/** The online service that owns the satellite download glue; the
    server's address is the setting "EUMETViewServerUrl". */
std::unique_ptr<OnlineService>
CreateSatelliteService(CurlGlobal &curl);

/** Page activation: shows the page's satellite layer, removes it on
    leaving the page. */
void
ApplySatellitePageLayout(const PageLayout &layout) noexcept;

/** The radar glue of this pass, or null (also once it stopped). */
RadarDownloadGlue *
GetRadarDownloadGlue() noexcept;

/** Start-up: the page activation of radar and satellite pages and the
    map-move refresh of both. */
void
RegisterRadarOverlay();

/** Page activation: shows the radar tiles on a radar page, removes them
    on leaving it. */
void
ApplyRadarPageLayout(const PageLayout &layout) noexcept;

/** Shutdown: withdraws the map-move refresh. */
void
DeinstallRadarOverlay() noexcept;

/** Once the online services exist: starts the radar or the satellite
    overlay when the first page, applied before them, shows it. */
void
AttachRadarOverlay() noexcept;
