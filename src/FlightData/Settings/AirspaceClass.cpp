#include "AirspaceClass.hpp"

static constexpr const char *short_names[AIRSPACECLASSCOUNT] = {
  "?", "R", "P", "Q", "A", "B", "C", "D", "GP", "CTR", "W", "AAT", "E", "F",
  "TMZ", "G", "MATZ", "RMZ", "Unclassified", "TMA", "TTRA", "TSA", "FIR",
  "UIR", "ADIZ", "AATZ", "AWY", "MTR", "Alert", "Warning", "Protected",
  "HTZ", "Gld_Sec", "TRP", "TIZ", "TIA", "MTA", "CTA", "ACC_Sec", "ASR",
  "OverFl_Restr", "MRT", "TFR", "VFR_Sec", "FIS_Sec", "LTA", "UTA", "ASRA",
  "NOTAM", "NOTYPE", "TRA/TSA", "TRZ", "VFRROUTE",
};

const char *
GetAirspaceClassShortName(unsigned airspace_class) noexcept
{
  return airspace_class < AIRSPACECLASSCOUNT
    ? short_names[airspace_class]
    : nullptr;
}
