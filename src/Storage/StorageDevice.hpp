#pragma once

#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Reader;
class OutputStream;
class OperationEnvironment;

/**
 * A place for the pilot's files apart from the data directory: a mounted
 * volume or a plain directory, reached through paths relative to its
 * root ("/" between the parts).  Shared: the manager's list, the pickers
 * and the jobs each keep a reference.
 */
class StorageDevice {
public:
  struct Space {
    std::uint64_t total, free;
  };

  virtual ~StorageDevice() noexcept = default;

  /** the key that identifies the device across scans */
  virtual std::string GetId() const = 0;
  /** the location path that callers show and store */
  virtual std::string GetName() const = 0;
  /** for display; the name when there is no better */
  virtual std::string GetLabel() const = 0;
  virtual bool IsRemovable() const noexcept = 0;
  virtual bool IsWritable() const noexcept = 0;

  /** @throws when the file cannot be opened */
  virtual std::unique_ptr<Reader> OpenRead(std::string_view path) const = 0;

  /**
   * @param replace create (or replace) the file; else append, creating
   * it when missing
   */
  virtual std::unique_ptr<OutputStream> OpenWrite(std::string_view path,
                                                  bool replace) = 0;

  /** the entries of a directory (empty: the root) */
  virtual std::vector<DirEntry> ListEntries(std::string_view dir) const = 0;
  virtual bool IsDirectory(std::string_view path) const noexcept = 0;
  /** Whether anything (a file, a directory, a link) has this name. */
  virtual bool Exists(std::string_view path) const noexcept = 0;

  /** Copies a device file to a local path; throws on failure. */
  virtual void CopyOut(std::string_view path, Path local,
                       OperationEnvironment *env) = 0;
  /** Copies a local file onto the device (a missing parent directory is
      created, one level); throws on failure. */
  virtual void CopyIn(Path local, std::string_view path,
                      OperationEnvironment *env) = 0;

  /** True when a file was deleted. */
  virtual bool DeleteFile(std::string_view path) noexcept = 0;

  virtual std::optional<Space> GetFreeSpace() const noexcept = 0;

  /** For platforms on which the user grants access to a volume; never
      here. */
  virtual bool NeedsAccessGrant() const noexcept { return false; }
  virtual void RequestAccess() noexcept {}

  virtual AllocatedPath GetRootPath() const = 0;
};

/**
 * A plain directory as a device; the directory need not exist.
 */
class LocalFilesystemDevice : public StorageDevice {
protected:
  AllocatedPath root;

public:
  explicit LocalFilesystemDevice(Path _root) :root(_root) {}

  std::string GetId() const override;
  std::string GetName() const override;
  std::string GetLabel() const override;
  bool IsRemovable() const noexcept override { return false; }
  bool IsWritable() const noexcept override { return true; }
  std::unique_ptr<Reader> OpenRead(std::string_view path) const override;
  std::unique_ptr<OutputStream> OpenWrite(std::string_view path,
                                          bool replace) override;
  std::vector<DirEntry> ListEntries(std::string_view dir) const override;
  bool IsDirectory(std::string_view path) const noexcept override;
  bool Exists(std::string_view path) const noexcept override;
  void CopyOut(std::string_view path, Path local,
               OperationEnvironment *env) override;
  void CopyIn(Path local, std::string_view path,
              OperationEnvironment *env) override;
  bool DeleteFile(std::string_view path) noexcept override;
  std::optional<Space> GetFreeSpace() const noexcept override {
    return std::nullopt;
  }
  AllocatedPath GetRootPath() const override { return root.Clone(); }

protected:
  /** root + "/" + path */
  AllocatedPath Resolve(std::string_view path) const;
};

/**
 * Copies @p reader to @p out in blocks of 64 KiB, with a progress range
 * of one step per block when @p env is given and @p size is not 0.
 * @throws OperationCancelled when @p env reports a cancel
 */
void
CopyWithProgress(Reader &reader, OutputStream &out, OperationEnvironment *env,
                 std::uint64_t size);

/**
 * Whether a file can be created in the directory: a probe file created
 * exclusively and removed again.  False for a missing directory and when
 * the probe's path would exceed 259 characters.
 */
bool
IsDirectoryWritable(Path path) noexcept;
