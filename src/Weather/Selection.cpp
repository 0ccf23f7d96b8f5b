#include "Selection.hpp"
#include "OverlayKind.hpp"
#include "FlightData/Settings/PageSettings.hpp"
#include "Foundation/Util/TruncateString.hpp"

namespace {

WeatherMapSelection &
Selection() noexcept
{
  static WeatherMapSelection selection;
  return selection;
}

bool
IsEmptyLayout(const PageLayout &layout) noexcept
{
  PageLayout empty;
  empty.SetUndefined();
  return layout == empty;
}

} // namespace

const WeatherMapSelection &
GetWeatherMapSelection() noexcept
{
  return Selection();
}

void
UpdateWeatherOverlaySelection()
{
  using namespace WeatherMapOverlay;
  WeatherMapSelection &s = Selection();
  s = WeatherMapSelection{};

  const PageLayout *current = get_current_page();
  const PageLayout *effective = get_effective_layout();
  if (effective == nullptr)
    effective = current;
  if (effective == nullptr)
    return;

  const bool temporary = current != nullptr && effective != current;
  const bool empty_temporary = temporary && IsEmptyLayout(*effective);

  const PageLayout *source = effective;
  if (empty_temporary && IsMapLikeMain(current->main) && current->overlay != 0)
    source = current;

  s.kind = IsMapLikeMain(source->main) && source->overlay <= MAX_WEATHER_OVERLAY_KIND
    ? source->overlay : 0;

  const PageLayout *base = empty_temporary && IsMapLikeMain(current->main)
    ? current : effective;
  s.base_map = IsMapLikeMain(base->main) ? base->base_map : 0;

  if (s.kind != 0)
    make_page_title(*source, s.title, sizeof(s.title), true);
}
