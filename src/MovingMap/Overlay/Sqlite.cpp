#include "MovingMap/Overlay/Sqlite.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

SqliteStatement::~SqliteStatement() noexcept
{
  sqlite3_finalize(stmt);
}

SqliteStatement &
SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
  if (this != &other) {
    sqlite3_finalize(stmt);
    stmt = other.stmt;
    other.stmt = nullptr;
  }
  return *this;
}

void
SqliteStatement::Bind(int index, int value)
{
  if (sqlite3_bind_int(stmt, index, value) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt)));
}

bool
SqliteStatement::Step()
{
  switch (sqlite3_step(stmt)) {
  case SQLITE_ROW:
    return true;
  case SQLITE_DONE:
    return false;
  default:
    throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt)));
  }
}

int
SqliteStatement::GetInt(int column) const noexcept
{
  return sqlite3_column_int(stmt, column);
}

bool
SqliteStatement::IsNull(int column) const noexcept
{
  return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

std::string_view
SqliteStatement::GetText(int column) const noexcept
{
  const auto *text = sqlite3_column_text(stmt, column);
  if (text == nullptr)
    return {};
  return {reinterpret_cast<const char *>(text),
          std::size_t(sqlite3_column_bytes(stmt, column))};
}

std::span<const std::byte>
SqliteStatement::GetBlob(int column) const noexcept
{
  const void *data = sqlite3_column_blob(stmt, column);
  if (data == nullptr)
    return {};
  return {static_cast<const std::byte *>(data),
          std::size_t(sqlite3_column_bytes(stmt, column))};
}

void
SqliteDatabase::Open(Path path)
{
  Close();

  sqlite3 *handle = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &handle,
                                     SQLITE_OPEN_READONLY, nullptr);
  if (result != SQLITE_OK) {
    if (handle == nullptr)
      throw std::runtime_error("sqlite open failed");
    std::string message = sqlite3_errmsg(handle);
    sqlite3_close(handle);
    throw std::runtime_error(message);
  }

  db = handle;
}

void
SqliteDatabase::Close() noexcept
{
  if (db != nullptr) {
    sqlite3_close(db);
    db = nullptr;
  }
}

SqliteStatement
SqliteDatabase::Prepare(const char *sql)
{
  if (db == nullptr)
    throw std::runtime_error("sqlite database not open");

  sqlite3_stmt *stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  return SqliteStatement{stmt};
}
