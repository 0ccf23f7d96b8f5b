#pragma once

#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <span>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

/** One prepared statement, finalised with the object. */
class SqliteStatement {
  sqlite3_stmt *stmt = nullptr;

public:
  SqliteStatement() noexcept = default;
  explicit SqliteStatement(sqlite3_stmt *_stmt) noexcept :stmt(_stmt) {}
  ~SqliteStatement() noexcept;

  SqliteStatement(SqliteStatement &&other) noexcept
    :stmt(other.stmt) { other.stmt = nullptr; }
  SqliteStatement &operator=(SqliteStatement &&other) noexcept;

  /** @param index 1-based */
  void Bind(int index, int value);

  /**
   * @return true for a row, false when done
   * @throws std::runtime_error with the connection's message otherwise
   */
  bool Step();

  int GetInt(int column) const noexcept;
  bool IsNull(int column) const noexcept;
  /** Empty for NULL. */
  std::string_view GetText(int column) const noexcept;
  std::span<const std::byte> GetBlob(int column) const noexcept;
};

/** One read-only connection, closed with the object. */
class SqliteDatabase {
  sqlite3 *db = nullptr;

public:
  SqliteDatabase() noexcept = default;
  ~SqliteDatabase() noexcept { Close(); }

  SqliteDatabase(const SqliteDatabase &) = delete;
  SqliteDatabase &operator=(const SqliteDatabase &) = delete;

  /** @throws std::runtime_error with SQLite's message */
  void Open(Path path);
  void Close() noexcept;

  bool IsOpen() const noexcept { return db != nullptr; }

  /** @throws std::runtime_error */
  SqliteStatement Prepare(const char *sql);
};
