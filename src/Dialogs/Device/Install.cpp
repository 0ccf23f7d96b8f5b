#include "Install.hpp"
#include "DeviceListDialog.hpp"
#include "Device/Driver/FlightDownload.hpp"
#include "Device/Driver/Vega/VegaDialogs.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <string_view>

namespace {

void
OnDeviceEvent(std::string_view argument)
{
  if (argument != "list" || backend_components == nullptr)
    return;
  ShowDeviceList(backend_components->devices.get());
}

std::optional<unsigned>
PickFlight(const char *caption, const std::vector<std::string> &items,
           unsigned selected)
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
                                row_height, renderer);
  if (result < 0 || unsigned(result) >= items.size())
    return std::nullopt;
  return unsigned(result);
}

} // namespace

void
InstallDeviceDialogs() noexcept
{
  InputEvents::InstallEventSeam("Device", OnDeviceEvent);
  pick_flight_to_download.Install(PickFlight);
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
