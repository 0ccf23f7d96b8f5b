#pragma once

/* Writes small MBTiles files (SQLite with PNG tiles) for the EDL tests. */

#include "Toolkit/Image/ImageTestUtil.hpp"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace EdlFixture {

struct Tile {
  unsigned zoom, column, tms_row;
  std::string data;
};

/** A square RGBA tile of one colour. */
inline std::string
SolidTile(unsigned size, std::array<std::uint8_t, 4> rgba)
{
  std::vector<std::uint8_t> rows;
  for (unsigned i = 0; i < size * size; ++i)
    rows.insert(rows.end(), rgba.begin(), rgba.end());
  return EncodePNG(size, size, rows, Png(PNG_COLOR_TYPE_RGB_ALPHA));
}

inline void
Exec(sqlite3 *db, const char *sql)
{
  char *message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string m = message != nullptr ? message : "sqlite error";
    sqlite3_free(message);
    throw std::runtime_error(m);
  }
}

/** An MBTiles file with these tiles and the zoom range in its metadata. */
inline void
WriteMbTiles(const std::filesystem::path &path, const std::vector<Tile> &tiles,
             unsigned min_zoom, unsigned max_zoom)
{
  std::filesystem::remove(path);
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("sqlite3_open failed");

  Exec(db, "CREATE TABLE metadata (name TEXT, value TEXT);"
           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER,"
           " tile_row INTEGER, tile_data BLOB);"
           "CREATE UNIQUE INDEX tile_index ON tiles"
           " (zoom_level, tile_column, tile_row);");
  const std::string meta =
    "INSERT INTO metadata VALUES ('name','edl'),('format','png'),"
    "('minzoom','" + std::to_string(min_zoom) + "'),"
    "('maxzoom','" + std::to_string(max_zoom) + "');";
  Exec(db, meta.c_str());

  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?,?,?,?)", -1, &stmt,
                     nullptr);
  for (const auto &t : tiles) {
    sqlite3_bind_int(stmt, 1, int(t.zoom));
    sqlite3_bind_int(stmt, 2, int(t.column));
    sqlite3_bind_int(stmt, 3, int(t.tms_row));
    sqlite3_bind_blob(stmt, 4, t.data.data(), int(t.data.size()),
                      SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

} // namespace EdlFixture
