#include "AirspaceClassNames.hpp"
#include "Foundation/OS/Translation.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"

static constexpr const char *long_names[AIRSPACECLASSCOUNT] = {
  N_("Unknown"),
  N_("Restricted"),
  N_("Prohibited"),
  N_("Danger Area"),
  N_("Class A"),
  N_("Class B"),
  N_("Class C"),
  N_("Class D"),
  N_("No Gliders"),
  N_("CTR"),
  N_("Wave"),
  N_("Task Area"),
  N_("Class E"),
  N_("Class F"),
  N_("Transponder Mandatory Zone"),
  N_("Class G"),
  N_("Military Aerodrome Traffic Zone"),
  N_("Radio Mandatory Zone"),
  N_("Unclassified"),
  N_("TMA"),
  N_("Temporary Reserved Airspace"),
  N_("Temporary Segregated Area"),
  N_("Flight Information Region"),
  N_("Upper Flight Information Region"),
  N_("Air Defense Identification Zone"),
  N_("Aerodrome Traffic Zone"),
  N_("Airway"),
  N_("Military Training Route"),
  N_("Alert Area"),
  N_("Warning Area"),
  N_("Protected Area"),
  N_("Hazardous Area"),
  N_("Gliding Sector"),
  N_("Temporary Reserved Prohibited Area"),
  N_("Terminal Information Zone"),
  N_("Terminal Instrument Approach Procedure Area"),
  N_("Military Training Area"),
  N_("Control Area"),
  N_("Area Control Center Sector"),
  N_("Aerial Sporting Recreational"),
  N_("Overflight Restriction"),
  N_("Military Restricted Area"),
  N_("Temporary Flight Restriction"),
  N_("Visual Flight Rules Sector"),
  N_("Flight Information Sector"),
  N_("Lower Traffic Area"),
  N_("Upper Traffic Area"),
  N_("Aerial Sporting Or Recreational Activity"),
  N_("NOTAM Affected Area"),
  N_("Airspace without type"),
  N_("TRA/TSA Feeding Route"),
  N_("Transponder Recommended Zone"),
  N_("Designated Route for VFR"),
};

const char *
GetAirspaceClassLongName(unsigned airspace_class) noexcept
{
  return airspace_class < AIRSPACECLASSCOUNT
    ? long_names[airspace_class]
    : nullptr;
}
