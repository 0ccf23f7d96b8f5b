#include "RaspMap.hpp"
#include "RaspRenderer.hpp"
#include "RaspSelection.hpp"
#include "RaspStyle.hpp"
#include "Weather/Selection.hpp"
#include "MovingMap/MapItem.hpp"
#include "MovingMap/MapItemList.hpp"
#include "MovingMap/MapUIState.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/Units/Unit.hpp"

using namespace WeatherMapOverlay;

namespace {

struct RaspMapState {
  std::shared_ptr<RaspStore> store;
  std::unique_ptr<RaspRenderer> renderer;
  /** the renderer drew the last frame */
  bool shown = false;
};

RaspMapState &
Map() noexcept
{
  static RaspMapState state;
  return state;
}

} // namespace

std::shared_ptr<RaspStore>
GetMapRaspStore() noexcept
{
  return Map().store;
}

void
SetMapOverlay(std::shared_ptr<RaspStore> store)
{
  auto &m = Map();
  m.renderer.reset();
  m.shown = false;
  m.store = std::move(store);

  auto &s = GetRaspSelection();
  if (m.store == nullptr || s.field >= int(m.store->GetItemCount()))
    s.field = -1;
}

RaspRenderer *
GetMapRaspRenderer() noexcept
{
  auto &m = Map();
  return m.shown ? m.renderer.get() : nullptr;
}

void
RenderRasp(Canvas &canvas, const WindowProjection &projection,
           const MapUIState &ui)
{
  auto &m = Map();
  m.shown = false;
  if (m.store == nullptr)
    return;

  const int count = int(m.store->GetItemCount());
  const int field = ui.rasp_field;
  if (m.renderer != nullptr &&
      (field < 0 || field >= count || field != m.renderer->GetField()))
    m.renderer.reset();

  if (field < 0 || field >= count)
    return;

  const auto &s = GetRaspSelection();
  const BrokenTime now = GetCurrentRaspTime();
  const BrokenTime current = s.time_auto ? now : BrokenTime::Invalid();
  const BrokenTime requested = s.time;
  if (!m.store->IsTimeAvailable(field, s.time_auto, requested, current))
    return;

  if (m.renderer == nullptr)
    m.renderer = std::make_unique<RaspRenderer>(m.store, field);
  m.renderer->SetTime(requested);

  NullOperationEnvironment env;
  m.renderer->Update(now, env);

  const MapSettings *settings = get_map_settings();
  const int contrast = settings != nullptr ? settings->terrain.contrast : 0;
  const int brightness = settings != nullptr ? settings->terrain.brightness : 0;
  const int contours = settings != nullptr ? settings->rasp_contours : 0;
  const unsigned opacity = settings != nullptr
    ? settings->rasp_layer_opacity : 70;

  if (m.renderer->Generate(projection, contrast, brightness, contours)) {
    m.renderer->Draw(canvas, projection, float(opacity) * 0.01f);
    m.shown = true;
  }
}

std::optional<RaspValue>
RaspValueAt(const GeoPoint &location) noexcept
{
  const RaspRenderer *r = GetMapRaspRenderer();
  if (r == nullptr || !r->IsInside(location))
    return std::nullopt;
  const auto value = r->GetValue(location);
  return RaspValue{value.value_or(0), r->GetStyle().unit_group,
                   value.has_value()};
}

void
AddRaspMapItem(MapItemList &list, const GeoPoint &location)
{
  const RaspRenderer *r = GetMapRaspRenderer();
  if (list.full() || r == nullptr)
    return;
  const auto value = RaspValueAt(location);
  if (!value)
    return;
  list.Append(new RaspMapItem(r->GetFieldName(),
                              {value->value, UnitGroup(value->unit_group),
                               value->valid}));
}

void
ClearRaspMap() noexcept
{
  auto &m = Map();
  m.renderer.reset();
  m.store.reset();
  m.shown = false;
}
