#pragma once

#include "Toolkit/Image/ImageTestUtil.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestUtil {

/** A solid PNG of @p size pixels a side. */
inline std::string
SolidPNG(std::uint8_t r, std::uint8_t g, std::uint8_t b, unsigned size = 256)
{
  std::vector<std::uint8_t> rows;
  rows.reserve(std::size_t(size) * size * 3);
  for (unsigned i = 0; i < size * size; ++i) {
    rows.push_back(r);
    rows.push_back(g);
    rows.push_back(b);
  }
  return EncodePNG(size, size, rows);
}

/** Writes an MBTiles file through SQLite. */
class MbTilesWriter {
  sqlite3 *db = nullptr;

  void Exec(const std::string &sql) {
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "sqlite";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }

public:
  /** Creates both tables; @p metadata false leaves that table out. */
  explicit MbTilesWriter(const std::string &path, bool metadata = true) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
      throw std::runtime_error("sqlite3_open");
    if (metadata)
      Exec("CREATE TABLE metadata (name TEXT, value TEXT)");
    Exec("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
         "tile_row INTEGER, tile_data BLOB)");
  }

  ~MbTilesWriter() { sqlite3_close(db); }

  MbTilesWriter &Meta(const std::string &name, const std::string &value) {
    sqlite3_stmt *s;
    sqlite3_prepare_v2(db, "INSERT INTO metadata VALUES (?, ?)", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
    return *this;
  }

  /** @p y counts rows from the south. */
  MbTilesWriter &Tile(int z, int x, int y, const std::string &data) {
    sqlite3_stmt *s;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &s,
                       nullptr);
    sqlite3_bind_int(s, 1, z);
    sqlite3_bind_int(s, 2, x);
    sqlite3_bind_int(s, 3, y);
    sqlite3_bind_blob(s, 4, data.data(), int(data.size()), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
    return *this;
  }

  void Begin() { Exec("BEGIN"); }
  void Commit() { Exec("COMMIT"); }
};

} // namespace TestUtil
