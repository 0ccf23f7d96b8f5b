#include "MovingMap/MapWindow.hpp"
#include "MovingMap/MapBlackboard.hpp"
#include "MovingMap/TrailRenderer.hpp"
#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/CachedLayer.hpp"
#include "MovingMap/AirspaceLabels.hpp"
#include "MovingMap/AirspaceLabelPainter.hpp"
#include "Geodata/Airspace/AirspaceVisibility.hpp"
#include "Geodata/Airspace/AirspaceWarningCopy.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "MovingMap/AircraftRenderer.hpp"
#include "MovingMap/FAIAreaRenderer.hpp"
#include "MovingMap/BestCruiseTrack.hpp"
#include "MovingMap/ReachCompound.hpp"
#include "MovingMap/ReachShading.hpp"
#include "MovingMap/TaskRenderer.hpp"
#include "MovingMap/WaypointRenderer.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Toolkit/Text/Font.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "TerrainDisplay/Topography/TopographyRenderer.hpp"
#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "TerrainDisplay/Topography/TopographyFile.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Window/Layout.hpp"

namespace {

/* the warm-up's parts: ranges of Render()'s stages, each compiling a
   few of the driver's programs (the costly ones alone) */
struct StageRange {
  unsigned begin, end;
};

constexpr std::array kWarmUpParts{
  StageRange{0, 6},   /* terrain to the final-glide shading */
  StageRange{6, 9},   /* airspace, rings, contest */
  StageRange{9, 10},  /* task */
  StageRange{10, 11}, /* waypoints and trail */
  StageRange{11, ~0u}, /* labels, glide, aircraft and the rest */
};

/* a first paint that only clears (that frame compiles the rest of the
   screen), then each part into a buffer and onto the screen */
constexpr unsigned kWarmUpSteps = 1 + 2 * kWarmUpParts.size();

} // namespace

MapWindow::MapWindow(const TopographyLook &_topography_look) noexcept
  :blackboard(NewMapBlackboard()),
   topography_look(&_topography_look),
   warm_up_step(kWarmUpSteps)
{
  aircraft_look.Initialise();
  /* a pan or an animation changes the map on every frame */
  SetDirectWhenChanging(true);
}

MapWindow::~MapWindow() noexcept = default;

void
MapWindow::SetTerrain(const RasterTerrain *_terrain) noexcept
{
  terrain = _terrain;
  background.SetTerrain(_terrain);
}

void
MapWindow::SetTopography(const TopographyStore *_topography) noexcept
{
  topography = _topography;
  topography_renderer.reset();
  topography_layer.reset();
  if (topography != nullptr) {
    topography_renderer =
      std::make_unique<TopographyRenderer>(*topography, *topography_look);
    topography_layer = std::make_unique<CachedLayer>(false);
  }
}

void
MapWindow::SetGlideComputer(GlideComputer *gc) noexcept
{
  glide_computer = gc;
  if (airspace_renderer != nullptr)
    airspace_renderer->SetWarningManager(gc != nullptr
                                         ? gc->GetAirspaceWarnings()
                                         : nullptr);
}

void
MapWindow::SetAirspaces(const Airspaces *_airspaces) noexcept
{
  airspaces = _airspaces;
  if (airspace_renderer != nullptr)
    airspace_renderer->SetAirspaces(_airspaces);
  if (airspace_label_painter != nullptr)
    airspace_label_painter->SetAirspaces(_airspaces);
}

AirspaceLabelPainter &
MapWindow::GetAirspaceLabelPainter() noexcept
{
  if (airspace_label_painter == nullptr) {
    airspace_label_painter =
      std::make_unique<AirspaceLabelPainter>(airspace_look);
    airspace_label_painter->SetAirspaces(airspaces);
  }
  return *airspace_label_painter;
}

AirspaceRenderer *
MapWindow::GetAirspaceRenderer() noexcept
{
  if (airspace_renderer == nullptr) {
    airspace_renderer = std::make_unique<AirspaceRenderer>(airspace_look);
    airspace_renderer->SetAirspaces(airspaces);
    if (glide_computer != nullptr)
      airspace_renderer->SetWarningManager(
        glide_computer->GetAirspaceWarnings());
  }
  return airspace_renderer.get();
}

void
MapWindow::RenderAirspace(Canvas &canvas)
{
  const MapSettings &settings = blackboard->GetMapSettings();
  if (airspaces == nullptr || !settings.airspace.enable) {
    if (airspace_label_painter != nullptr)
      airspace_label_painter->Clear();
    return;
  }

  GetAirspaceRenderer()->DrawFiltered(canvas, render_projection,
                                      blackboard->Basic(),
                                      blackboard->Calculated(),
                                      blackboard->GetComputerSettings(),
                                      settings.airspace);

  const AirspaceLabelChoice choice =
    ChooseAirspaceLabels(settings.airspace,
                         render_projection.GetScreenWidth() /
                         render_projection.GetScale(),
                         render_projection.GetMapScale());
  AirspaceLabelPainter &painter = GetAirspaceLabelPainter();
  if (!choice.Any()) {
    painter.Clear();
    return;
  }

  const ComputerSettings &computer = blackboard->GetComputerSettings();
  AirspaceWarningCopy warnings;
  if (glide_computer != nullptr &&
      glide_computer->GetAirspaceWarnings() != nullptr)
    warnings.Visit(*glide_computer->GetAirspaceWarnings());
  const AirspaceVisibility visibility(settings.airspace, computer.airspace,
                                      ToAircraftState(blackboard->Basic(),
                                                      blackboard->Calculated()));
  const auto visible = [&](const AbstractAirspace &a) noexcept {
    return visibility(a) || warnings.HasWarning(a) || warnings.IsInside(a);
  };
  painter.Draw(canvas, render_projection, visible,
               computer.airspace.class_warnings,
               choice.airspaces, choice.notams, label_block);
}

void
MapWindow::SetWaypoints(const Waypoints *_waypoints) noexcept
{
  waypoints = _waypoints;
  if (waypoint_renderer != nullptr)
    waypoint_renderer->SetWaypoints(_waypoints);
}

void
MapWindow::UpdateAirspaceLook()
{
  const MapSettings &settings = blackboard->GetMapSettings();
  /* the look follows the class colours and widths */
  const std::uint64_t hash =
    AirspaceRenderer::ContentHash(settings.airspace, {}, {}) | 1;
  if (hash != airspace_look_hash) {
    static const Font no_font;
    airspace_look.Initialise(settings.airspace,
                             topography_look->label_font != nullptr
                             ? *topography_look->label_font
                             : no_font);
    airspace_look_hash = hash;
  }
}

void
MapWindow::InitialiseLooks()
{
  /* also the task zones' shade */
  UpdateAirspaceLook();

  if (!looks_ready) {
    task_look.Initialise();
    reach_look.Initialise();
    looks_ready = true;
  }

  const WaypointRendererSettings &settings =
    blackboard->GetMapSettings().waypoint;
  if (settings.landable_style != waypoint_look_style) {
    static const Font no_font;
    const Font *font = topography_look->label_font;
    const Font *bold = topography_look->important_label_font;
    waypoint_look.Initialise(settings, font != nullptr ? *font : no_font,
                             bold != nullptr ? *bold
                             : font != nullptr ? *font : no_font);
    waypoint_look_style = settings.landable_style;
  }
}

void
MapWindow::DrawReach(Canvas &canvas, bool working, bool shade)
{
  std::optional<ReachCompound> compound;
  route_planner->VisitReaches([&](const ReachFan &terrain_reach,
                                  const ReachFan &working_reach) {
    const ReachFan &reach = working ? working_reach : terrain_reach;
    /* each reach in its own plane: the two need not share a centre */
    const FlatProjection &flat = reach.GetProjection();
    if (reach.IsEmpty() || !flat.IsValid())
      return;
    compound.emplace(flat, render_projection);
    AcceptReachInRange(reach.GetRoot(),
                       flat.ProjectBounds(render_projection.GetScreenBounds()),
                       [&](std::span<const FlatGeoPoint> fan) {
                         compound->AddFan(fan);
                       });
  });

  if (!compound || compound->GetPolygonCount() == 0)
    return;

  ::DrawReach(canvas, *compound, shade,
              working ? reach_look.working_pen : reach_look.terrain_pen,
              working ? reach_look.working_pen_thick
              : reach_look.terrain_pen_thick);
}

void
MapWindow::RenderFinalGlideShading(Canvas &canvas)
{
  if (route_planner == nullptr || !frame.location.IsValid() ||
      !blackboard->Calculated().terrain_valid)
    return;

  const unsigned display =
    blackboard->GetComputerSettings().final_glide_terrain;
  if (display >= 3 && display <= 5)
    DrawReach(canvas, true, false);
  if (display == 1 || display == 2 || display == 4 || display == 5)
    DrawReach(canvas, false, (display == 2 || display == 5) && !IsPanning());
}

void
MapWindow::DrawTask(Canvas &canvas)
{
  if (task == nullptr)
    return;

  const MapTaskContext context{task_look, airspace_look, frame.location,
                               IsPanning()};
  DrawMapTask(canvas, render_projection, context, *task,
              blackboard->Calculated());
}

void
MapWindow::DrawWaypoints(Canvas &canvas)
{
  if (waypoint_renderer == nullptr)
    waypoint_renderer =
      std::make_unique<WaypointRenderer>(waypoints, waypoint_look);

  const PixelRect &rc = render_projection.GetScreenRect();
  waypoint_labels = WaypointLabelList(rc.left - 2, rc.top - 2, rc.right + 6,
                                      rc.bottom + 2);
  waypoint_renderer->Render(canvas, render_projection,
                            blackboard->GetMapSettings().waypoint,
                            blackboard->GetComputerSettings().polar,
                            blackboard->GetComputerSettings().task,
                            blackboard->Basic(), blackboard->Calculated(),
                            task, route_planner, waypoint_labels);
  DrawWaypointLabels(canvas, waypoint_labels);
}

void
MapWindow::RenderMisc2(Canvas &canvas, const PixelRect &, PixelPoint aircraft)
{
  if (frame.location.IsValid())
    DrawBestCruiseTrack(canvas, task_look, render_projection.GetScreenAngle(),
                        aircraft, blackboard->Calculated());
}

void
MapWindow::DrawTrail(Canvas &canvas, PixelPoint aircraft,
                     double earliest_time, bool allow_drift)
{
  if (glide_computer == nullptr)
    return;

  const MapSettings &settings = blackboard->GetMapSettings();
  const unsigned key = settings.trail.type * 2u +
    (settings.trail.scaling_enabled ? 1u : 0u);
  if (key != trail_look_key) {
    trail_look.Initialise(settings.trail.type, settings.trail.scaling_enabled);
    trail_look_key = key;
  }

  if (trail_renderer == nullptr)
    trail_renderer = std::make_unique<TrailRenderer>(trail_look);

  trail_renderer->Draw(canvas, glide_computer->GetTraceRecorder(),
                       render_projection, std::max(earliest_time, 0.),
                       allow_drift, aircraft, blackboard->Basic(),
                       blackboard->Calculated(), settings.trail);
}

void
MapWindow::RenderTrail(Canvas &canvas, PixelPoint aircraft)
{
  const MapSettings::Trail &trail = blackboard->GetMapSettings().trail;
  if (trail.length == 0)
    return;
  DrawTrail(canvas, aircraft, blackboard->Basic().time - 600, false);
}

void
MapWindow::SetMargins(int32_t left, int32_t top, int32_t right,
                      int32_t bottom) noexcept
{
  const Margins m{left, top, right, bottom};
  if (m == margins)
    return;
  margins = m;
  Invalidate();
}

void
MapWindow::SetOverlay(unsigned slot,
                      std::unique_ptr<MapOverlay> overlay) noexcept
{
  if (slot >= kOverlaySlots)
    return;
  overlays[slot] = std::move(overlay);
  Invalidate();
}

bool
MapWindow::ClearOverlayIf(unsigned slot, const MapOverlay *expected) noexcept
{
  if (slot >= kOverlaySlots || overlays[slot] == nullptr ||
      overlays[slot].get() != expected)
    return false;
  overlays[slot].reset();
  Invalidate();
  return true;
}

void
MapWindow::SetCurrentOverlay(std::unique_ptr<MapOverlay> overlay) noexcept
{
  current_overlay = std::move(overlay);
  Invalidate();
}

std::unique_ptr<MapOverlay>
MapWindow::TakeCurrentOverlay() noexcept
{
  if (current_overlay != nullptr)
    Invalidate();
  return std::move(current_overlay);
}

void
SetMapWindowOverlay(MapWindow *map,
                    std::unique_ptr<MapOverlay> overlay) noexcept
{
  if (map != nullptr)
    map->SetCurrentOverlay(std::move(overlay));
}

void
MapWindow::RenderOverlays(Canvas &canvas)
{
  if (current_overlay != nullptr)
    current_overlay->Draw(canvas, render_projection);
  for (auto &overlay : overlays)
    if (overlay != nullptr)
      overlay->Draw(canvas, render_projection);
}

BaseMapChoice
MapWindow::GetBaseMapChoice(BaseMapChoice choice) const noexcept
{
  if (choice == BaseMapChoice::TILES && base_map == nullptr)
    return BaseMapChoice::TERRAIN_AND_TOPOGRAPHY;
  return choice;
}

void
MapWindow::OnCreate()
{
  BufferWindow::OnCreate();

  const PixelSize size = GetSize();
  visible_projection.SetScreenSize(size);
  visible_projection.SetLayoutScale(Layout::scale_1024 > 0
                                    ? Layout::scale_1024 : 1024);
  visible_projection.SetNearestZoomLevel(5000);
  visible_projection.SetScreenOrigin({int32_t(size.width / 2),
                                      int32_t(size.height / 2)});
  visible_projection.UpdateScreenBounds();
}

void
MapWindow::OnResize(PixelSize new_size)
{
  /* drops the buffer: it is made again at the next paint */
  BufferWindow::OnResize(new_size);
  visible_projection.SetScreenSize(new_size);
  visible_projection.UpdateScreenBounds();
}

void
MapWindow::OnDestroy() noexcept
{
  SetTopography(nullptr);
  SetTerrain(nullptr);
  base_map.reset();
  /* their textures go with the GL context */
  current_overlay.reset();
  for (auto &overlay : overlays)
    overlay.reset();
  BufferWindow::OnDestroy();
}

bool
MapWindow::IsWarmingUp() const noexcept
{
  return warm_up_step < kWarmUpSteps;
}

void
MapWindow::WarmUp() noexcept
{
  warm_up_step = 0;
  Invalidate();
}

void
MapWindow::PaintWarmUp(Canvas &canvas)
{
  if (warm_up_step > 0) {
    const unsigned step = warm_up_step - 1;
    const StageRange part = kWarmUpParts[step / 2];
    stages_begin = part.begin;
    stages_end = part.end;

    if (step % 2 == 0) {
      /* the format of BufferWindow's buffer */
      if (warm_up_buffer == nullptr)
        warm_up_buffer = std::make_unique<BufferCanvas>(canvas.GetSize());
      else
        warm_up_buffer->Resize(canvas.GetSize());
      warm_up_buffer->Begin(canvas);
      OnPaintBuffer(*warm_up_buffer);
      warm_up_buffer->Commit(canvas);
    } else {
      const ScissorRestore scissor;
      OnPaintBuffer(canvas);
    }

    stages_begin = 0;
    stages_end = ~0u;
  }

  canvas.Clear(COLOR_WHITE);

  if (++warm_up_step == kWarmUpSteps)
    warm_up_buffer.reset();
  /* the next part, or the first frame */
  InvalidateSoon();
}

void
MapWindow::OnPaint(Canvas &canvas)
{
  if (IsWarmingUp())
    PaintWarmUp(canvas);
  else
    BufferWindow::OnPaint(canvas);
}

void
MapWindow::OnPaintBuffer(Canvas &canvas)
{
  const ScopedScissor scissor(canvas.GetRect());
  Render(canvas, canvas.GetRect());
  /* a part of the warm-up is no frame */
  if (IsWarmingUp())
    stop_watch.Reset();
  else
    stop_watch.Finish();
}

void
MapWindow::RenderTerrain(Canvas &canvas, BaseMapChoice choice)
{
  TerrainRendererSettings settings = frame.terrain;
  if (choice != BaseMapChoice::TERRAIN_AND_TOPOGRAPHY)
    settings.enable = false;

  background.SetShadingAngle(BackgroundRenderer::CalcShadingAngle(
    settings.slope_shading, render_projection.GetScreenAngle(),
    frame.wind_bearing, frame.sun_azimuth));
  background.Draw(canvas, render_projection, settings);

  if (choice == BaseMapChoice::TILES && base_map != nullptr)
    base_map->Draw(canvas, render_projection);
}

void
MapWindow::RenderTopography(Canvas &canvas)
{
  /* the shapes once into a texture a margin larger than the screen,
     moved with the view while it pans over shapes that did not change */
  struct LayerCheck final : TopographyCacheCheck {
    CachedLayer &layer;
    std::uint64_t hash;

    LayerCheck(CachedLayer &_layer, std::uint64_t _hash) noexcept
      :layer(_layer), hash(_hash) {}

    Result Check(const WindowProjection &projection, unsigned) noexcept override {
      switch (layer.Decide(projection, hash)) {
      case CachedLayer::Action::RENDER:
        layer.SetRenderedFor(projection);
        return Result::RENDER;
      case CachedLayer::Action::REUSE:
        return Result::REUSE;
      case CachedLayer::Action::DIRECT:
      /* the topography keeps its own texture: not a scrolling layer */
      case CachedLayer::Action::SCROLL:
        break;
      }
      return Result::DIRECT;
    }
  };

  LayerHash hash;
  for (std::size_t i = 0; i < topography->size(); ++i) {
    const TopographyFile &file = (*topography)[i];
    const auto lock = file.Lock();
    hash.Add(file.GetSerial());
  }
  LayerCheck check(*topography_layer, hash.value);
  topography_renderer->DrawCached(canvas, render_projection, check);
}

void
MapWindow::DrawWaypointLabels(Canvas &canvas, const WaypointLabelList &labels)
{
  ::DrawWaypointLabels(canvas, waypoint_look,
                       render_projection.GetScreenRect(), labels, label_block);
}

void
DrawTopographyLabels(Canvas &canvas, const WindowProjection &projection,
                     TopographyRenderer &renderer, LabelBlock &block) noexcept
{
  /* the label block as the topography sees it */
  class Labels final : public TopographyLabelBlock {
    LabelBlock &block;

  public:
    explicit Labels(LabelBlock &_block) noexcept :block(_block) {}

    bool Check(const PixelRect &rc) noexcept override {
      return block.Check(rc);
    }
  } labels(block);
  renderer.DrawLabels(canvas, projection, labels);
}

void
MapWindow::RenderTopographyLabels(Canvas &canvas)
{
  DrawTopographyLabels(canvas, render_projection, *topography_renderer,
                       label_block);
}

void
MapWindow::DrawContest(Canvas &canvas)
{
  DrawFAITriangleAreas(canvas, render_projection, blackboard->GetMapSettings(),
                       blackboard->Calculated().flight);
}

void
MapWindow::Render(Canvas &canvas, const PixelRect &rc)
{
  render_projection = visible_projection;

  if (!render_projection.IsValid() ||
      !render_projection.GetScreenBounds().IsValid()) {
    canvas.Clear(COLOR_WHITE);
    return;
  }

  stop_watch.Reset();
  stop_watch.Mark("Prepare");
  stage_count = 0;
  label_block.Reset();

  frame = GetMapFrameData(*blackboard);
  InitialiseLooks();

  PixelPoint aircraft{0, 0};
  if (frame.location.IsValid())
    aircraft = render_projection.GeoToScreen(frame.location);

  const BaseMapChoice choice = GetBaseMapChoice(frame.ui_state.base_map);
  const bool topography_wanted =
    (choice == BaseMapChoice::TERRAIN_AND_TOPOGRAPHY ||
     choice == BaseMapChoice::TOPOGRAPHY) &&
    topography_renderer != nullptr && frame.topography_enabled;

  if (Stage("RenderTerrain"))
    RenderTerrain(canvas, choice);

  if (Stage("RenderRasp"))
    map_render_weather(canvas, render_projection, frame.ui_state);

  if (Stage("RenderTopography") && topography_wanted)
    RenderTopography(canvas);

  if (Stage("RenderOverlays"))
    RenderOverlays(canvas);

  if (Stage("DrawNOAAStations"))
    DrawNOAAStations(canvas);

  if (Stage("RenderFinalGlideShading"))
    RenderFinalGlideShading(canvas);

  if (Stage("RenderAirspace"))
    RenderAirspace(canvas);

  if (Stage("DrawDistanceRings"))
    DrawDistanceRings(canvas);

  if (Stage("DrawContest"))
    DrawContest(canvas);

  if (Stage("DrawTask"))
    DrawTask(canvas);

  if (Stage("DrawWaypoints")) {
    DrawWaypoints(canvas);
    RenderTrail(canvas, aircraft);
    DrawWaves(canvas);
    DrawThermalEstimate(canvas);
  }

  if (Stage("RenderTopographyLabels") && topography_wanted)
    RenderTopographyLabels(canvas);

  if (Stage("RenderGlide"))
    RenderGlide(canvas);

  if (Stage("DrawTrackBearing"))
    DrawTrackBearing(canvas, aircraft);

  if (Stage("RenderMisc1"))
    RenderMisc1(canvas);

  if (!Stage("RenderMisc2"))
    return;
  const PixelRect inside{rc.left + margins.left, rc.top + margins.top,
                         rc.right - margins.right,
                         rc.bottom - margins.bottom};
  RenderMisc2(canvas, inside, aircraft);

  if (frame.location.IsValid())
    DrawAircraft(canvas, blackboard->GetMapSettings(), aircraft_look,
                 frame.heading - render_projection.GetScreenAngle(), aircraft);

  if (airspace_renderer != nullptr && airspaces != nullptr &&
      blackboard->GetMapSettings().airspace.enable)
    airspace_renderer->DrawIntersections(canvas, render_projection);
}
