#include "XCThermConfigPanel.hpp"
#include "XCThermAPI.hpp"
#include "XCThermControls.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <string_view>

namespace {

/** The settings in effect; defaults while there are none (tests). */
XCThermSettings &
GetSettings() noexcept
{
  if (auto *computer = WeatherMapOverlay::get_computer_settings())
    return computer->weather.xctherm;
  static XCThermSettings fallback{};
  return fallback;
}

} // namespace

const char *
XCThermConfigPanel::TextOf(unsigned row) const noexcept
{
  const char *text = GetDataField(row).GetAsString();
  return text != nullptr ? text : "";
}

void
XCThermConfigPanel::Prepare(ContainerWindow &parent,
                            const PixelRect &rc) noexcept
{
  RowFormWidget::Prepare(parent, rc);
  const auto &s = GetSettings();

  AddText(TranslateText("XC Therm email"),
          TranslateText("Email address for your XC Therm account."),
          s.email.c_str());
  AddPassword(TranslateText("XC Therm password"),
              TranslateText("Password for your XC Therm account."),
              s.password.c_str());

  auto *regions = new DataFieldEnum();
  for (unsigned i = 0; i < 2; ++i) {
    const auto &model = XCTherm::GetModel(i);
    regions->AddChoice(i, TranslateText(model.region), nullptr,
                       TranslateText(model.help));
  }
  regions->SetValue(s.model < 2 ? s.model : 0);
  Add(TranslateText("XC Therm region"),
      TranslateText("Forecast region. Changes which model XC Therm fetches data from. Restart or re-download after changing."),
      regions);

  AddBoolean(TranslateText("XC Therm Auto Layer/Time"),
             TranslateText("Automatically switch altitude layer based on GPS altitude and forecast time based on UTC clock."),
             s.auto_switch);
}

bool
XCThermConfigPanel::Save(bool &_changed) noexcept
{
  auto &s = GetSettings();
  bool changed = false;

  try {
    changed |= SaveValueBooleanToProfile(AUTO_SWITCH, "XCThermAutoSwitch",
                                         s.auto_switch);

    StaticString<64> email;
    email = TextOf(EMAIL);
    if (email != std::string_view{s.email}) {
      s.email = email;
      Profile::Set("XCThermEmail", s.email.c_str());
      changed = true;
    }

    /* the password goes to the credential store, the profile holds only
       its reference */
    StaticString<64> password;
    password = TextOf(PASSWORD);
    if (password != std::string_view{s.password}) {
      s.password = password;
      if (!Profile::SetAccountPassword(Profile::GetMap(), "XCThermPassword",
                                       password.c_str()))
        LogString("xctherm: the password could not be stored");
      changed = true;
    }

    unsigned model = s.model < 2 ? s.model : 0;
    if (SaveValueEnum(REGION, model)) {
      s.model = model;
      Profile::SetUnsigned("XCThermModel", model);
      changed = true;
    }

    /* new credentials end the session, a new model drops the index */
    XCTherm::PrepareWhenIdle(s, false);
  } catch (...) {
    LogError(std::current_exception());
  }

  _changed |= changed;
  return true;
}

std::unique_ptr<Widget>
CreateXCThermConfigPanel()
{
  return std::make_unique<XCThermConfigPanel>(UIGlobals::GetDialogLook());
}
