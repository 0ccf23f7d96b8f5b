#include "InstallHooks.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/GaugeInstall.hpp"
#include "Shell/Main.hpp"
#include "Shell/WeatherGlue.hpp"
#include "DeviceDriver/InstallDeviceDriverHooks.hpp"
#include "FlightData/Settings/UISettings.hpp"

void
InstallProgramHooks() noexcept
{
  GetCommandLineTouchScreen() =
    CommandLineTouchScreen(GetCommandLineOptions().touch_mode);

  /* in layer order, lowest first */
  ShellHooks::InstallFoundationHooks();
  ShellHooks::InstallNetClientHooks();
  ShellHooks::InstallToolkitHooks();
  ShellHooks::InstallFlightDataBlackboardHooks();
  ShellHooks::InstallDeviceHooks();
  ShellHooks::InstallFormsHooks();
  ShellHooks::InstallGeodataHooks();
  /* the device slots find their drivers and the spectate port */
  InstallDeviceDriverHooks();
  ShellHooks::InstallGlideComputerHooks();
  InstallGauges();
  ShellHooks::InstallInfoBoxesHooks();
  ShellHooks::InstallMovingMapHooks();
  ShellHooks::InstallStorageHooks();
  InstallWeatherHooks();
  ShellHooks::InstallShellHooks();
}
