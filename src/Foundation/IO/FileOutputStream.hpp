#pragma once

#include "OutputStream.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <sys/types.h>

class Reader;

/** Writes all of @p src to @p fd, retrying after a signal and after a
    short write; throws naming @p path (ENOSPC when nothing more fits). */
void
WriteAllToFile(int fd, std::span<const std::byte> src, Path path);

/**
 * Writes a file.  By default the bytes go to a temporary file beside the
 * target (the target's name plus ".tmp"), which Commit() syncs and renames
 * over the target: the target is either the old file or the complete new
 * one.  A stream destroyed without Commit() discards its temporary file.
 */
class FileOutputStream final : public OutputStream {
public:
  enum class Mode : uint8_t {
    /** write a temporary file, replace the target on Commit() */
    CreateViaTemporary,
    /** create or truncate the target itself */
    CreateInPlace,
    /** append to an existing file */
    AppendToExisting,
    /** append, creating the file when missing */
    AppendOrCreate,
  };

private:
  AllocatedPath path;
  AllocatedPath tmp_path;

  int fd = -1;

  Mode mode;

public:
  /**
   * @param permissions the permission bits of a newly created file
   * (before the umask); a replaced target keeps its own
   * @throws std::system_error
   */
  explicit FileOutputStream(Path _path,
                            Mode _mode = Mode::CreateViaTemporary,
                            mode_t permissions = 0666);
  ~FileOutputStream() noexcept override;

  /** the name of the temporary file for @p target */
  static AllocatedPath MakeTemporaryPath(Path target);

  /**
   * @throws std::system_error "Failed to write to {}"
   */
  void Write(std::span<const std::byte> src) override;

  /**
   * Flushes the file to the disk.
   *
   * @throws std::system_error "Failed to sync {}"
   */
  void Sync();

  /**
   * Closes the file; in mode CreateViaTemporary, syncs it and renames it
   * over the target.
   *
   * @throws std::system_error
   */
  void Commit() override;

  /**
   * Closes the file; in mode CreateViaTemporary, deletes the temporary
   * file.
   */
  void Cancel() noexcept;
};

/**
 * Copies a whole file into a stream; nothing is committed.
 */
void
CopyReaderToStream(Reader &reader, OutputStream &os);
