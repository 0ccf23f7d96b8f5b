#include "WeatherConfigPanel.hpp"
#include "Weather/Selection.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "NetTracking/TIM/TIMClient.hpp"

#include <string>

WeatherConfigPanel::WeatherConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
WeatherConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const ComputerSettings *settings =
    WeatherMapOverlay::get_computer_settings();

  const std::string help =
    std::string{TranslateText("Show thermal locations downloaded from Thermal Information Map")} +
    " (" + TIM::DEFAULT_BASE_URL + ").";
  AddBoolean(TranslateText("Thermal Information Map"), help.c_str(),
             settings != nullptr && settings->weather.enable_tim);
}

bool
WeatherConfigPanel::Save(bool &_changed) noexcept
try {
  ComputerSettings *settings = WeatherMapOverlay::get_computer_settings();
  if (settings == nullptr)
    return true;

  if (SaveValueBooleanToProfile(ENABLE_TIM, "EnableThermalInformationMap",
                                settings->weather.enable_tim))
    _changed = true;
  return true;
} catch (...) {
  return false;
}

std::unique_ptr<Widget>
CreateWeatherConfigPanel()
{
  return std::make_unique<WeatherConfigPanel>();
}
