#include "NOTAMConfigPanel.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Shell/Components.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr double MIN_RADIUS_M = 1000;
constexpr double MAX_RADIUS_M = 185000;
constexpr double RADIUS_STEP_M = 10000;

NOTAMSettings &
LiveSettings() noexcept
{
  return GetComputerSettings().airspace.notam;
}

/** The fix of the UI thread's flight data, or invalid. */
GeoPoint
AircraftLocation() noexcept
{
  const NMEAInfo &basic = GetUIBlackboard().Basic();
  return basic.location_available && basic.location.IsValid()
    ? basic.location
    : GeoPoint::Invalid();
}

/** Logs a failure of applying the settings as "what: message". */
void
LogApplyError(const char *what) noexcept
{
  try {
    throw;
  } catch (const std::exception &e) {
    LogFormat("{}: {}", what, e.what());
  } catch (...) {
    LogString(what);
  }
}

/** The distance row's value in metres. */
double
DistanceRowMetres(const RowFormWidget &form, unsigned row) noexcept
{
  const auto &df = static_cast<const DataFieldFloat &>(form.GetDataField(row));
  return Units::ToSysUnit(df.GetValue(), Units::GetUserDistanceUnit());
}

/** Rounds halves away from zero, never below 0. */
std::uint32_t
RoundMetres(double metres) noexcept
{
  if (!(metres > 0))
    return 0;
  return std::uint32_t(std::min(std::round(metres), 4.0e9));
}

WndProperty *
AddDistance(RowFormWidget &form, const char *caption, const char *help,
            double min_m, double value_m)
{
  const Unit unit = Units::GetUserDistanceUnit();
  return form.AddFloatUserUnit(caption, help, TranslateText("%.0f %s"), "%.0f",
                               Units::ToUserUnit(min_m, unit),
                               Units::ToUserUnit(MAX_RADIUS_M, unit),
                               Units::ToUserUnit(RADIUS_STEP_M, unit),
                               false, UnitGroup::DISTANCE, value_m);
}

} // namespace

std::uint32_t
NOTAMRadiusToKm(double metres) noexcept
{
  double km = metres > 0 ? std::round(metres * 0.001) : 0;
  km = std::clamp(km, double(NOTAMSettings::MIN_RADIUS_KM),
                  double(NOTAMSettings::MAX_RADIUS_KM));
  return std::uint32_t(km);
}

NOTAMConfigPanel::NOTAMConfigPanel(const DialogLook &look) noexcept
  :RowFormWidget(look)
{
}

NOTAMConfigPanel::~NOTAMConfigPanel() noexcept
{
  counts_notify.ClearNotification();
  if (listening)
    if (NOTAMGlue *glue = GetNOTAMGlue())
      glue->RemoveListener(*this);
}

void
NOTAMConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const NOTAMSettings &s = LiveSettings();

  AddBoolean(TranslateText("NOTAM Support"),
             TranslateText("Enable downloading and display of NOTAMs from aviation authorities."),
             s.enabled, this);
  AddMultiLine(TranslateText("Notice: NOTAM display is for situational awareness only\n"
                             "and does not replace proper pre-flight NOTAM briefing."));
  AddText(TranslateText("API URL"),
          TranslateText("Base URL of the NOTAM proxy API. Must be configured before NOTAMs can be fetched."),
          s.api_base_url.c_str());
  AddDistance(*this, TranslateText("Search Radius"),
              TranslateText("Radius around current location to fetch NOTAMs."),
              MIN_RADIUS_M, s.radius_km * 1000.0);
  AddInteger(TranslateText("Auto-Refresh (minutes)"),
             TranslateText("Automatically refresh NOTAMs every X minutes. Set to 0 to disable."),
             TranslateText("%d min"), "%d", 0,
             int(NOTAMSettings::MAX_REFRESH_INTERVAL_MIN), 15,
             int(s.refresh_interval_min));
  AddSpacer();
  AddBoolean(TranslateText("Show IFR-Only NOTAMs"),
             TranslateText("Include NOTAMs for IFR traffic only."), s.show_ifr);
  AddReadOnly("", nullptr, "");
  AddBoolean(TranslateText("Show Only Currently Effective"),
             TranslateText("Filter out NOTAMs not currently in effect."),
             s.show_only_effective);
  AddReadOnly("", nullptr, "");
  AddDistance(*this, TranslateText("Maximum NOTAM Radius"),
              TranslateText("Filter out NOTAMs with radius larger than this. Set to 0 to disable."),
              0, s.max_radius_m);
  AddReadOnly("", nullptr, "");
  AddText(TranslateText("Hidden Q-Codes"),
          TranslateText("Space-separated Q-code prefixes to hide (e.g., QA QK QN QOA QOL)."),
          s.hidden_qcodes.c_str());
  AddReadOnly("", nullptr, "");

  RefreshCounts();
  UpdateAvailability(s.enabled);
}

void
NOTAMConfigPanel::UpdateAvailability(bool enabled) noexcept
{
  for (unsigned row = NOTICE; row <= QCODE_COUNT; ++row)
    SetRowAvailable(row, enabled);
}

void
NOTAMConfigPanel::SetCountRows(const char *text) noexcept
{
  for (unsigned row : {IFR_COUNT, EFFECTIVE_COUNT, RADIUS_COUNT, QCODE_COUNT})
    SetText(row, text);
}

void
NOTAMConfigPanel::RefreshCounts() noexcept
{
  NOTAMFilterStats stats{};
  if (NOTAMGlue *glue = GetNOTAMGlue()) {
    try {
      stats = glue->GetFilterStats();
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  const char *format = TranslateText("%u filtered");
  char buffer[64];
  const unsigned counts[] = {stats.ifr_only, stats.not_effective,
                             stats.radius, stats.hidden_qcode};
  const unsigned rows[] = {IFR_COUNT, EFFECTIVE_COUNT, RADIUS_COUNT, QCODE_COUNT};
  for (unsigned i = 0; i < 4; ++i) {
    snprintf(buffer, sizeof(buffer), format, counts[i]);
    SetText(rows[i], buffer);
  }
}

void
NOTAMConfigPanel::Show(const PixelRect &rc)
{
  if (NOTAMGlue *glue = GetNOTAMGlue(); glue != nullptr && !listening) {
    try {
      glue->AddListener(*this);
      listening = true;
    } catch (const std::exception &e) {
      LogFormat("Failed to register NOTAM config listener: {}", e.what());
    } catch (...) {
      LogString("Failed to register NOTAM config listener");
    }
  }

  refresh_button = AcquireExtraButton(1, TranslateText("Refresh"),
                                      [this]{ OnRefresh(); });
  list_button = AcquireExtraButton(2, TranslateText("List"),
                                   [this]{ OnList(); });
  RowFormWidget::Show(rc);
}

void
NOTAMConfigPanel::Hide() noexcept
{
  if (listening) {
    if (NOTAMGlue *glue = GetNOTAMGlue())
      glue->RemoveListener(*this);
    listening = false;
  }
  counts_notify.ClearNotification();
  ReleaseExtraButton(1);
  ReleaseExtraButton(2);
  refresh_button = list_button = nullptr;
  RowFormWidget::Hide();
}

void
NOTAMConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df != &GetDataField(ENABLED))
    return;

  const bool enabled = static_cast<DataFieldBoolean &>(df).GetValue();
  UpdateAvailability(enabled);
  if (enabled)
    RefreshCounts();
}

void
NOTAMConfigPanel::OnNOTAMsChanged()
{
  counts_notify.SendNotification();
}

void
NOTAMConfigPanel::OnNOTAMsLoaded(const NOTAMLoadNotification &)
{
  counts_notify.SendNotification();
}

bool
NOTAMConfigPanel::Save(bool &_changed) noexcept
{
  NOTAMSettings &s = LiveSettings();

  const bool was_enabled = s.enabled;
  const std::uint32_t old_radius_km = s.radius_km;
  const std::string old_url{s.api_base_url.c_str()};

  bool changed = false;
  bool filter_changed = false;

  try {
    changed |= SaveValueBooleanToProfile(ENABLED, "NOTAMEnabled", s.enabled);
    changed |= SaveValueTextToProfile(API_URL, "NOTAMApiUrl",
                                      s.api_base_url.buffer(),
                                      s.api_base_url.capacity());

    const int interval = GetValueInteger(REFRESH_INTERVAL);
    if (interval >= 0 && unsigned(interval) != s.refresh_interval_min) {
      s.refresh_interval_min = unsigned(interval);
      Profile::SetUnsigned("NOTAMRefreshInterval", s.refresh_interval_min);
      changed = true;
    }
    if (s.refresh_interval_min > NOTAMSettings::MAX_REFRESH_INTERVAL_MIN) {
      s.refresh_interval_min = NOTAMSettings::MAX_REFRESH_INTERVAL_MIN;
      Profile::SetUnsigned("NOTAMRefreshInterval", s.refresh_interval_min);
    }

    if (const std::uint32_t km = NOTAMRadiusToKm(DistanceRowMetres(*this, RADIUS));
        km != s.radius_km) {
      s.radius_km = km;
      Profile::SetUnsigned("NOTAMRadius", km);
      changed = true;
    }

    bool f = false;
    f |= SaveValueBooleanToProfile(SHOW_IFR, "NOTAMShowIFR", s.show_ifr);
    f |= SaveValueBooleanToProfile(SHOW_ONLY_EFFECTIVE, "NOTAMShowOnlyEffective",
                                   s.show_only_effective);

    if (const std::uint32_t m = RoundMetres(DistanceRowMetres(*this, MAX_RADIUS));
        m != s.max_radius_m) {
      s.max_radius_m = m;
      Profile::SetUnsigned("NOTAMMaxRadius", m);
      f = true;
    }

    f |= SaveValueTextToProfile(HIDDEN_QCODES, "NOTAMHiddenQCodes",
                                s.hidden_qcodes.buffer(),
                                s.hidden_qcodes.capacity());
    filter_changed = f;
    changed |= f;
  } catch (...) {
    LogApplyError("Failed to apply NOTAM settings changes");
  }

  NOTAMGlue *glue = GetNOTAMGlue();
  if (glue != nullptr)
    glue->SetSettings(s);

  Airspaces *airspaces = data_components != nullptr
    ? data_components->airspaces.get()
    : nullptr;

  const bool switched_off = was_enabled && !s.enabled;
  if (!switched_off) {
    if (glue != nullptr && airspaces != nullptr && s.enabled) {
      try {
        const bool query_changed = s.radius_km != old_radius_km ||
          !was_enabled || !(s.api_base_url == old_url);
        if (query_changed && !refresh_running)
          if (const GeoPoint location = AircraftLocation(); location.IsValid())
            glue->StartManualRefresh(location, true);

        if (filter_changed) {
          SuspendAllThreads();
          try {
            glue->UpdateAirspaces(*airspaces);
            if (data_components->terrain)
              airspaces->SetGroundLevels(*data_components->terrain);
          } catch (...) {
            ResumeAllThreads();
            throw;
          }
          ResumeAllThreads();
        }
      } catch (...) {
        LogApplyError("Failed to apply NOTAM settings changes");
      }
    }
  } else if (glue != nullptr) {
    SuspendAllThreads();
    try {
      glue->ClearNOTAMs();
      if (airspaces != nullptr)
        glue->UpdateAirspaces(*airspaces);
    } catch (...) {
      LogApplyError("Failed to clear NOTAMs after disabling");
    }
    ResumeAllThreads();

    try {
      glue->InvalidateCache();
    } catch (...) {
      LogApplyError("Failed to invalidate NOTAM cache");
    }
  }

  _changed |= changed;
  return true;
}

void
NOTAMConfigPanel::OnRefresh() noexcept
{
  LogString("NOTAM: Manual update triggered from settings panel");

  const NOTAMSettings &s = LiveSettings();
  const std::uint32_t old_radius_km = s.radius_km;
  const std::string old_url{s.api_base_url.c_str()};

  refresh_running = true;
  bool changed = false;
  Save(changed);
  refresh_running = false;

  NOTAMGlue *glue = GetNOTAMGlue();
  if (glue == nullptr || !s.enabled)
    return;

  if (const GeoPoint location = AircraftLocation(); location.IsValid()) {
    const bool clear = s.radius_km != old_radius_km || !(s.api_base_url == old_url);
    try {
      glue->ResetFailureReport();
      if (glue->StartManualRefresh(location, clear)) {
        SetCountRows(TranslateTextInContext("Status", "Loading..."));
        glue->RequestSuccessReport();
      }
    } catch (...) {
      LogApplyError("NOTAM: manual refresh failed");
    }
  } else {
    RefreshCounts();
    ShowMessageBox(TranslateText("No valid location."),
                   TranslateTextInContext("Menu", "NOTAM"),
                   MB_OK | MB_ICONWARNING);
  }
}

void
NOTAMConfigPanel::OnList() noexcept
{
  try {
    show_notam_list_dialog();
  } catch (...) {
    LogError(std::current_exception());
  }
  /* the list may have hidden or shown Q-codes */
  LoadValue(HIDDEN_QCODES, LiveSettings().hidden_qcodes.c_str());
}

std::unique_ptr<Widget>
CreateNOTAMConfigPanel()
{
  return std::make_unique<NOTAMConfigPanel>(UIGlobals::GetDialogLook());
}
