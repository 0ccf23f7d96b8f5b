#include "Install.hpp"
#include "Dialogs/Traffic/TrafficTexts.hpp"
#include "Forms/Info/QuickGuideDialog.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "NetTracking/SkyLines/SkyLinesGlue.hpp"
#include "NetTracking/TrackingGlue.hpp"

void
InstallTrackingDialogs() noexcept
{
  auto &lookups = GetOnlineTrafficLookups();
  lookups.get_pilot_id = [](FlarmId id) {
    const TrackingGlue *glue = GetTrackingGlue();
    const std::uint32_t pilot = glue != nullptr ? glue->GetPilotId(id) : 0;
    return pilot != 0 ? int(pilot) : -1;
  };
  lookups.get_user_name = [](int pilot) {
    char buffer[64] = "";
    if (const TrackingGlue *glue = GetTrackingGlue())
      glue->GetUserName(std::uint32_t(pilot), buffer);
    return std::string{buffer};
  };

  generate_cloud_key.Install([]{ return SkyLinesTracking::GenerateCloudKey(); });
}
