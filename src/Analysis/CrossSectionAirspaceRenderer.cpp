#include "CrossSectionAirspaceRenderer.hpp"
#include "Gauges/Charts/ChartRenderer.hpp"
#include "MovingMap/AirspaceFillRenderer.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceVisibility.hpp"
#include "Geodata/Airspace/AirspaceVisitor.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/AirspaceLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>

unsigned
GetCrossSectionFillRects(const PixelRect &box, bool padding, int band,
                         PixelRect out[4]) noexcept
{
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (!padding || !(band < w / 2 && band < h / 2)) {
    out[0] = box;
    return 1;
  }

  out[0] = {box.left, box.top, box.left + band, box.bottom};
  out[1] = {box.right - band, box.top, box.right, box.bottom};
  out[2] = {box.left + band, box.top, box.right - band, box.top + band};
  out[3] = {box.left + band, box.bottom - band, box.right - band, box.bottom};
  return 4;
}

std::pair<int, int>
GetCrossSectionLabelSpan(int x1, int x2, int padding, int text_width) noexcept
{
  const int left = x1 + padding, right = x2 - padding;
  if (right <= left)
    return {left, 0};
  const int width = right - left;
  if (text_width <= width)
    return {left + (width - text_width) / 2, width - (width - text_width) / 2};
  return {left, width};
}

namespace {

class AirspaceIntersectionVisitorSlice final
  : public AirspaceIntersectionVisitor {
  ChartRenderer &chart;
  Canvas &canvas;
  const AirspaceLook &look;
  const AirspaceRendererSettings &settings;
  const AirspaceVisibility visibility;
  const AircraftState state;
  const GeoPoint start;

public:
  AirspaceIntersectionVisitorSlice(ChartRenderer &_chart,
                                   const AirspaceLook &_look,
                                   const AirspaceRendererSettings &_settings,
                                   const AirspaceWarningConfig &warnings,
                                   const AircraftState &_state,
                                   const GeoPoint &_start) noexcept
    :chart(_chart), canvas(_chart.GetCanvas()), look(_look),
     settings(_settings), visibility(_settings, warnings, _state),
     state(_state), start(_start) {}

  void Visit(ConstAirspacePtr airspace) override {
    if (airspace != nullptr)
      Render(*airspace);
  }

private:
  void Render(const AbstractAirspace &airspace) {
    if (intersections.empty() || !visibility(airspace))
      return;

    const unsigned kind =
      std::min(unsigned(airspace.GetClassOrType()), AIRSPACECLASSCOUNT - 1);

    const int top = chart.ScreenY(airspace.GetTop().GetAltitude(state));
    const AirspaceAltitude &base = airspace.GetBase();
    /* a base on the surface reaches down to height 0 */
    const bool surface = base.IsTerrain() ||
      (base.reference == AltitudeDatum::MSL && base.altitude <= 0);
    const int bottom = chart.ScreenY(surface ? 0. : base.GetAltitude(state));

    int min_x = INT_MAX, max_x = INT_MIN;
    for (const auto &[p1, p2] : intersections) {
      const int x1 = chart.ScreenX(start.Distance(p1));
      const int x2 = p1 == p2
        ? chart.ScreenX(chart.GetX().max)
        : chart.ScreenX(start.Distance(p2));
      RenderBox({std::min(x1, x2), top, std::max(x1, x2), bottom}, kind);
      min_x = std::min({min_x, x1, x2});
      max_x = std::max({max_x, x1, x2});
    }

    const std::string &name = airspace.GetName();
    if (name.empty() || min_x >= max_x)
      return;
    const int padding = int(Layout::GetTextPadding());
    const PixelSize size = canvas.CalcTextSize(name);
    const auto [x, width] =
      GetCrossSectionLabelSpan(min_x, max_x, padding, int(size.width));
    if (width <= 0)
      return;
    canvas.SetBackgroundTransparent();
    canvas.SetTextColor(COLOR_BLACK);
    canvas.DrawClippedText({x, (top + bottom - int(size.height)) / 2},
                           {unsigned(width), size.height}, name);
  }

  void RenderBox(const PixelRect &box, unsigned kind) {
    const AirspaceClassRendererSettings &c = settings.classes[kind];
    if (c.fill_mode != 2) {
      PixelRect rects[4];
      const unsigned n =
        GetCrossSectionFillRects(box, c.fill_mode == 1,
                                 std::max(ChartScaleSize(10), 1), rects);
      OpenGL::EnableAlphaBlend();
      for (unsigned i = 0; i < n; ++i)
        canvas.DrawFilledRectangle(rects[i],
                                   look.classes[kind].fill_color.WithAlpha(90));
      glDisable(GL_BLEND);
    }

    Pen pen;
    if (settings.black_outline)
      pen = Pen(1, COLOR_BLACK);
    else if (c.border_width > 0)
      pen = look.classes[kind].border_pen;
    if (pen.IsDefined()) {
      canvas.Select(pen);
      canvas.SelectHollowBrush();
      canvas.DrawRectangle(box);
    }
  }
};

} // namespace

void
DrawCrossSectionAirspaces(ChartRenderer &chart, const AirspaceLook &look,
                          const Airspaces &airspaces, const GeoPoint &start,
                          const GeoVector &vector,
                          const CrossSectionRenderer &renderer)
{
  const MapSettings &map = renderer.GetMapSettings();
  if (!map.airspace.enable || !start.IsValid() || !(vector.distance > 0))
    return;

  if (look.name_font != nullptr)
    chart.GetCanvas().Select(*look.name_font);

  AirspaceIntersectionVisitorSlice visitor(
    chart, look, map.airspace, renderer.GetComputerSettings().airspace,
    ToAircraftState(renderer.GetBasic(), renderer.GetCalculated()), start);
  airspaces.VisitIntersecting(start, vector.EndPoint(start), true, visitor);
}

CrossSectionRenderer::AirspaceDrawer
MakeCrossSectionAirspaceDrawer(const AirspaceLook &look,
                               const Airspaces &airspaces)
{
  return [&look, &airspaces](ChartRenderer &chart, const GeoPoint &start,
                             const GeoVector &vector,
                             const CrossSectionRenderer &renderer) {
    DrawCrossSectionAirspaces(chart, look, airspaces, start, vector,
                              renderer);
  };
}
