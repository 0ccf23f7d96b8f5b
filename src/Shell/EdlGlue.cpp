#include "EdlGlue.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Components.hpp"
#include "GlueWindowAccess.hpp"
#include "OnlineServices.hpp"
#include "Weather/EDL/ControlsModel.hpp"
#include "Weather/EDL/Listener.hpp"
#include "Weather/EDL/EDLState.hpp"
#include "Weather/Selection.hpp"
#include "Weather/OverlayRegistry.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/PageSettings.hpp"

namespace {

class EdlService final : public OnlineService {
public:
  EDL::DownloadGlue glue;

  EdlService(CurlGlobal &curl, std::string endpoint)
    :glue(curl, std::move(endpoint)) {}

protected:
  void OnStop() noexcept override {
    glue.Shutdown();
  }
};

std::unique_ptr<EDL::Listener> listener;

/** The page in effect shows EDL. */
bool edl_page_active = false;

} // namespace

std::unique_ptr<OnlineService>
CreateEdlService(CurlGlobal &curl)
{
  return std::make_unique<EdlService>(curl,
                                      Profile::Get("EdlApiUrl",
                                                   EDL::DEFAULT_ENDPOINT));
}

EDL::DownloadGlue *
GetEdlDownloadGlue() noexcept
{
  if (backend_components == nullptr || !backend_components->online_services)
    return nullptr;

  auto *service = dynamic_cast<EdlService *>(backend_components->online_services->edl.get());
  return service != nullptr && !service->IsStopped() ? &service->glue : nullptr;
}

void
RegisterEdlOverlay()
{
  EDL::RegisterEdlOverlay();
  WeatherMapOverlay::RegisterPageApply(WeatherOverlayKind::EDL,
                                       ApplyEdlPageLayout);

  EDL::get_map_window.Install(GlueWindow::GetMap);
  EDL::full_redraw.Install(GlueWindow::FullRedraw);
  EDL::keeps_edl_page_active.Install([] { return edl_page_active; });
  EDL::get_download_glue.Install(GetEdlDownloadGlue);
}

void
InstallEdlListener()
{
  listener = std::make_unique<EDL::Listener>();
  GetUIBlackboard().AddListener(*listener);
}

void
AttachEdlListener() noexcept
{
  if (listener == nullptr)
    return;
  if (auto *glue = GetEdlDownloadGlue()) {
    listener->Attach(*glue);
    /* the first page was applied before the glue existed */
    if (EDL::IsEdlActive())
      EDL::Listener::Update();
  }
}

void
DeinstallEdlListener() noexcept
{
  if (listener == nullptr)
    return;

  listener->Detach();
  GetUIBlackboard().RemoveListener(*listener);
  listener.reset();
  edl_page_active = false;

  EDL::get_download_glue.Reset();
  EDL::keeps_edl_page_active.Reset();
  EDL::full_redraw.Reset();
  EDL::get_map_window.Reset();
}

void
ApplyEdlPageLayout(const PageLayout &layout) noexcept
{
  const bool was_active = edl_page_active;
  edl_page_active = layout.valid && IsMapLikeMain(layout.main) &&
    layout.overlay == PageLayout::OVERLAY_EDL;

  if (edl_page_active)
    EDL::ApplyEdlPage(layout, was_active);
  else if (was_active)
    EDL::RemoveEdlOverlay();
}
