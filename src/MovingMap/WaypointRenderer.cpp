#include "WaypointRenderer.hpp"
#include "WaypointIconRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Units/Units.hpp"
#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/AbstractTask.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Points/TaskWaypoint.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/TaskInterface.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/WaypointLook.hpp"
#include "Gauges/TextInBox.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Text/TextClip.hpp"
#include "Toolkit/Text/TextAtlas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Canvas/Shaders.hpp"
#include "Toolkit/Canvas/Shadow.hpp"
#include "Toolkit/Canvas/GLTexture.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Canvas/Clip.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <climits>

double
VisibleWaypoints::GetScaleLimit(const Waypoint &waypoint) noexcept
{
  if (waypoint.IsLandable())
    return 20000;
  if (waypoint.type == Waypoint::Type::TransmitterMast)
    return 5000;
  return 10000;
}

bool
VisibleWaypoints::Add(const WindowProjection &projection,
                      const WaypointPtr &waypoint, bool in_task)
{
  if (list.size() >= MAX)
    return false;

  /* a task point in range comes again from the range query: the first
     one, with its task icon, stays */
  const std::uint32_t id = waypoint->id;
  const auto i = std::lower_bound(ids.begin(), ids.end(), id);
  if (id != 0 && i != ids.end() && *i == id)
    return false;

  if (!in_task && projection.GetMapScale() > GetScaleLimit(*waypoint))
    return false;

  const auto point = projection.GeoToScreenIfVisible(waypoint->location);
  if (!point)
    return false;

  if (id != 0)
    ids.insert(i, id);

  VisibleWaypoint &v = list.emplace_back();
  v.waypoint = waypoint;
  v.point = *point;
  v.in_task = in_task;
  return true;
}

void
VisibleWaypoints::AddInRange(const WindowProjection &projection,
                             const Waypoints &waypoints)
{
  waypoints.VisitWithinRange(projection.GetGeoScreenCenter(),
                             projection.GetScreenDistanceMeters(),
                             [&](const WaypointPtr &w) {
                               Add(projection, w, false);
                             });
}

namespace {

const GlidePolar &
ChoosePolar(const DerivedInfo &calculated, const PolarSettings &polar_settings,
            const TaskBehaviour &task_behaviour) noexcept
{
  return task_behaviour.route_planner.reach_polar_mode ==
    RoutePlannerConfig::PolarMode::Task
    ? calculated.glide_polar_task
    : polar_settings.glide_polar_task;
}

GlideState
MakeGlideState(const Waypoint &w, const MoreData &basic, double safety,
               const SpeedVector &wind) noexcept
{
  return GlideState(GeoVector(basic.location.Distance(w.location), basic.location.Bearing(w.location)),
                    w.elevation + safety, basic.nav_altitude, wind);
}

} // namespace

WaypointReachability
ComputeWaypointReachability(const Waypoint &w, const MoreData &basic,
                            const DerivedInfo &calculated,
                            const PolarSettings &polar_settings,
                            const TaskBehaviour &task_behaviour,
                            const ProtectedRoutePlanner *route_planner,
                            WaypointReach *reach_r)
{
  if (!CountsAsLandable(w) || !w.HasElevation())
    return WaypointReachability::NONE;

  WaypointReach dummy;
  WaypointReach &reach = reach_r != nullptr ? *reach_r : dummy;
  const double safety = task_behaviour.safety_height_arrival;
  const bool have_fix = basic.location_available && basic.HasAltitude();
  const SpeedVector wind = calculated.wind_available
    ? calculated.wind : SpeedVector::Zero();
  const GlidePolar &polar =
    ChoosePolar(calculated, polar_settings, task_behaviour);

  WaypointReachability state = WaypointReachability::NONE;
  if (route_planner != nullptr && route_planner->HasTerrainReach()) {
    const auto mode = task_behaviour.route_planner.reach_calc_mode;
    const double required = w.elevation + safety;
    const ReachResult r =
      route_planner->FindPositiveArrival(AGeoPoint(w.location, required));
    if (!r.IsValid())
      return WaypointReachability::NONE;
    reach.straight = int(r.direct - required);
    reach.terrain = int(r.terrain - required);
    reach.terrain_valid = r.terrain_valid == ReachResult::Validity::Valid;
    state = WaypointReachability(LandableReachability(r, int(required), mode));
  } else if (have_fix) {
    const GlideResult result =
      MacCreadySolve(task_behaviour.glide, polar,
                     MakeGlideState(w, basic, safety, wind));
    reach.straight = int(result.altitude_difference);
    reach.terrain = 0;
    reach.terrain_valid = false;
    state = result.IsOk() && result.altitude_difference >= 0
      ? WaypointReachability::REACHABLE
      : WaypointReachability::UNREACHABLE;
  }

  /* what fails the glide may still be reached at MacCready 0 */
  if (have_fix && state == WaypointReachability::UNREACHABLE &&
      polar.IsReachable(MakeGlideState(w, basic, safety, wind)))
    state = WaypointReachability::MARGINAL;
  return state;
}

void
VisibleWaypoints::CalculateReach(const MoreData &basic,
                                 const DerivedInfo &calculated,
                                 const PolarSettings &polar_settings,
                                 const TaskBehaviour &task_behaviour,
                                 const ProtectedRoutePlanner *route_planner)
{
  for (VisibleWaypoint &v : list)
    v.state = ComputeWaypointReachability(*v.waypoint, basic, calculated,
                                          polar_settings, task_behaviour,
                                          route_planner, &v.reach);
}

namespace {

bool
IsReachableState(WaypointReachability state) noexcept
{
  return state == WaypointReachability::STRAIGHT ||
    state == WaypointReachability::REACHABLE;
}

/** Adds the waypoints of the active task as in task. */
class TaskWaypointAdder final : public TaskPointConstVisitor {
  VisibleWaypoints &visible;
  const WindowProjection &projection;

public:
  TaskWaypointAdder(VisibleWaypoints &_visible,
                    const WindowProjection &_projection) noexcept
    :visible(_visible), projection(_projection) {}

  void Visit(const TaskWaypoint &point) override {
    visible.Add(projection, point.GetWaypointPtr(), true);
  }
};

} // namespace

std::uint8_t
WaypointLabelStyleFor(const WaypointRendererSettings &settings,
                      const VisibleWaypoint &v) noexcept
{
  using namespace WaypointLabelStyle;
  const Waypoint &w = *v.waypoint;
  if (w.IsLandable() && IsReachableState(v.state))
    return (settings.landable_render_mode & STYLE_MASK) | KEEP_INSIDE | BOLD;
  if (v.in_task)
    return 3 | BOLD;
  if (w.flags.watched)
    return 2 | KEEP_INSIDE;
  return 0;
}

PixelPoint
WaypointLabelPosition(const WaypointRendererSettings &settings,
                      const VisibleWaypoint &v) noexcept
{
  const bool wide = (IsReachableState(v.state) &&
                     settings.landable_style == 0) ||
    settings.vector_landable_rendering;
  return {v.point.x + (wide ? 10 : 5), v.point.y};
}

void
WaypointRenderer::Render(Canvas &canvas, const WindowProjection &projection,
                         const WaypointRendererSettings &settings,
                         const PolarSettings &polar_settings,
                         const TaskBehaviour &task_behaviour,
                         const MoreData &basic, const DerivedInfo &calculated,
                         const ProtectedTaskManager *task,
                         const ProtectedRoutePlanner *route_planner,
                         WaypointLabelList &labels)
{
  labels.Clear();
  visible.Clear();
  if (waypoints == nullptr || waypoints->IsEmpty())
    return;

  bool task_valid = false;
  if (task != nullptr) {
    const ProtectedTaskManager::Lease lease(*task);
    task_valid = lease->GetStats().task_valid;
    if (const AbstractTask *active = lease->GetActiveTask()) {
      TaskWaypointAdder adder(visible, projection);
      active->AcceptTaskPointVisitor(adder);
    }
  }

  visible.AddInRange(projection, *waypoints);
  visible.CalculateReach(basic, calculated, polar_settings, task_behaviour,
                         route_planner);

  WaypointIconRenderer icons(settings, look, canvas,
                             projection.GetMapScale() > 4000,
                             projection.GetScreenAngle());
  icons.SetBatch(batching ? &batch : nullptr);

  WaypointArrivalContext context;
  context.has_altitude = basic.location_available &&
    basic.HasAltitude();
  context.altitude = basic.nav_altitude;
  context.safety_height = task_behaviour.safety_height_arrival;
  context.altitude_unit = Units::GetUserAltitudeUnit();

  for (const VisibleWaypoint &v : visible) {
    const Waypoint &w = *v.waypoint;
    icons.Draw(w, v.point, v.state, v.in_task);

    if (!WantsWaypointLabel(settings.label_selection, w, v.in_task,
                            task_valid))
      continue;

    const double distance = context.has_altitude
      ? basic.location.Distance(w.location) : 0.;
    const std::string text =
      WaypointLabelText(settings, w, v.state, v.reach, distance, context);
    const PixelPoint p = WaypointLabelPosition(settings, v);
    labels.Add(text.c_str(), p.x, p.y, WaypointLabelStyleFor(settings, v),
               v.state != WaypointReachability::NONE
               ? std::optional<int>(v.reach.straight) : std::nullopt,
               v.in_task, w.IsAirport(), w.IsLandable(), w.flags.watched);
  }
  batch.Flush(canvas);

  labels.Sort();
}

namespace {

/** A label that passed the block, where it goes. */
struct PlacedLabel {
  const Font *font;
  const char *name;
  PixelPoint anchor, point;
  PixelRect box;
  TextInBoxMode mode;
};

TextInBoxMode
LabelMode(std::uint8_t style) noexcept
{
  TextInBoxMode mode;
  mode.shape = style & WaypointLabelStyle::STYLE_MASK;
  mode.align = TextInBoxMode::LEFT;
  mode.vertical = TextInBoxMode::BELOW;
  mode.move_in_view = (style & WaypointLabelStyle::KEEP_INSIDE) != 0;
  return mode;
}

const Font *
LabelFont(const WaypointLook &look, std::uint8_t style) noexcept
{
  return (style & WaypointLabelStyle::BOLD) != 0 ? look.bold_font : look.font;
}

/** Whether two placed boxes share a pixel, their outlines included. */
bool
Touch(const PixelRect &a, const PixelRect &b) noexcept
{
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
    b.top <= a.bottom;
}

/** Whether the label's box and text go into the shared calls: shadows
    and halos are drawn label by label. */
bool
Batchable(const TextInBoxMode &mode) noexcept
{
  return mode.shape != TextInBoxMode::PILL &&
    mode.shape != TextInBoxMode::OUTLINED &&
    mode.shape != TextInBoxMode::OUTLINED_INVERTED;
}

/** One call of the texts' quads from the atlas, in black. */
void
FlushTexts(std::vector<BulkPixelPoint> &vertices,
           std::vector<GLfloat> &texcoords)
{
  const GLTexture *texture = TextAtlas::GetTexture();
  if (!vertices.empty() && texture != nullptr) {
    UseAlphaProgram(COLOR_BLACK);
    OpenGL::EnableAlphaBlend();
    texture->Bind();
    const OpenGL::ScopeVertexPointer vp(vertices.data());
    glEnableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
    glVertexAttribPointer(OpenGL::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0,
                          texcoords.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    glDisableVertexAttribArray(OpenGL::ATTRIB_TEXCOORD);
    glDisable(GL_BLEND);
    OpenGL::solid_shader.Use();
  }
  vertices.clear();
  texcoords.clear();
}

} // namespace

void
DrawWaypointLabels(Canvas &canvas, const WaypointLook &look,
                   const PixelRect &rc, const WaypointLabelList &labels,
                   LabelBlock &block, bool batched)
{
  if (!batched) {
    for (const auto &label : labels.GetLabels()) {
      if (const Font *font = LabelFont(look, label.style))
        canvas.Select(*font);
      TextInBox(canvas, label.name, {label.x, label.y},
                LabelMode(label.style), rc, &block);
    }
    return;
  }

  /* the block decides in the list's order which labels are drawn */
  thread_local std::vector<PlacedLabel> placed;
  placed.clear();
  for (const auto &label : labels.GetLabels()) {
    const Font *font = LabelFont(look, label.style);
    if (font != nullptr)
      canvas.Select(*font);
    const TextInBoxMode mode = LabelMode(label.style);
    const PixelSize size = canvas.CalcTextSize(TextInBoxText(label.name));
    const auto [box, point] = PlaceTextInBox(size, {label.x, label.y}, mode,
                                             rc, Layout::text_padding);
    if (!block.Check(box))
      continue;
    placed.push_back({font, label.name, {label.x, label.y}, point, box, mode});
  }

  /* Boxes first, then texts, in one call each: that keeps each label's
     order (its translucent box under its text) only while no label
     touches another.  The block keeps them apart; should two touch all
     the same, every label is drawn on its own in the list's order. */
  auto reach = [&](const PlacedLabel &l) {
    PixelRect r = l.box;
    int grow = 0;
    if (l.mode.shape == TextInBoxMode::PILL)
      /* the shadow around the pill */
      for (const ShadowLayer &layer : MakeLabelShadow(255))
        grow = std::max(grow, layer.offset + int(layer.spread) + 1);
    else if (l.mode.shape == TextInBoxMode::OUTLINED ||
             l.mode.shape == TextInBoxMode::OUTLINED_INVERTED)
      /* the halo around the text */
      grow = l.font != nullptr
        ? int(OutlineRadius(l.font->GetHeight(), false)) + 1 : 2;
    r.Grow(grow);
    return r;
  };
  bool apart = true;
  for (std::size_t i = 0; i < placed.size() && apart; ++i) {
    const PixelRect a = reach(placed[i]);
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      if (Touch(a, reach(placed[j]))) {
        apart = false;
        break;
      }
  }

  auto draw_alone = [&](const PlacedLabel &l) {
    if (l.font != nullptr)
      canvas.Select(*l.font);
    TextInBox(canvas, l.name, l.anchor, l.mode, rc, nullptr);
  };

  if (!apart) {
    for (const PlacedLabel &l : placed)
      draw_alone(l);
    return;
  }

  const CanvasClip::Box clip = CanvasClip::GetClipBox(canvas.GetSize());
  const CanvasClip::Box visible =
    CanvasClip::GetVisibleClipBox(OpenGL::translate, OpenGL::screen_size);
  auto inside = [](const CanvasClip::Box &b, const PixelRect &r) {
    return b.Contains(CanvasClip::Box{r.left - 2, r.top - 2, r.right + 2,
                                      r.bottom + 2});
  };

  thread_local std::vector<BulkPixelPoint> fans, outlines, whites;
  fans.clear();
  outlines.clear();
  whites.clear();
  for (PlacedLabel &l : placed) {
    if (!Batchable(l.mode) || !inside(clip, l.box) || !inside(visible, l.box)) {
      draw_alone(l);
      /* drawn: no text of its own below */
      l.font = nullptr;
      l.name = nullptr;
      continue;
    }

    const PixelRect &box = l.box;
    if (l.mode.shape == TextInBoxMode::WHITE_BOX) {
      using CanvasClip::Narrow;
      const BulkPixelPoint lt = Narrow({box.left, box.top}),
        rt = Narrow({box.right, box.top}), lb = Narrow({box.left, box.bottom}),
        rb = Narrow({box.right, box.bottom});
      whites.insert(whites.end(), {lt, rt, lb, lb, rt, rb});
    } else if (l.mode.shape == TextInBoxMode::ROUNDED_WHITE ||
               l.mode.shape == TextInBoxMode::ROUNDED_BLACK) {
      /* the corners TextInBox() rounds the box with, as a fan */
      const int height = box.bottom - box.top;
      int radius = height > 5 ? height / 2 : 2;
      radius = std::min(radius, int(8 * Layout::pt_scale / 1024));
      const int32_t r = std::min({radius, box.GetHeight(),
                                  box.GetWidth()}) / 2;
      std::array<PixelPoint, 4 * ArcGeometry::kMaxArcPoints> p;
      std::size_t n = 0;
      ArcGeometry::AppendArc(p.data(), n, {box.left + r, box.top + r}, r,
                             3072, 4095, true);
      ArcGeometry::AppendArc(p.data(), n, {box.right - r, box.top + r}, r,
                             0, 1023, true);
      ArcGeometry::AppendArc(p.data(), n, {box.right - r, box.bottom - r}, r,
                             1024, 2047, true);
      ArcGeometry::AppendArc(p.data(), n, {box.left + r, box.bottom - r}, r,
                             2048, 3071, true);
      for (std::size_t i = 1; i + 1 < n; ++i)
        for (const PixelPoint &q : {p[0], p[i], p[i + 1]})
          fans.push_back(CanvasClip::Narrow(q));
      /* a white pen on the white box draws no outline */
      if (l.mode.shape == TextInBoxMode::ROUNDED_BLACK)
        for (std::size_t i = 0; i < n; ++i)
          for (const PixelPoint &q : {p[i], p[(i + 1) % n]})
            outlines.push_back(CanvasClip::Narrow(q));
    }
  }

  auto draw = [](const std::vector<BulkPixelPoint> &v, GLenum mode) {
    if (v.empty())
      return;
    const OpenGL::ScopeVertexPointer vp(v.data());
    glDrawArrays(mode, 0, GLsizei(v.size()));
  };

  if (!whites.empty()) {
    OpenGL::SetColor(COLOR_WHITE);
    draw(whites, GL_TRIANGLES);
  }
  if (!fans.empty() || !outlines.empty()) {
    OpenGL::EnableAlphaBlend();
    OpenGL::SetColor(Color(255, 255, 255, 160));
    draw(fans, GL_TRIANGLES);
    if (!outlines.empty()) {
      OpenGL::ApplyPen(Pen(1, Color(0, 0, 0, 160)));
      draw(outlines, GL_LINES);
    }
    glDisable(GL_BLEND);
  }

  thread_local std::vector<BulkPixelPoint> quads;
  thread_local std::vector<GLfloat> texcoords;
  quads.clear();
  texcoords.clear();
  canvas.SetBackgroundTransparent();
  canvas.SetTextColor(COLOR_BLACK);
  for (const PlacedLabel &l : placed) {
    if (l.font == nullptr || l.name == nullptr)
      continue;
    /* what Canvas::DrawText() would draw */
    const std::string_view text =
      ClipTextForWidth(*l.font, TextInBoxText(l.name), l.point.x,
                       int(canvas.GetWidth()));
    auto entry = TextAtlas::Get(*l.font, text);
    if (!entry && !text.empty()) {
      /* full: draw what it holds, then make room */
      FlushTexts(quads, texcoords);
      TextAtlas::Clear();
      entry = TextAtlas::Get(*l.font, text);
    }
    if (!entry) {
      canvas.Select(*l.font);
      canvas.DrawText(l.point, text);
      continue;
    }

    const PixelPoint a = l.point;
    const PixelPoint b{a.x + entry->GetWidth(), a.y + entry->GetHeight()};
    const float s = 1.f / float(TextAtlas::SIZE);
    const GLfloat u0 = float(entry->left) * s, u1 = float(entry->right) * s;
    const GLfloat v0 = float(entry->top) * s, v1 = float(entry->bottom) * s;
    using CanvasClip::Narrow;
    const BulkPixelPoint lt = Narrow(a), rt = Narrow({b.x, a.y}),
      lb = Narrow({a.x, b.y}), rb = Narrow(b);
    /* the strip's two triangles in its vertex order */
    quads.insert(quads.end(), {lt, rt, lb, lb, rt, rb});
    texcoords.insert(texcoords.end(),
                     {u0, v0, u1, v0, u0, v1, u0, v1, u1, v0, u1, v1});
  }
  FlushTexts(quads, texcoords);
}
