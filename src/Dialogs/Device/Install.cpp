#include "Install.hpp"
#include "DeviceListDialog.hpp"
#include "DeviceDriver/FlightDownload.hpp"
#include "DeviceDriver/FLARM/FlarmSetup.hpp"
#include "DeviceDriver/FLARM/ManageFLARM.hpp"
#include "DeviceDriver/Vega/VegaDialogs.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void
OnDeviceEvent(std::string_view argument)
{
  if (argument != "list" || backend_components == nullptr)
    return;
  ShowDeviceList(backend_components->devices.get());
}

/** A list of one-line texts; the row picked, or nothing. */
std::optional<unsigned>
PickTextRow(const char *caption, const std::vector<std::string> &items,
            unsigned selected, ItemHelpCallback item_help = {})
{
  if (items.empty())
    return std::nullopt;

  TextRowRenderer row_renderer;
  const unsigned row_height =
    row_renderer.CalculateLayout(UIGlobals::GetDialogLook().text_font);
  FunctionListItemRenderer renderer{
    [&](Canvas &canvas, const PixelRect &rc, unsigned i) {
      row_renderer.DrawTextRow(canvas, rc, items[i]);
    }, row_height};

  const int result = ListPicker(caption, unsigned(items.size()),
                                selected < items.size() ? selected : 0,
                                row_height, renderer, false, nullptr,
                                std::move(item_help));
  if (result < 0 || unsigned(result) >= items.size())
    return std::nullopt;
  return unsigned(result);
}

std::optional<unsigned>
PickFlight(const char *caption, const std::vector<std::string> &items,
           unsigned selected)
{
  return PickTextRow(caption, items, selected);
}

/* the FLARM's built-in collision scenarios, each with its help text */
std::optional<unsigned>
PickFlarmScenario()
{
  std::vector<std::string> items;
  for (const auto &s : flarm_scenarios)
    items.push_back(std::to_string(s.number) + " - " + TranslateText(s.title));

  const auto i = PickTextRow(TranslateText("Simulation scenario"), items, 0,
                             [](unsigned i) -> const char * {
                               return TranslateText(flarm_scenarios[i].help);
                             });
  if (!i)
    return std::nullopt;
  return flarm_scenarios[*i].number;
}

} // namespace

void
InstallDeviceDialogs() noexcept
{
  InputEvents::InstallEventSeam("Device", OnDeviceEvent);
  pick_flight_to_download.Install(PickFlight);
  pick_flarm_scenario.Install(PickFlarmScenario);
  write_to_vega_slots.Install([](const char *sentence,
                                 OperationEnvironment &env) {
    if (backend_components != nullptr && backend_components->devices)
      backend_components->devices->VegaWriteNMEA(sentence, env);
  });
  InputEvents::InstallEventSeam("AdjustVarioFilter xdemo",
                                [](std::string_view) {
                                  ShowVegaDemoDialog();
                                });
}
