#pragma once

#include <memory>

class CurlGlobal;
class OnlineService;
struct PageLayout;
namespace EDL { class DownloadGlue; }

/**
 * The program's EDL wiring: the listener that follows the aircraft
 * (from CreateMonitorsAndLoggers(), detached by EndRecording() at
 * shutdown), the download glue
 * among the online services, and the page activation.
 */

/** From StartOverlays(): the EDL parts of the weather frame (controls,
    title, tab, page activation) and what EDL needs of the main window. */
void
RegisterEdlOverlay();

/** Creates the EDL listener and registers it with the UI blackboard. */
void
InstallEdlListener();

/** Attaches the listener to the online services' EDL download glue,
    when there is one. */
void
AttachEdlListener() noexcept;

/** Detaches and destroys the listener. */
void
DeinstallEdlListener() noexcept;

/** The online service that owns the EDL download glue; its address is
    the setting "EdlApiUrl" (default: the production service). */
std::unique_ptr<OnlineService>
CreateEdlService(CurlGlobal &curl);

/** The download glue of this pass, or null. */
EDL::DownloadGlue *
GetEdlDownloadGlue() noexcept;

/** Page activation: applies an EDL page, or removes the EDL overlay a
    page without it does not show. */
void
ApplyEdlPageLayout(const PageLayout &layout) noexcept;
