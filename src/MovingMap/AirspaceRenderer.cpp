#include "MovingMap/AirspaceRenderer.hpp"
#include "MovingMap/GeoClip.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceVisibility.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "FlightData/ToAircraftState.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLCapabilities.hpp"
#include "Look/AirspaceLook.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

namespace {

std::uint64_t
Pack(const RGB8Color &c) noexcept
{
  return std::uint64_t(c.red) * 65536 + std::uint64_t(c.green) * 256 + c.blue;
}

/** Saves the GL state a stencil pass changes, and restores it. */
class ScopeSaveStencilState {
  GLboolean color_mask[4];
  GLint stencil_mask, func, ref, value_mask, fail, zfail, zpass;
  GLint src_rgb, dst_rgb, src_alpha, dst_alpha;
  GLboolean stencil_test, blend;

public:
  ScopeSaveStencilState() noexcept {
    glGetBooleanv(GL_COLOR_WRITEMASK, color_mask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil_mask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value_mask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &zfail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &zpass);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst_alpha);
    stencil_test = glIsEnabled(GL_STENCIL_TEST);
    blend = glIsEnabled(GL_BLEND);
  }

  ~ScopeSaveStencilState() noexcept {
    glColorMask(color_mask[0], color_mask[1], color_mask[2], color_mask[3]);
    glStencilMask(GLuint(stencil_mask));
    glStencilFunc(GLenum(func), ref, GLuint(value_mask));
    glStencilOp(GLenum(fail), GLenum(zfail), GLenum(zpass));
    glBlendFuncSeparate(GLenum(src_rgb), GLenum(dst_rgb), GLenum(src_alpha),
                        GLenum(dst_alpha));
    if (stencil_test)
      glEnable(GL_STENCIL_TEST);
    else
      glDisable(GL_STENCIL_TEST);
    if (blend)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
  }
};

void
EnableFillBlend() noexcept
{
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                      GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

AirspaceRenderer::AirspaceRenderer(const AirspaceLook &_look) noexcept
  :look(_look)
{
}

unsigned
AirspaceRenderer::GetStencilBits() const noexcept
{
  if (stencil_bits)
    return *stencil_bits;
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  return bits > 0 ? unsigned(bits) : 0;
}

namespace {

/** The state word of an airspace in the content hash. */
std::uint64_t
StateOf(const AbstractAirspace &a, const AirspaceWarningCopy &warnings) noexcept
{
  std::uint64_t state = 0;
  if (warnings.HasWarning(a))
    state += 1;
  if (warnings.IsInside(a))
    state += 2;
  if (!a.IsActive() || warnings.acknowledged.contains(&a))
    state += 4;
  if (a.IsActive() &&
      std::find(warnings.cleared.begin(), warnings.cleared.end(), &a) !=
      warnings.cleared.end())
    state += 8;
  return state;
}

std::uint64_t
SettingsHash(const AirspaceRendererSettings &settings) noexcept
{
  LayerHash h;
  h.Add(settings.enable);
  h.Add(settings.black_outline);
  h.Add(settings.altitude_mode);
  h.Add(settings.clip_altitude);
  h.Add(settings.fill_mode);
  for (const auto &c : settings.classes) {
    h.Add(c.display);
    h.Add(Pack(c.border_color));
    h.Add(Pack(c.fill_color));
    h.Add(c.border_width);
    h.Add(c.fill_mode);
  }
  return h.value;
}

GeoBounds
BoundsOf(const AbstractAirspace &a) noexcept
{
  const auto &points = a.GetPoints();
  if (points.empty())
    return GeoBounds::Invalid();
  GeoBounds b(points.front().GetLocation());
  for (const auto &p : points)
    b.Extend(p.GetLocation());
  return b;
}

} // namespace

std::uint64_t
AirspaceRenderer::ContentHash(const AirspaceRendererSettings &settings,
                              const std::vector<const AbstractAirspace *> &list,
                              const AirspaceWarningCopy &warnings) noexcept
{
  LayerHash h;
  h.value = SettingsHash(settings);
  for (const AbstractAirspace *a : list) {
    h.Add(reinterpret_cast<std::uintptr_t>(a));
    h.Add(StateOf(*a, warnings));
  }
  return h.value;
}

void
AirspaceRenderer::CollectContent(const AirspaceWarningCopy &copy)
{
  current_content.clear();
  for (const AbstractAirspace *a : visible)
    current_content.emplace_back(a, StateOf(*a, copy));
  std::sort(current_content.begin(), current_content.end());
}

bool
AirspaceRenderer::SameContentInLayer(const AirspaceRendererSettings &settings,
                                     const AirspaceWarningCopy &copy)
{
  if (!layer.IsValid() || SettingsHash(settings) != layer_settings_hash)
    return false;

  CollectContent(copy);

  const GeoBounds reach = layer.GetLayerProjection().GetScreenBounds();
  const auto outside = [this, &reach](const AbstractAirspace *a) {
    auto i = bounds_cache.find(a);
    if (i == bounds_cache.end())
      i = bounds_cache.emplace(a, BoundsOf(*a)).first;
    return i->second.IsValid() && !i->second.Overlaps(reach);
  };

  auto i = layer_content.begin(), j = current_content.begin();
  while (i != layer_content.end() || j != current_content.end()) {
    if (j == current_content.end() ||
        (i != layer_content.end() && i->first < j->first)) {
      if (!outside(i->first))
        return false;
      ++i;
    } else if (i == layer_content.end() || j->first < i->first) {
      if (!outside(j->first))
        return false;
      ++j;
    } else {
      if (i->second != j->second)
        return false;
      ++i;
      ++j;
    }
  }
  return true;
}

void
AirspaceRenderer::StoreLayerContent(const AirspaceRendererSettings &settings,
                                    const AirspaceWarningCopy &copy,
                                    std::uint64_t hash)
{
  layer.SetHash(hash);
  CollectContent(copy);
  layer_content.swap(current_content);
  layer_settings_hash = SettingsHash(settings);
}

void
AirspaceRenderer::RenderPass(Canvas &canvas,
                             const WindowProjection &projection,
                             const AirspaceRendererSettings &settings,
                             const AirspaceWarningCopy &copy,
                             const AirspaceWarningConfig *warning_config,
                             const std::vector<const AbstractAirspace *> &list)
{
  const GeoClip clip(projection.GetScreenBounds().Scale(1.1));
  const unsigned band_width = std::max<unsigned>(look.thick_pen.width, 2);
  AirspaceFillRenderer fill(canvas, projection, clip, buffers, look, copy,
                            settings, warning_config, band_width);

  const unsigned mode = settings.fill_mode;
  if (mode <= 2) {
    const ScopeSaveStencilState save;
    const unsigned bits = GetStencilBits();
    fill.SetStencilBits(bits);
    if (bits >= 2) {
      glStencilMask(0xff);
      glClearStencil(0);
      glClear(GL_STENCIL_BUFFER_BIT);
      glEnable(GL_STENCIL_TEST);
    }
    EnableFillBlend();

    const bool batched = bits >= 3 && !one_call_per_shape;
    if (mode == 1) {
      if (batched)
        fill.VisitBatched(list);
      else
        for (const auto *a : list)
          fill.VisitSimple(*a);
    } else {
      if (bits >= 4 && !copy.cleared.empty())
        for (const auto *a : list)
          fill.VisitCleared(*a);
      if (batched)
        fill.VisitBatched(list);
      else
        for (const auto *a : list)
          fill.VisitStencil(*a);
    }
  } else {
    fill.SetStencilBits(0);
    if (mode == 5)
      EnableFillBlend();
    for (const auto *a : list)
      fill.VisitSimple(*a);
    if (mode == 5)
      glDisable(GL_BLEND);
  }
}

template<typename P>
void
AirspaceRenderer::DrawCommon(Canvas &canvas,
                             const WindowProjection &projection,
                             const AirspaceRendererSettings &settings,
                             AirspaceWarningCopy &copy,
                             const AirspaceWarningConfig *warning_config,
                             P &&predicate)
{
  if (airspaces == nullptr || airspaces->IsEmpty())
    return;

  if (airspaces->GetSerial() != database_serial ||
      copy.serial != warnings_serial) {
    layer.Invalidate();
    if (airspaces->GetSerial() != database_serial)
      bounds_cache.clear();
    database_serial = airspaces->GetSerial();
    warnings_serial = copy.serial;
  }

  const GeoPoint center = projection.GetGeoScreenCenter();
  const double range = projection.GetScreenDistanceMeters();

  const bool cached = offscreen_stencil.value_or(
    OpenGL::capabilities.stencil_format != 0);

  auto collect = [&](double r) {
    visible.clear();
    airspaces->QueryWithinRange(center, r, [&](const Airspace &a) {
      if (predicate(a.GetAirspace()))
        visible.push_back(&a.GetAirspace());
    });
  };

  if (cached) {
    /* the layer reaches beyond the screen: hash what it may show */
    collect(1.3 * range);
    if (visible.empty()) {
      /* an empty layer would still be blended over the whole map */
      ++counters.empty;
      intersections = copy.positions;
      return;
    }
    const std::uint64_t hash = ContentHash(settings, visible, copy);
    /* a pan changes the list along the query's edge, not what the
       layer shows */
    const bool same = hash != layer.GetHash() &&
      SameContentInLayer(settings, copy);
    switch (layer.Decide(projection, same ? layer.GetHash() : hash)) {
    case CachedLayer::Action::RENDER:
      ++counters.renders;
      layer.Render(projection, [&](Canvas &c, const WindowProjection &p) {
        RenderPass(c, p, settings, copy, warning_config, visible);
      });
      StoreLayerContent(settings, copy, hash);
      layer.Draw(canvas, projection);
      break;

    case CachedLayer::Action::REUSE:
      ++counters.reuses;
      layer.Draw(canvas, projection);
      break;

    case CachedLayer::Action::SCROLL:
      ++counters.scrolls;
      layer.Scroll(projection, [&](Canvas &c, const WindowProjection &p) {
        RenderPass(c, p, settings, copy, warning_config, visible);
      });
      StoreLayerContent(settings, copy, hash);
      layer.Draw(canvas, projection);
      break;

    case CachedLayer::Action::DIRECT:
      ++counters.directs;
      collect(range);
      RenderPass(canvas, projection, settings, copy, warning_config, visible);
      break;
    }
  } else {
    ++counters.directs;
    collect(range);
    RenderPass(canvas, projection, settings, copy, warning_config, visible);
  }

  intersections = copy.positions;
}

void
AirspaceRenderer::Draw(Canvas &canvas, const WindowProjection &projection,
                       const AirspaceRendererSettings &settings)
{
  AirspaceWarningCopy copy;
  if (warning_manager != nullptr)
    copy.Visit(*warning_manager);
  DrawWith(canvas, projection, settings, copy, nullptr);
}

void
AirspaceRenderer::DrawWith(Canvas &canvas, const WindowProjection &projection,
                           const AirspaceRendererSettings &settings,
                           AirspaceWarningCopy &copy,
                           const AirspaceWarningConfig *warning_config)
{
  DrawCommon(canvas, projection, settings, copy, warning_config,
             [](const AbstractAirspace &) { return true; });
}

void
AirspaceRenderer::DrawFiltered(Canvas &canvas,
                               const WindowProjection &projection,
                               const MoreData &basic,
                               const DerivedInfo &calculated,
                               const ComputerSettings &computer,
                               const AirspaceRendererSettings &settings)
{
  AirspaceWarningCopy copy;
  if (warning_manager != nullptr)
    copy.Visit(*warning_manager);

  const AircraftState state = ToAircraftState(basic, calculated);
  /* a clearance counts only while the aircraft is within its levels */
  std::erase_if(copy.cleared, [&state](const AbstractAirspace *a) {
    return !(a->GetBase().IsBelow(state) && a->GetTop().IsAbove(state));
  });

  const AirspaceVisibility visibility(settings, computer.airspace, state);
  DrawCommon(canvas, projection, settings, copy, &computer.airspace,
             [&](const AbstractAirspace &a) {
               return visibility(a) || copy.HasWarning(a) || copy.IsInside(a);
             });
}

void
AirspaceRenderer::DrawIntersections(Canvas &canvas,
                                    const WindowProjection &projection) const noexcept
{
  const GeoBounds &bounds = projection.GetScreenBounds();
  const PixelRect rc = projection.GetScreenRect();
  for (std::size_t i = intersections.size(); i-- > 0;) {
    const GeoPoint &g = intersections[i];
    if (!bounds.IsInside(g))
      continue;
    const PixelPoint p = projection.GeoToScreen(g);
    if (p.x < rc.left || p.x >= rc.right || p.y < rc.top || p.y >= rc.bottom)
      continue;
    look.intercept_icon.Draw(canvas, p);
  }
}
