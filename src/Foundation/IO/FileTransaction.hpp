#pragma once

#include "Foundation/OS/Path.hpp"

/**
 * The temporary-file protocol of FileOutputStream for code that writes
 * the file by other means: write GetTemporaryPath(), then Commit().
 * Without a successful Commit(), the temporary file is deleted.
 */
class FileTransaction {
  AllocatedPath path;
  AllocatedPath tmp_path;

public:
  /** deletes a leftover temporary file */
  explicit FileTransaction(Path _path);
  ~FileTransaction() noexcept;

  FileTransaction(const FileTransaction &) = delete;
  FileTransaction &operator=(const FileTransaction &) = delete;

  Path GetTemporaryPath() const noexcept {
    return tmp_path;
  }

  /** Points the transaction at another target; the temporary file
      keeps its name. */
  void SetPath(Path _path) {
    path = AllocatedPath{_path};
  }

  /**
   * Syncs the temporary file and renames it over the target.
   *
   * @throws std::system_error "Failed to commit {}"
   */
  void Commit();
};
