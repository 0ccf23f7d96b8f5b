#include "GlideComputerEvents.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

void
GlideComputerEvents::OnCalculatedUpdate(const MoreData &basic,
                                        const DerivedInfo &calculated)
{
  if (calculated.flight.flying != last_flying) {
    last_flying = calculated.flight.flying;
    queue_glide_computer_event(last_flying ? GCE_TAKEOFF : GCE_LANDING);
  }

  if (calculated.circling.circling != last_circling) {
    last_circling = calculated.circling.circling;
    queue_glide_computer_event(last_circling ? GCE_FLIGHTMODE_CLIMB
                                             : GCE_FLIGHTMODE_CRUISE);
  }

  if (basic.flarm.status.available) {
    const bool traffic = !basic.flarm.traffic.IsEmpty();
    if (traffic && !last_traffic)
      queue_glide_computer_event(GCE_FLARM_TRAFFIC);
    else if (!traffic && last_traffic)
      queue_glide_computer_event(GCE_FLARM_NOTRAFFIC);
    last_traffic = traffic;

    const unsigned new_traffic = basic.flarm.traffic.new_traffic.ToInteger();
    if (new_traffic > last_new_traffic) {
      last_new_traffic = new_traffic;
      queue_glide_computer_event(GCE_FLARM_NEWTRAFFIC);
    }
  } else
    last_traffic = false;

  if (team_target_set && calculated.teammate_available) {
    const double distance = calculated.teammate_vector.distance;
    if (distance < TEAM_REACHED) {
      if (!team_reached) {
        team_reached = true;
        queue_glide_computer_event(GCE_TEAM_POS_REACHED);
      }
    } else if (distance > TEAM_RELEASE)
      team_reached = false;
  }

  const bool final_glide = calculated.task_stats.flight_mode_final_glide;
  if (final_glide != last_final_glide) {
    last_final_glide = final_glide;
    queue_glide_computer_event(GCE_FLIGHTMODE_CRUISE + (final_glide ? 1 : 0));
  }
}

void
GlideComputerEvents::OnComputerSettingsUpdate(const ComputerSettings &settings)
{
  const TeamCodeSettings &team = settings.team_code;
  team_target_set = team.team_flarm_id.IsDefined() || !team.team_code.empty();
}
