#include "ConfigPanel.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Profile/CredentialStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <string_view>

namespace {

/** Plain FTP sends the login in clear: the page says so while such a
    login is set. */
bool
IsPlainFtpLogin(const WeatherSettings::PCMet &settings) noexcept
{
  return std::string_view{settings.ftp_url.c_str()}.starts_with("ftp://") &&
    !settings.ftp_password.empty();
}

class PCMetConfigPanel final : public RowFormWidget {
  enum Rows : unsigned {
    USERNAME,
    PASSWORD,
    FORECAST_TEMPERATURE,
  };

  const bool forecast_temperature_row;

public:
  PCMetConfigPanel(const DialogLook &look, bool _forecast_temperature_row) noexcept
    :RowFormWidget(look), forecast_temperature_row(_forecast_temperature_row) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

WeatherSettings *
GetWeather() noexcept
{
  ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  return settings != nullptr ? &settings->weather : nullptr;
}

const char *
TextOf(const RowFormWidget &form, unsigned row) noexcept
{
  const char *text = form.GetDataField(row).GetAsString();
  return text != nullptr ? text : "";
}

void
PCMetConfigPanel::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  static WeatherSettings none{};
  const WeatherSettings *weather = GetWeather();
  if (weather == nullptr)
    weather = &none;

  AddText(TranslateText("pc_met Username"), "",
          weather->pcmet.username.c_str());
  AddPassword(TranslateText("pc_met Password"), "",
              weather->pcmet.password.c_str());

  if (forecast_temperature_row)
    AddBoolean(TranslateText("Max. temp. from forecast"),
               TranslateText("Fill Max. temp. in the flight setup from the day's DWD forecast for the nearest MOSMIX station.  Needs a position fix, and fetches once a day; no account."),
               weather->mosmix_forecast_temperature);

  if (IsPlainFtpLogin(weather->pcmet))
    AddReadOnly(TranslateText("Vertical wind"),
                TranslateText("The FTP address begins with \"ftp://\": user name and password for the vertical wind files travel unencrypted.  An \"ftps://\" address encrypts them."),
                TranslateText("FTP login not encrypted"));
}

bool
PCMetConfigPanel::Save(bool &_changed) noexcept
{
  WeatherSettings *weather = GetWeather();
  if (weather == nullptr)
    return true;

  auto &pcmet = weather->pcmet;
  bool changed = false;

  try {
    StaticString<64> username;
    username = TextOf(*this, USERNAME);
    if (username != std::string_view{pcmet.username}) {
      pcmet.username = username;
      Profile::Set("PCMetUsername", pcmet.username.c_str());
      changed = true;
    }

    /* into the credential store: the profile gets a reference only */
    StaticString<64> password;
    password = TextOf(*this, PASSWORD);
    if (password != std::string_view{pcmet.password}) {
      pcmet.password = password;
      if (!Profile::SetAccountPassword(Profile::GetMap(), "PCMetPassword",
                                       password.c_str()))
        LogString("pc_met: the password could not be stored");
      changed = true;
    }

    if (forecast_temperature_row)
      changed |= SaveValueBooleanToProfile(FORECAST_TEMPERATURE,
                                           "MosmixForecastTemperature",
                                           weather->mosmix_forecast_temperature);
  } catch (...) {
    LogError(std::current_exception());
  }

  _changed |= changed;
  return true;
}

} // namespace

std::unique_ptr<Widget>
CreatePCMetConfigPanel(bool forecast_temperature_row)
{
  return std::make_unique<PCMetConfigPanel>(UIGlobals::GetDialogLook(),
                                            forecast_temperature_row);
}

std::unique_ptr<Widget>
CreatePCMetConfigPage()
{
  return CreatePCMetConfigPanel(true);
}
