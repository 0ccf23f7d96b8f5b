#include "WeGlideAircraft.hpp"
#include "Shell/Components.hpp"
#include "NetClient/Curl/Global.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/Progress/JobDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Look/DialogLook.hpp"

#include <cstdio>
#include <string>

WeGlideAircraftRenderer::WeGlideAircraftRenderer(const WeGlide::AircraftList &_list) noexcept
  :list(_list), height(row.CalculateLayout(UIGlobals::GetDialogLook().text_font))
{
}

void
FormatAircraftRow(char (&buffer)[128], const WeGlide::AircraftType &type) noexcept
{
  std::snprintf(buffer, sizeof(buffer), "%s (%u)", type.name, unsigned(type.id));
  CropIncompleteUTF8(buffer);
}

void
WeGlideAircraftRenderer::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                     unsigned index) noexcept
{
  if (index >= list.size())
    return;
  char buffer[128];
  FormatAircraftRow(buffer, list[index]);
  row.DrawTextRow(canvas, rc, buffer);
}

unsigned
FindAircraftIndex(const WeGlide::AircraftList &list, std::uint32_t id) noexcept
{
  for (unsigned i = 0; i < list.size(); ++i)
    if (list[i].id == id)
      return i;
  return 0;
}

static Co::Task<void>
DownloadInto(CurlGlobal &curl, std::string base_url, ProgressListener &progress,
             WeGlide::AircraftList &out)
{
  out = co_await WeGlide::DownloadAircraftList(curl, base_url.c_str(), progress);
}

WeGlide::AircraftList
DownloadWeGlideAircraftList()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (global_curl == nullptr || main == nullptr)
    return {};

  PluggableOperationEnvironment env;
  WeGlide::AircraftList list;
  try {
    const std::string base_url{GetComputerSettings().logger.weglide.api_base_url.c_str()};
    if (!ShowCoDialog(*main, UIGlobals::GetDialogLook(),
                      TranslateText("Download"),
                      DownloadInto(*global_curl, base_url, env, list), &env,
                      global_curl->GetEventLoop()))
      return {};
  } catch (...) {
    ShowError(std::current_exception(), TranslateText("WeGlide Type"));
    return {};
  }
  return list;
}

bool
PickWeGlideAircraftType(std::uint32_t &id)
{
  WeGlide::AircraftList list = WeGlide::LoadAircraftList();
  if (list.empty())
    list = DownloadWeGlideAircraftList();
  if (list.empty())
    return false;

  while (true) {
    WeGlideAircraftRenderer renderer{list};
    const int result = ListPicker(TranslateText("Select WeGlide Type"),
                                  list.size(), FindAircraftIndex(list, id),
                                  renderer.GetRowHeight(), renderer, false,
                                  nullptr, {}, TranslateText("Refresh"));
    if (result == -2) {
      /* a failed or cancelled download keeps the list shown */
      auto fresh = DownloadWeGlideAircraftList();
      if (!fresh.empty())
        list = std::move(fresh);
      continue;
    }

    if (result < 0 || unsigned(result) >= list.size())
      return false;

    const std::uint32_t chosen = list[result].id;
    const bool changed = chosen != id;
    id = chosen;
    return changed;
  }
}
