#include "OnlineServices.hpp"
#include "Foundation/OS/Translation.hpp"

static void
StopIf(OnlineService *service) noexcept
{
  if (service != nullptr)
    service->Stop();
}

static void
StopIf(const std::unique_ptr<OnlineService> &service) noexcept
{
  StopIf(service.get());
}

void
StopOnlineServices(OnlineService *download_manager, OnlineServiceGlue *glue,
                   OnlineService *skysight_client) noexcept
{
  StopIf(download_manager);

  if (glue != nullptr) {
    StopIf(glue->tracking);
    StopIf(glue->tim);
    StopIf(glue->edl);
    StopIf(glue->xctherm);
    StopIf(glue->radar);
    StopIf(glue->satellite);
    StopIf(glue->rasp);
    StopIf(glue->notam);
  }

  StopIf(skysight_client);
}

const char *
GetEdlStatusText(unsigned state) noexcept
{
  switch (state) {
  case 0:
    return TranslateText("Disabled");
  case 1:
    return TranslateTextInContext("Status", "Idle");
  case 2:
    return TranslateTextInContext("Status", "Loading");
  case 3:
    return TranslateTextInContext("Status", "Ready");
  default:
    return TranslateText("Error");
  }
}
