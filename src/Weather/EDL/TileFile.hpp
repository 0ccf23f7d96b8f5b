#pragma once

#include "VerticalSpeed.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <vector>

struct sqlite3;

namespace EDL {

/**
 * An MBTiles file opened read-only: its zoom range and its tiles.
 */
class TileFile {
  sqlite3 *db = nullptr;
  unsigned min_zoom = 0, max_zoom = 0;

public:
  /** @throws std::runtime_error when the file is no MBTiles file */
  explicit TileFile(Path path);
  ~TileFile() noexcept;

  TileFile(const TileFile &) = delete;
  TileFile &operator=(const TileFile &) = delete;

  unsigned GetMinZoom() const noexcept { return min_zoom; }
  unsigned GetMaxZoom() const noexcept { return max_zoom; }

  /** The tile's image bytes; empty when the file has none there.
      @throws std::runtime_error on a read error */
  std::vector<std::byte> ReadTile(const TileKey &key) const;
};

} // namespace EDL
