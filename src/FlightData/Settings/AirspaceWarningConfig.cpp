#include "AirspaceWarningConfig.hpp"

void
NotamSettings::SetDefaults() noexcept
{
  enabled = false;
  radius_km = 50;
  refresh_interval_min = 30;
  api_base_url = DEFAULT_API_BASE_URL;
  show_only_effective = true;
  show_ifr = false;
  max_radius_m = 100000;
  hidden_qcodes = "QA QK QN QOL QOA QOBTT";
}

void
AirspaceWarningConfig::SetDefaults() noexcept
{
  enable_warnings = true;
  warning_time = 30;
  repetitive_sound = false;
  acknowledgement_time = 30;
  altitude_warning_margin = 100;

  class_warnings.fill(true);
  for (const auto c : {AirspaceClass::AATASK, AirspaceClass::CLASSE,
                       AirspaceClass::CLASSF, AirspaceClass::CLASSG,
                       AirspaceClass::FIR, AirspaceClass::FIS_SECTOR})
    class_warnings[unsigned(c)] = false;

  class_clearances.fill(true);
  for (const auto c : {AirspaceClass::FIR, AirspaceClass::UIR,
                       AirspaceClass::FIS_SECTOR})
    class_clearances[unsigned(c)] = false;

  notam.SetDefaults();
}
