#include "WeGlideConfigPanel.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Date.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstdio>

void
WeGlideConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  AddBoolean(TranslateText("Enable"),
             TranslateText("Allow download of declared tasks from Weglide in the Task Manager."),
             settings.enabled, this);
  AddBoolean(TranslateText("Automatic Upload"),
             TranslateText("Asks whether to upload flight to Weglide, after flight is downloaded from external logger."),
             settings.automatic_upload, this);
  /* the minimum is 1, although the help speaks of 0 */
  AddInteger(TranslateText("Pilot"),
             TranslateText("Take this from your WeGlide Profile. Or set to 0 if not used."),
             "%d", "%d", 1, 99999, 1, int(settings.pilot_id));
  AddDate(TranslateText("Pilot date of birth"), nullptr,
          settings.pilot_birthdate);

  SetEnabled(settings.enabled);
}

void
WeGlideConfigPanel::SetEnabled(bool enabled) noexcept
{
  SetRowEnabled(AUTOMATIC_UPLOAD, enabled);
  SetRowEnabled(PILOT_BIRTH_DATE, enabled);
  SetRowEnabled(PILOT_ID, enabled);
}

void
WeGlideConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(ENABLED))
    SetEnabled(static_cast<const DataFieldBoolean &>(df).GetValue());
}

bool
WeGlideConfigPanel::Save(bool &_changed) noexcept
{
  bool changed = false;

  changed |= SaveValueBooleanToProfile(AUTOMATIC_UPLOAD,
                                       "WeGlideAutomaticUpload",
                                       settings.automatic_upload);

  const int pilot = GetValueInteger(PILOT_ID);
  if (pilot >= 0 && unsigned(pilot) != settings.pilot_id) {
    settings.pilot_id = unsigned(pilot);
    Profile::SetUnsigned("WeGlidePilotID", settings.pilot_id);
    changed = true;
  }

  /* an implausible date is neither stored nor reported */
  const BrokenDate date =
    static_cast<const DataFieldDate &>(GetDataField(PILOT_BIRTH_DATE)).GetValue();
  const BrokenDate &old = settings.pilot_birthdate;
  if (date.IsPlausible() &&
      (date.year != old.year || date.month != old.month || date.day != old.day)) {
    settings.pilot_birthdate = date;
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u",
                  unsigned(date.year), unsigned(date.month),
                  unsigned(date.day));
    Profile::Set("WeGlidePilotBirthDate", buffer);
    changed = true;
  }

  changed |= SaveValueBooleanToProfile(ENABLED, "WeGlideEnabled",
                                       settings.enabled);

  _changed |= changed;
  return true;
}

std::unique_ptr<Widget>
CreateWeGlideConfigPanel()
{
  return std::make_unique<WeGlideConfigPanel>(UIGlobals::GetDialogLook(),
                                              GetComputerSettings().logger.weglide);
}
