#include "TimeConfigPanel.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/Time.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/TimeZone.hpp"
#include "Foundation/Time/UTCOffset.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"

#include <cstdio>
#include <cstdlib>

using namespace std::chrono;

namespace {

constexpr const char *source_help[] = {
  N_("Use the time zone which is configured in the operating system, and keep following it across daylight saving time changes and when travelling to another time zone."),
  N_("Use the time zone selected below.  Zeplor knows its daylight saving time rules and applies the transitions on its own, which means the setting does not need to be corrected twice a year."),
  N_("Use the fixed UTC offset entered below.  It has to be corrected manually whenever daylight saving time begins or ends."),
};

constexpr const char *source_names[] = {
  N_("Automatic"), N_("Time zone"), N_("Manual UTC offset"),
};

constexpr unsigned MANUAL = 2;

/* the UTC time of day: the fix's when it has one, else the clock's */
unsigned
UTCSecondsOfDay() noexcept
{
  const auto &basic = GetUIBlackboard().Basic();
  if (basic.time_available && basic.time >= 0)
    return unsigned(basic.time) % 86400;

  const auto now = floor<seconds>(system_clock::now().time_since_epoch());
  return unsigned(now.count() % 86400);
}

DataFieldEnum &
EnumField(const RowFormWidget &form, unsigned row) noexcept
{
  return static_cast<DataFieldEnum &>(form.GetDataField(row));
}

} // namespace

std::string
FormatLocalTimeRow(unsigned utc_seconds, RoughTimeDelta offset) noexcept
{
  const int minutes_of_day = int(utc_seconds / 60);
  const int offset_minutes = int(offset.count());
  const int local = ((minutes_of_day + offset_minutes) % 1440 + 1440) % 1440;
  const int absolute = std::abs(offset_minutes);

  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%02d:%02d (UTC%c%02d:%02d)",
                local / 60, local % 60, offset_minutes < 0 ? '-' : '+',
                absolute / 60, absolute % 60);
  return buffer;
}

TimeConfigPanel::~TimeConfigPanel() noexcept
{
  local_time_timer.Cancel();
}

std::string
TimeConfigPanel::SelectedZone() const noexcept
{
  const auto table = GetTimeZoneTable();
  const unsigned i = EnumField(*this, TIME_ZONE).GetValue();
  return i < table.size() ? std::string(table[i].name) : std::string("UTC");
}

RoughTimeDelta
TimeConfigPanel::EffectiveUTCOffset(unsigned source) const noexcept
{
  const auto now = system_clock::now();
  switch (source) {
  case 0:
    return duration_cast<RoughTimeDelta>(GetSystemUTCOffset(now));

  case 1:
    if (const auto offset = GetZoneUTCOffset(SelectedZone(), now))
      return duration_cast<RoughTimeDelta>(*offset);
    return {};

  default:
    return RoughTimeDelta{manual_offset};
  }
}

void
TimeConfigPanel::FillSourceChoices(unsigned selected) noexcept
{
  auto &df = EnumField(*this, SOURCE);
  df.ClearChoices();
  const unsigned n = manual_choice_present ? 3 : 2;
  for (unsigned i = 0; i < n; ++i)
    df.AddChoice(i, TranslateText(source_names[i]), nullptr,
                 TranslateText(source_help[i]));
  df.SetValue(selected < n ? selected : 0);
  GetControl(SOURCE).RefreshDisplay();
}

void
TimeConfigPanel::UpdateManualChoice() noexcept
{
  if (GetRowCount() <= SOURCE)
    return;

  const unsigned source = EnumField(*this, SOURCE).GetValue();
  const bool present = UIGlobals::GetDialogSettings().expert || source == MANUAL;
  if (present == manual_choice_present)
    return;

  manual_choice_present = present;
  FillSourceChoices(source);
}

void
TimeConfigPanel::UpdateEnabled(unsigned source) noexcept
{
  SetRowEnabled(TIME_ZONE, source == 1);
  SetRowEnabled(MANUAL_OFFSET, source == MANUAL);
}

void
TimeConfigPanel::UpdateLocalTime() noexcept
{
  if (GetRowCount() <= LOCAL_TIME)
    return;

  const unsigned source = EnumField(*this, SOURCE).GetValue();
  SetText(LOCAL_TIME,
          FormatLocalTimeRow(UTCSecondsOfDay(),
                             EffectiveUTCOffset(source)).c_str());
}

void
TimeConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const auto &utc = GetComputerSettings().utc_offset;

  RoughTimeDelta offset = utc.offset;
  if (!Profile::LoadUTCOffset(Profile::GetMap(), offset))
    offset = utc.offset;
  manual_offset = offset.count();
  manual_edited = false;

  const unsigned source = utc.mode <= MANUAL ? utc.mode : MANUAL;
  manual_choice_present = UIGlobals::GetDialogSettings().expert || source == MANUAL;

  AddEnumEmpty(TranslateText("Local time source"),
               TranslateText("Selects where Zeplor gets the offset between UTC and local time from."),
               this);
  FillSourceChoices(source);

  WndProperty *zone = AddEnumEmpty(TranslateText("Time zone"),
                                   TranslateText("The time zone of the airfield you are flying at."),
                                   this);
  {
    auto &df = *static_cast<DataFieldEnum *>(zone->GetDataField());
    const auto table = GetTimeZoneTable();
    for (unsigned i = 0; i < table.size(); ++i)
      df.AddChoice(i, std::string(table[i].name).c_str());

    /* an unknown or empty name selects "UTC" */
    const TimeZoneEntry *entry = FindTimeZone(utc.time_zone.c_str());
    if (entry == nullptr)
      entry = FindTimeZone("UTC");
    df.SetValue(unsigned(entry - table.data()));
    zone->RefreshDisplay();
  }

  AddDuration(TranslateText("Manual UTC offset"),
              TranslateText("The UTC offset field allows the UTC local time offset to be specified. It keeps the value you entered even while another local time source is selected. The local time is displayed below, along with the UTC offset which is currently in effect."),
              seconds(-46800), seconds(50400), seconds(900),
              seconds(int(manual_offset) * 60), 2, this);

  AddReadOnly(TranslateText("Local time"));

  AddBoolean(TranslateText("Use GPS time"),
             TranslateText("If enabled sets the clock of the computer to the GPS time once a fix is set. This is only necessary if your computer does not have a real-time clock with battery backup or your computer frequently runs out of battery power or otherwise loses time."),
             GetComputerSettings().set_system_time_from_gps);
  SetExpertRow(GPS_TIME);

  UpdateEnabled(source);
  UpdateLocalTime();
}

void
TimeConfigPanel::Show(const PixelRect &rc)
{
  UpdateManualChoice();
  RowFormWidget::Show(rc);
  UpdateLocalTime();
  local_time_timer.Schedule(seconds(1));
}

void
TimeConfigPanel::Hide() noexcept
{
  local_time_timer.Cancel();
  RowFormWidget::Hide();
}

void
TimeConfigPanel::Move(const PixelRect &rc)
{
  /* also after Expert mode was switched */
  UpdateManualChoice();
  RowFormWidget::Move(rc);
}

void
TimeConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(MANUAL_OFFSET)) {
    manual_edited = true;
    const auto value = static_cast<DataFieldTime &>(df).GetValue();
    manual_offset = std::int16_t(duration_cast<minutes>(value).count());
    UpdateLocalTime();
  } else if (&df == &GetDataField(SOURCE) || &df == &GetDataField(TIME_ZONE)) {
    const unsigned source = EnumField(*this, SOURCE).GetValue();
    UpdateEnabled(source);
    auto &manual = static_cast<DataFieldTime &>(GetDataField(MANUAL_OFFSET));
    manual.SetValue(seconds(int(manual_offset) * 60));
    GetControl(MANUAL_OFFSET).RefreshDisplay();
    UpdateLocalTime();
  }
}

bool
TimeConfigPanel::Save(bool &changed) noexcept
try {
  auto &utc = GetComputerSettings().utc_offset;

  const unsigned source = EnumField(*this, SOURCE).GetValue();
  if (source != utc.mode) {
    utc.mode = std::uint8_t(source);
    changed = true;
  }

  const std::string zone = SelectedZone();
  if (zone != utc.time_zone.c_str()) {
    utc.time_zone = zone.c_str();
    Profile::Set("TimeZone", zone);
    changed = true;
  }

  Profile::SetInteger("LocalTimeSource", int(source));

  if (source == MANUAL) {
    utc.offset = RoughTimeDelta{manual_offset};
    Profile::SetInteger("UTCOffsetSigned", int(manual_offset) * 60);
    changed = true;
  } else {
    const RoughTimeDelta offset = GetUTCOffsetMinutes(utc);
    if (offset != utc.offset) {
      utc.offset = offset;
      changed = true;
    }
    if (manual_edited) {
      Profile::SetInteger("UTCOffsetSigned", int(manual_offset) * 60);
      changed = true;
    }
  }

  changed |= SaveValueBooleanToProfile(GPS_TIME, "SetSystemTimeFromGPS",
                                       GetComputerSettings().set_system_time_from_gps);
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Time settings not saved");
  return true;
}

std::unique_ptr<Widget>
CreateTimeConfigPanel()
{
  return std::make_unique<TimeConfigPanel>(UIGlobals::GetDialogLook());
}
