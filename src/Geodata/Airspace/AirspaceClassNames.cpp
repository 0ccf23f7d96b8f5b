#include "AirspaceClassNames.hpp"
#include "FlightData/Settings/AirspaceClass.hpp"

static constexpr const char *long_names[AIRSPACECLASSCOUNT] = {
  "Unknown",
  "Restricted",
  "Prohibited",
  "Danger Area",
  "Class A",
  "Class B",
  "Class C",
  "Class D",
  "No Gliders",
  "CTR",
  "Wave",
  "Task Area",
  "Class E",
  "Class F",
  "Transponder Mandatory Zone",
  "Class G",
  "Military Aerodrome Traffic Zone",
  "Radio Mandatory Zone",
  "Unclassified",
  "TMA",
  "Temporary Reserved Airspace",
  "Temporary Segregated Area",
  "Flight Information Region",
  "Upper Flight Information Region",
  "Air Defense Identification Zone",
  "Aerodrome Traffic Zone",
  "Airway",
  "Military Training Route",
  "Alert Area",
  "Warning Area",
  "Protected Area",
  "Hazardous Area",
  "Gliding Sector",
  "Temporary Reserved Prohibited Area",
  "Terminal Information Zone",
  "Terminal Instrument Approach Procedure Area",
  "Military Training Area",
  "Control Area",
  "Area Control Center Sector",
  "Aerial Sporting Recreational",
  "Overflight Restriction",
  "Military Restricted Area",
  "Temporary Flight Restriction",
  "Visual Flight Rules Sector",
  "Flight Information Sector",
  "Lower Traffic Area",
  "Upper Traffic Area",
  "Aerial Sporting Or Recreational Activity",
  "NOTAM Affected Area",
  "Airspace without type",
  "TRA/TSA Feeding Route",
  "Transponder Recommended Zone",
  "Designated Route for VFR",
};

const char *
GetAirspaceClassLongName(unsigned airspace_class) noexcept
{
  return airspace_class < AIRSPACECLASSCOUNT
    ? long_names[airspace_class]
    : nullptr;
}
