#pragma once

#include "MovingMap/Overlay/MbTiles.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "VerticalSpeed.hpp"

#include <string>
#include <utility>

/**
 * One EDL cache file on the map: its coloured tiles, and the vertical
 * speed they encode under a point.
 */
class EdlMbTilesOverlay final : public MbTilesOverlay {
  std::string label;

  /* the tile of the last lookup, decoded: the aircraft stays on one
     tile for many lookups, and a decode takes about a millisecond */
  mutable EDL::TileKey lookup_key{~0u, 0, 0};
  mutable UncompressedImage lookup_image;

public:
  /** @throws std::runtime_error when the file cannot be used */
  EdlMbTilesOverlay(Path path, std::string _label);

  void SetLabel(std::string _label) noexcept {
    label = std::move(_label);
  }

  unsigned GetMaxZoom() const noexcept {
    return GetReader().GetMaxZoom();
  }

  /** m/s at @p location; false where the file holds no value. */
  bool GetVerticalSpeedAt(GeoPoint location, double &value) const noexcept;

  /* MapOverlay */
  const char *GetLabel() const noexcept override { return label.c_str(); }
  bool GetInfoAt(GeoPoint p, char *buffer, std::size_t size) const noexcept override;
};
