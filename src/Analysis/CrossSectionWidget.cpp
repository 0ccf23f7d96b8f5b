#include "CrossSectionWidget.hpp"
#include "CrossSectionAirspaceRenderer.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Look/CrossSectionLook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

double
GetCrossSectionLength(unsigned width, double scale) noexcept
{
  if (!(scale > 0))
    return 200000;
  const double length = width / scale;
  return std::isfinite(length) ? std::clamp(length, 5000., 200000.) : 200000;
}

CrossSectionWindow::CrossSectionWindow(const CrossSectionLook &look,
                                       const ChartLook &chart_look,
                                       const AirspaceLook &_airspace_look,
                                       bool _inverse) noexcept
  :renderer(look, chart_look, _inverse), airspace_look(_airspace_look),
   inverse(_inverse) {}

void
CrossSectionWindow::SetData(const CrossSectionData &_data) noexcept
{
  renderer.SetTerrain(_data.terrain);
  if (_data.airspaces != data.airspaces)
    renderer.SetAirspaces(_data.airspaces != nullptr
                          ? MakeCrossSectionAirspaceDrawer(airspace_look,
                                                           *_data.airspaces)
                          : CrossSectionRenderer::AirspaceDrawer{});
  data = _data;
}

void
CrossSectionWindow::OnPaintBuffer(Canvas &canvas)
{
  const PixelRect rc = canvas.GetRect();
  GLboolean was_enabled = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  SetScissor(rc);
  glEnable(GL_SCISSOR_TEST);

  canvas.Clear(inverse ? COLOR_BLACK : COLOR_WHITE);
  renderer.Draw(canvas, rc);

  glScissor(box[0], box[1], box[2], box[3]);
  if (!was_enabled)
    glDisable(GL_SCISSOR_TEST);
}

CrossSectionWidget::CrossSectionWidget(UIBlackboard &_blackboard,
                                       const CrossSectionLook &_look,
                                       const ChartLook &_chart_look,
                                       const AirspaceLook &_airspace_look,
                                       bool _inverse,
                                       DataSource _data_source) noexcept
  :blackboard(_blackboard), look(_look), chart_look(_chart_look),
   airspace_look(_airspace_look), inverse(_inverse),
   data_source(std::move(_data_source)) {}

CrossSectionWidget::~CrossSectionWidget() noexcept
{
  if (listening)
    blackboard.RemoveListener(*this);
}

void
CrossSectionWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  auto window = std::make_unique<CrossSectionWindow>(look, chart_look,
                                                     airspace_look, inverse);
  WindowStyle style;
  style.Hide();
  window->Create(&parent, rc, style);
  SetWindow(std::move(window));
}

void
CrossSectionWidget::Show(const PixelRect &rc)
{
  WindowWidget::Show(rc);
  Update();
  if (!listening) {
    blackboard.AddListener(*this);
    listening = true;
  }
}

void
CrossSectionWidget::Hide() noexcept
{
  WindowWidget::Hide();
  if (listening) {
    blackboard.RemoveListener(*this);
    listening = false;
  }
}

void
CrossSectionWidget::OnCalculatedUpdate(const MoreData &, const DerivedInfo &)
{
  Update();
}

void
CrossSectionWidget::Update() noexcept
{
  CrossSectionWindow &window = GetCrossSectionWindow();
  if (data_source)
    window.SetData(data_source());
  CrossSectionRenderer &renderer = window.GetRenderer();
  const MapSettings &map = blackboard.GetUISettings().map;
  renderer.ReadBlackboard(blackboard.Basic(), blackboard.Calculated(),
                          blackboard.GetComputerSettings(), map);
  renderer.UpdateFromTrack(GetCrossSectionLength(window.GetWidth(),
                                                 map.cruise_scale));
  window.Invalidate();
}
