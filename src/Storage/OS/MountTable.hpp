#pragma once

#include "Storage/StorageDevice.hpp"
#include "Storage/StorageManager.hpp"

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

/*
 * Volumes on Linux: the block-device mounts of local file systems below
 * the mount roots, read from a mountinfo file, and a watch on that file.
 */

struct MountTableConfig {
  /** the kernel's table, or a file of the same format (tests) */
  std::string mountinfo = "/proc/self/mountinfo";
  /** the volumes are the mounts on and below these */
  std::vector<std::string> roots{"/media", "/run/media", "/mnt"};
};

/** The process-wide configuration (set before the manager is made). */
MountTableConfig &
GetMountTableConfig() noexcept;

/** Roots from a ":"-separated list; empty parts are dropped. */
std::vector<std::string>
ParseMountRoots(std::string_view list);

struct MountEntry {
  std::string root, mount_point, fs_type, source;
};

/** The lines of a mountinfo text, with the octal escapes ("\040")
    decoded; malformed lines are left out. */
std::vector<MountEntry>
ParseMountInfo(std::string_view text);

/** Whether the entry is a volume as the list shows them. */
[[gnu::pure]] bool
IsVolumeMount(const MountEntry &entry,
              const std::vector<std::string> &roots) noexcept;

/** A mounted volume: id and name are its mount point. */
class MountStorageDevice final : public LocalFilesystemDevice {
  std::string source, label;
  bool removable;

public:
  MountStorageDevice(const std::string &mount_point, std::string _source,
                     std::string _label, bool _removable);

  std::string GetLabel() const override;
  bool IsRemovable() const noexcept override { return removable; }
  bool IsWritable() const noexcept override;
  std::unique_ptr<OutputStream> OpenWrite(std::string_view path,
                                          bool replace) override;
  void CopyOut(std::string_view path, Path local,
               OperationEnvironment *env) override;
  void CopyIn(Path local, std::string_view path,
              OperationEnvironment *env) override;
  std::optional<Space> GetFreeSpace() const noexcept override;
};

/** Enumerates the volumes of a mountinfo file. */
class MountStorageMonitor final : public StorageMonitor {
  MountTableConfig config;

public:
  explicit MountStorageMonitor(MountTableConfig _config) noexcept
    :config(std::move(_config)) {}

  std::vector<std::shared_ptr<StorageDevice>> Enumerate() override;
};

/**
 * A thread that watches the mountinfo file (the kernel marks a change
 * with POLLPRI; a plain file is compared on a short period) and tells
 * the handler: on the UI thread through a notification, or (tests) on
 * its own thread.
 */
class MountHotplugMonitor final : public StorageHotplugMonitor {
  StorageHotplugHandler &handler;
  const std::string path;
  const bool via_ui;

  struct Private;
  std::unique_ptr<Private> p;

  std::thread thread;
  int wake_fd = -1;

public:
  MountHotplugMonitor(StorageHotplugHandler &_handler, std::string _path,
                      bool _via_ui);
  ~MountHotplugMonitor() noexcept override;

  void Start() override;
  void Stop() noexcept override;

private:
  void Run() noexcept;
};
