#include "TerrainDisplay/Topography/TopographyFile.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <stdexcept>

TopographyFile::TopographyFile(std::shared_ptr<const ZipArchive> _archive,
                               const char *path,
                               double threshold, double _label_threshold,
                               double _important_label_threshold,
                               TopographyColor _color,
                               int _label_field, std::string _icon,
                               unsigned _pen_width)
  :label_field(_label_field), icon(std::move(_icon)),
   pen_width(_pen_width), color(_color),
   scale_threshold(threshold), label_threshold(_label_threshold),
   important_label_threshold(_important_label_threshold)
{
  if (file.Open(_archive.get(), path) != 0)
    throw std::runtime_error("Failed to open shapefile");

  if (file.GetShapeCount() == 0)
    throw std::runtime_error("Empty shapefile");

  if (file.GetShapeCount() > MAX_SHAPES)
    throw std::runtime_error("Too many shapes in shapefile");

  const ShapeBox &b = file.GetBounds();
  const GeoPoint north_west = GeoPoint::FromDegrees(b.min_x, b.max_y);
  const GeoPoint south_east = GeoPoint::FromDegrees(b.max_x, b.min_y);
  if (!north_west.Check() || !south_east.Check() || b.max_y < b.min_y)
    throw std::runtime_error("Malformed shapefile bounds");

  center = GeoBounds(north_west, south_east).GetCenter();
  center_y = XShape::Mercator(center.latitude.Radians());

  shapes.resize(file.GetShapeCount());
  archive = std::move(_archive);
}

TopographyFile::~TopographyFile() noexcept = default;

unsigned
TopographyFile::GetLoadedCount() const noexcept
{
  unsigned n = 0;
  for (const ShapeSlot *s = first; s != nullptr; s = s->next)
    ++n;
  return n;
}

void
TopographyFile::ClearCache() noexcept
{
  ShapeSlot *list;
  {
    const std::lock_guard lock{mutex};
    list = first;
    first = nullptr;
    ++serial;
  }

  /* destroyed outside the lock: the renderers have let go of them */
  while (list != nullptr) {
    ShapeSlot *next = list->next;
    list->shape.reset();
    list->next = nullptr;
    list = next;
  }

  cache_bounds.SetInvalid();
}

std::unique_ptr<XShape>
TopographyFile::LoadShape(unsigned i)
{
  file.ReadShape(i, record);
  if (record.type == ShapeKind::NONE) {
    /* a null record has nothing to draw; it is selected when the whole
       file is */
    if (file.IsNullShape(i))
      return nullptr;

    throw std::runtime_error("Failed to read shape");
  }

  const char *label = label_field >= 0
    ? file.ReadAttribute(i, unsigned(label_field))
    : nullptr;

  return std::make_unique<XShape>(record, center, center_y, label);
}

void
TopographyFile::Link(ShapeSlot &slot, ShapeSlot *previous,
                     std::unique_ptr<XShape> shape) noexcept
{
  ShapeSlot *&link = previous != nullptr ? previous->next : first;

  const std::lock_guard lock{mutex};
  slot.shape = std::move(shape);
  slot.next = link;
  link = &slot;
  ++serial;
}

bool
TopographyFile::Update(const WindowProjection &projection)
{
  /* zoomed out beyond the layer: keep what is loaded, it is not drawn */
  if (projection.GetMapScale() > scale_threshold)
    return false;

  const GeoBounds &screen = projection.GetScreenBounds();
  if (!screen.IsValid())
    return false;

  if (cache_bounds.IsValid() && cache_bounds.Contains(screen))
    return false;

  cache_bounds = screen.Scale(2);

  ShapeBox box{cache_bounds.GetWest().Degrees(), cache_bounds.GetSouth().Degrees(),
               cache_bounds.GetEast().Degrees(), cache_bounds.GetNorth().Degrees()};
  if (box.max_x < box.min_x) {
    /* across the 180° meridian: the file's longitudes do not wrap */
    box.min_x = -180;
    box.max_x = 180;
  }

  switch (file.Query(archive.get(), box)) {
  case 0:
    break;

  case 2:
    /* nothing of this file can be in the area */
    return false;

  default:
    ClearCache();
    throw std::runtime_error("Failed to update shapefile");
  }

  ShapeSlot *previous = nullptr;
  const unsigned n = GetShapeCount();
  for (unsigned i = 0; i < n; ++i) {
    ShapeSlot &slot = shapes[i];
    const bool selected = file.IsSelected(i);

    if (slot.shape != nullptr) {
      if (selected) {
        previous = &slot;
        continue;
      }

      std::unique_ptr<XShape> old;
      {
        const std::lock_guard lock{mutex};
        (previous != nullptr ? previous->next : first) = slot.next;
        slot.next = nullptr;
        old = std::move(slot.shape);
        ++serial;
      }
    } else if (selected) {
      if (auto shape = LoadShape(i)) {
        Link(slot, previous, std::move(shape));
        previous = &slot;
      }
    }
  }

  return true;
}

void
TopographyFile::LoadAll()
{
  ShapeSlot *previous = nullptr;
  const unsigned n = GetShapeCount();
  for (unsigned i = 0; i < n; ++i) {
    ShapeSlot &slot = shapes[i];
    if (slot.shape == nullptr) {
      auto shape = LoadShape(i);
      if (shape == nullptr)
        continue;
      Link(slot, previous, std::move(shape));
    }
    previous = &slot;
  }
}
