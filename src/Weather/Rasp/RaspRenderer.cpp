#include "RaspRenderer.hpp"
#include "RaspStyle.hpp"
#include "Terrain/LoadTerrainOverview.hpp"
#include "Terrain/RasterHeightMap.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/IO/ZipArchive.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Window/Layout.hpp"

RaspRenderer::RaspRenderer(std::shared_ptr<const RaspStore> _store, int _field)
  :store(std::move(_store)), field(_field)
{
  /* the alpha table and the read-back of tests need the CPU image */
  renderer.SetGPUAllowed(false);
}

RaspRenderer::~RaspRenderer() noexcept = default;

void
RaspRenderer::SetTime(BrokenTime t) noexcept
{
  requested_slot = t.IsPlausible() ? RaspSlotOf(t) : 0;
}

void
RaspRenderer::Update(BrokenTime current, OperationEnvironment &env)
{
  if (field < 0 || unsigned(field) >= store->GetItemCount())
    return;

  unsigned slot = requested_slot;
  if (slot == 0) {
    if (!current.IsPlausible()) {
      if (store->CountSlots(field) != 1)
        return;
    } else
      slot = RaspSlotOf(current);
  }

  slot = store->FindNearestSlot(field, int(slot));
  if (slot >= RaspStore::MAX_SLOTS ||
      (raster != nullptr && slot == loaded_slot) || int(slot) == failed_slot)
    return;

  try {
    const auto archive = store->OpenArchive();
    if (archive == nullptr)
      throw std::runtime_error("No RASP file");

    char entry[RaspStore::MAX_ENTRY_NAME + 2];
    if (!MakeRaspEntryName(entry, sizeof(entry), GetFieldName(), slot))
      throw std::runtime_error("RASP entry name too long");

    auto map = std::make_unique<RasterHeightMap>();
    LoadTerrainOverview(*archive, entry, nullptr, map->GetTileCache(), true,
                        env);
    map->UpdateProjection();

    raster_slot = int(slot);
    raster = std::move(map);
    ++raster_serial;
    loaded_slot = slot;
    failed_slot = -1;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to load RASP file");
    failed_slot = int(slot);
  }
}

const char *
RaspRenderer::GetFieldName() const noexcept
{
  if (field < 0 || unsigned(field) >= store->GetItemCount())
    return "";
  return store->GetItem(field).name;
}

const char *
RaspRenderer::GetLabel() const noexcept
{
  return store->GetDisplayName(field);
}

BrokenTime
RaspRenderer::GetTime() const noexcept
{
  if (raster == nullptr || raster_slot < 0)
    return BrokenTime::Invalid();
  return RaspSlotTime(unsigned(raster_slot));
}

bool
RaspRenderer::IsInside(const GeoPoint &p) const noexcept
{
  return raster != nullptr && raster->GetBounds().IsValid() &&
    raster->GetBounds().IsInside(p);
}

const RaspStyle &
RaspRenderer::GetStyle() const noexcept
{
  return LookupRaspStyle(GetFieldName());
}

std::optional<double>
RaspRenderer::GetValue(const GeoPoint &p) const noexcept
{
  if (!IsInside(p))
    return std::nullopt;
  const int h = raster->GetHeight(p).GetValue();
  if (h < -29999)
    return std::nullopt;
  const RaspStyle &style = GetStyle();
  return ((h - double(style.offset)) / style.scale) * style.display_factor +
    style.display_offset;
}

bool
RaspRenderer::Generate(const WindowProjection &projection, int contrast,
                       int brightness, int contours)
{
  if (raster == nullptr)
    return false;

  const GeoBounds &screen = projection.GetScreenBounds();
  const GeoBounds &raster_bounds = raster->GetBounds();
  if (!screen.IsValid() || !raster_bounds.IsValid() ||
      !screen.Overlaps(raster_bounds))
    return false;

  GeoBounds visible = screen;
  visible.IntersectWith(raster_bounds);

  const double scale = projection.GetScale();
  const unsigned q = renderer.GetQuantisation();
  if (have_image && last_bounds.IsValid() && last_bounds.Contains(visible) &&
      last_bounds.GetWidth().Radians() <= 2 * visible.GetWidth().Radians() &&
      last_bounds.GetHeight().Radians() <= 2 * visible.GetHeight().Radians() &&
      image_raster_serial == raster_serial && last_contours == contours &&
      last_contrast == contrast && last_brightness == brightness &&
      q == renderer.GetQuantisationEffective() &&
      (contours == 0 || q > 2 || scale == last_scale))
    return true;

  const RaspStyle &style = GetStyle();
  const RaspScaledRamp ramp = BuildScaledRamp(style);
  if (!have_hash || ramp.hash != last_hash) {
    ApplyRaspColorTable(renderer, ramp, style);
    last_hash = ramp.hash;
    have_hash = true;
  }

  renderer.SetContourInterval(RaspContourInterval(style.height_shift,
                                                  contours),
                              Layout::dpi_scale_160 / 1024.);

  const bool raster_changed = image_raster_serial != raster_serial;
  if (!renderer.ScanMap(*raster, projection, raster_changed || !have_image))
    return false;

  renderer.GenerateImage(false, unsigned(std::max(style.height_shift, 0)),
                         contrast, brightness, Angle::Zero());

  have_image = true;
  image_raster_serial = raster_serial;
  last_contours = contours;
  last_contrast = contrast;
  last_brightness = brightness;
  last_scale = scale;
  last_bounds = renderer.GetBounds();
  return true;
}

void
RaspRenderer::Draw(Canvas &canvas, const WindowProjection &projection,
                   float opacity) noexcept
{
  renderer.Draw(canvas, projection, opacity);
}

bool
GenerateRaspColorbar(RasterRenderer &renderer, const RaspStyle &style,
                     int contours, unsigned width, unsigned height) noexcept
{
  const RaspScaledRamp ramp = BuildScaledRamp(style);
  renderer.SetGPUAllowed(false);
  ApplyRaspColorTable(renderer, ramp, style);

  int first = 0, last = 0;
  if (ramp.use_overlay && !ramp.overlay_ramp.empty()) {
    first = ramp.overlay_ramp.front().h;
    last = ramp.overlay_ramp.back().h;
  } else if (!ramp.ramp.empty()) {
    first = ramp.ramp.front().h;
    last = ramp.ramp.back().h;
  }
  first = std::clamp(first, 0, 32767);
  last = std::clamp(last, 0, 32767);

  HeightMatrix &matrix = renderer.PrepareMatrix(width, height);
  if (!matrix.empty()) {
    const long span = long(std::max(width, 2u) - 1);
    std::int16_t *row0 = matrix.GetRow(0);
    for (unsigned x = 0; x < width; ++x)
      row0[x] = std::int16_t(first + (long(last) - first) * long(x) / span);
    for (unsigned y = 1; y < height; ++y)
      std::copy(row0, row0 + width, matrix.GetRow(y));
  }

  renderer.SetContourInterval(RaspContourInterval(style.height_shift, contours),
                              Layout::dpi_scale_160 / 1024.);
  renderer.GenerateImage(false, unsigned(std::max(style.height_shift, 0)), 0,
                         0, Angle::Zero());
  return ramp.use_overlay;
}
