#pragma once

#include <string>

#include "Foundation/OS/Path.hpp"
struct zzip_dir;

/**
 * An open ZIP archive (such as the map file); members are looked up and
 * opened by their exact, case-sensitive name.
 */
class ZipArchive {
  struct zzip_dir *dir;

public:
  /**
   * @throws std::runtime_error "Failed to open ZIP archive {}"
   */
  explicit ZipArchive(Path path);
  ~ZipArchive() noexcept;

  ZipArchive(ZipArchive &&src) noexcept
    :dir(src.dir) {
    src.dir = nullptr;
  }

  ZipArchive &operator=(ZipArchive &&src) noexcept {
    std::swap(dir, src.dir);
    return *this;
  }

  struct zzip_dir *GetNative() const noexcept {
    return dir;
  }

  /** does the archive hold a member of exactly this name? */
  [[gnu::pure]]
  bool Exists(const char *name) const noexcept;

  /**
   * The next member name in directory order; empty after the last one.
   */
  std::string NextName() noexcept;
};
