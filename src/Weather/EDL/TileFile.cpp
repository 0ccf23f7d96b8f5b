#include "TileFile.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace EDL {

namespace {

class Statement {
  sqlite3_stmt *stmt = nullptr;

public:
  Statement(sqlite3 *db, const char *sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(fmt::format("MBTiles query failed: {}",
                                           sqlite3_errmsg(db)));
  }

  ~Statement() noexcept {
    sqlite3_finalize(stmt);
  }

  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  sqlite3_stmt *operator*() const noexcept { return stmt; }
};

} // namespace

TileFile::TileFile(Path path)
{
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    db = nullptr;
    throw std::runtime_error(fmt::format("Failed to open {}: {}",
                                         path.c_str(), message));
  }

  try {
    /* the zoom range of the tiles themselves; the metadata may lie */
    Statement zoom{db, "SELECT MIN(zoom_level), MAX(zoom_level) FROM tiles"};
    if (sqlite3_step(*zoom) != SQLITE_ROW ||
        sqlite3_column_type(*zoom, 0) == SQLITE_NULL)
      throw std::runtime_error(fmt::format("No tiles in {}", path.c_str()));
    min_zoom = unsigned(std::clamp(sqlite3_column_int(*zoom, 0), 0, 24));
    max_zoom = unsigned(std::clamp(sqlite3_column_int(*zoom, 1), 0, 24));
  } catch (...) {
    sqlite3_close(db);
    db = nullptr;
    throw;
  }
}

TileFile::~TileFile() noexcept
{
  sqlite3_close(db);
}

std::vector<std::byte>
TileFile::ReadTile(const TileKey &key) const
{
  Statement stmt{db, "SELECT tile_data FROM tiles WHERE zoom_level=?"
                     " AND tile_column=? AND tile_row=?"};
  sqlite3_bind_int(*stmt, 1, int(key.zoom));
  sqlite3_bind_int(*stmt, 2, int(key.column));
  sqlite3_bind_int(*stmt, 3, int(key.tms_row));

  std::vector<std::byte> result;
  switch (sqlite3_step(*stmt)) {
  case SQLITE_ROW: {
    const auto *data = static_cast<const std::byte *>(sqlite3_column_blob(*stmt, 0));
    const int size = sqlite3_column_bytes(*stmt, 0);
    if (data != nullptr && size > 0)
      result.assign(data, data + size);
    break;
  }

  case SQLITE_DONE:
    break;

  default:
    throw std::runtime_error(fmt::format("MBTiles read failed: {}",
                                         sqlite3_errmsg(db)));
  }
  return result;
}

} // namespace EDL
