#include "Overlay.hpp"

#include <fmt/format.h>

#include <mutex>

EdlMbTilesOverlay::EdlMbTilesOverlay(Path path, std::string _label)
  :MbTilesOverlay(path, _label), label(std::move(_label))
{
}

bool
EdlMbTilesOverlay::GetVerticalSpeedAt(GeoPoint location,
                                      double &value) const noexcept
{
  /* the reader reads, its calls are just not marked const */
  auto &reader = const_cast<MbTilesReader &>(GetReader());
  const auto result = EDL::LookupVerticalSpeedInImage(location, GetMaxZoom(),
                                                      [this, &reader](const EDL::TileKey &key)
                                                      -> const UncompressedImage * {
    if (!(key == lookup_key)) {
      /* a missing or broken tile is not read again for this key */
      lookup_key = key;
      lookup_image = {};
      const std::lock_guard lock{reader.GetMutex()};
      const MbTilesTileKey tile{std::int32_t(key.zoom), std::int32_t(key.column),
                                std::int32_t(key.tms_row)};
      if (reader.HasTile(tile))
        lookup_image = reader.ReadTileImage(tile);
    }
    return &lookup_image;
  });
  if (!result)
    return false;
  value = *result;
  return true;
}

bool
EdlMbTilesOverlay::GetInfoAt(GeoPoint p, char *buffer,
                             std::size_t size) const noexcept
{
  double value;
  if (size == 0 || !GetVerticalSpeedAt(p, value))
    return false;
  const auto r = fmt::format_to_n(buffer, size - 1, "{:+.1f} m/s", value);
  *r.out = '\0';
  return true;
}
