#include "AudioConfigPanel.hpp"
#include "AudioVario.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

namespace {

constexpr StaticEnumChoice switching_modes[] = {
  {0, N_("Manual"), nullptr},
  {1, N_("Auto"), nullptr},
  {0, nullptr},
};

constexpr const char *switching_help = N_(
  "Choose whether the audio vario stays in manual mode or switches "
  "automatically between Vario in circling and STF in cruise. Manual mode "
  "starts in Vario after each restart and can be changed by external input "
  "events. In the built-in simulator, STF audio needs valid airspeed and "
  "total-energy vario input; without those, manual STF is silent and auto "
  "cruise falls back to vario.");

/** Row @p i into an 8-bit setting and the profile, when it differs. */
template<typename T>
bool
SaveUnsignedRow(const RowFormWidget &form, unsigned i, const char *key,
                T &value)
{
  const int v = form.GetValueInteger(i);
  if (v < 0 || unsigned(v) == unsigned(value))
    return false;
  value = T(v);
  Profile::SetUnsigned(key, unsigned(v));
  return true;
}

} // namespace

void
AudioConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const auto &ui = GetUISettings();
  const auto &vario = ui.vario_sound;

  AddInteger(TranslateText("Master Volume"),
             TranslateText("The overall audio output volume."),
             "%d %%", "%d", 0, 150, 1, ui.sound.master_volume);

  if (!HaveAudioVario())
    return;

  AddSpacer();

  AddBoolean(TranslateText("Audio Vario"),
             TranslateText("Emulate the sound of an electronic vario."),
             vario.enabled, this);

  AddInteger(TranslateText("Vario Volume"),
             TranslateText("The audio vario sound volume."),
             "%u %%", "%u", 0, 100, 1, vario.volume);

  AddEnum(TranslateTextInContext("Setting", "Mode switching"),
          TranslateText(switching_help),
          switching_modes, vario.switching_mode);

  AddBoolean(TranslateText("Enable Deadband"),
             TranslateText("Mute the audio output in when the current lift is in a certain range around zero"),
             vario.dead_band_enabled, this);

  AddSpacer();
  SetExpertRow(SPACER2);

  AddInteger(TranslateText("Min. Frequency"),
             TranslateText("The tone frequency that is played at maximum sink rate."),
             "%u Hz", "%u", 50, 3000, 50, int(vario.min_frequency));
  SetExpertRow(MIN_FREQUENCY);

  AddInteger(TranslateText("Zero Frequency"),
             TranslateText("The tone frequency that is played at zero climb rate."),
             "%u Hz", "%u", 50, 3000, 50, int(vario.zero_frequency));
  SetExpertRow(ZERO_FREQUENCY);

  AddInteger(TranslateText("Max. Frequency"),
             TranslateText("The tone frequency that is played at maximum climb rate."),
             "%u Hz", "%u", 50, 3000, 50, int(vario.max_frequency));
  SetExpertRow(MAX_FREQUENCY);

  AddSpacer();
  SetExpertRow(SPACER3);

  const Unit unit = Units::GetUserVerticalSpeedUnit();
  const double step = GetUserVerticalSpeedStep();
  const char *signed_format = GetUserVerticalSpeedFormat(false, true);

  AddFloatUserUnit(TranslateText("Deadband min. lift"),
                   TranslateText("Below this lift threshold the vario will start to play sounds if the 'Deadband' feature is enabled."),
                   "%.1f %s", "%.1f", Units::ToUserUnit(-5, unit), 0,
                   step, false, UnitGroup::VERTICAL_SPEED, vario.min_dead);
  static_cast<NumberDataField &>(GetDataField(MIN_DEAD)).SetFormat(signed_format);
  SetExpertRow(MIN_DEAD);

  AddFloatUserUnit(TranslateText("Deadband max. lift"),
                   TranslateText("Above this lift threshold the vario will start to play sounds if the 'Deadband' feature is enabled."),
                   "%.1f %s", "%.1f", 0, Units::ToUserUnit(2, unit),
                   step, false, UnitGroup::VERTICAL_SPEED, vario.max_dead);
  static_cast<NumberDataField &>(GetDataField(MAX_DEAD)).SetFormat(signed_format);
  SetExpertRow(MAX_DEAD);

  UpdateVarioRows(vario.enabled);
  UpdateDeadBandRows(vario.enabled);
}

void
AudioConfigPanel::UpdateVarioRows(bool enabled) noexcept
{
  for (unsigned i = VOLUME; i <= MAX_FREQUENCY; ++i)
    SetRowAvailable(i, enabled);
}

void
AudioConfigPanel::UpdateDeadBandRows(bool enabled) noexcept
{
  const bool dead_band = enabled && GetValueBoolean(DEAD_BAND_ENABLED);
  for (unsigned i = SPACER3; i <= MAX_DEAD; ++i)
    SetRowAvailable(i, dead_band);
}

void
AudioConfigPanel::OnModified(DataField &df) noexcept
{
  if (GetRowCount() <= ENABLED)
    return;

  if (&df == &GetDataField(ENABLED)) {
    const bool enabled = GetValueBoolean(ENABLED);
    UpdateVarioRows(enabled);
    UpdateDeadBandRows(enabled);
  } else if (&df == &GetDataField(DEAD_BAND_ENABLED))
    UpdateDeadBandRows(GetValueBoolean(ENABLED));
}

bool
AudioConfigPanel::Save(bool &changed) noexcept
try {
  auto &ui = GetUISettings();
  auto &vario = ui.vario_sound;

  changed |= SaveUnsignedRow(*this, MASTER_VOLUME, "MasterAudioVolume",
                             ui.sound.master_volume);

  if (HaveAudioVario()) {
    changed |= SaveValueBooleanToProfile(ENABLED, "AudioVario2", vario.enabled);
    changed |= SaveUnsignedRow(*this, VOLUME, "SoundVolume", vario.volume);

    unsigned mode = GetValueEnum(SWITCHING_MODE);
    if (mode != vario.switching_mode) {
      vario.switching_mode = std::uint8_t(mode);
      Profile::SetUnsigned("VarioSoundSwitchingMode", mode);
      changed = true;
    }

    changed |= SaveValueBooleanToProfile(DEAD_BAND_ENABLED,
                                         "VarioDeadBandEnabled",
                                         vario.dead_band_enabled);
    changed |= SaveUnsignedRow(*this, MIN_FREQUENCY, "VarioMinFrequency",
                               vario.min_frequency);
    changed |= SaveUnsignedRow(*this, ZERO_FREQUENCY, "VarioZeroFrequency",
                               vario.zero_frequency);
    changed |= SaveUnsignedRow(*this, MAX_FREQUENCY, "VarioMaxFrequency",
                               vario.max_frequency);
    changed |= SaveValueUserUnitToProfile(MIN_DEAD, "VarioDeadBandMin",
                                          vario.min_dead,
                                          UnitGroup::VERTICAL_SPEED);
    changed |= SaveValueUserUnitToProfile(MAX_DEAD, "VarioDeadBandMax",
                                          vario.max_dead,
                                          UnitGroup::VERTICAL_SPEED);
  }

  return true;
} catch (...) {
  /* a profile write failed: what was stored before stays */
  LogErrorWithMessage(std::current_exception(), "Audio settings not saved");
  return true;
}

std::unique_ptr<Widget>
CreateAudioConfigPanel()
{
  return std::make_unique<AudioConfigPanel>(UIGlobals::GetDialogLook());
}
