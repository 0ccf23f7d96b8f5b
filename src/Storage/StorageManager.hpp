#pragma once

#include "StorageDevice.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct StorageEvent {
  enum Kind : std::uint32_t {
    INSERTED = 0,
    REMOVED = 1,
    ACCESS_GRANTED = 2,
  };

  std::uint32_t kind = INSERTED;
  std::vector<std::shared_ptr<StorageDevice>> devices;
};

struct StorageChangeSet {
  std::vector<std::shared_ptr<StorageDevice>> inserted, removed,
    access_granted;

  bool empty() const noexcept {
    return inserted.empty() && removed.empty() && access_granted.empty();
  }

  void clear() noexcept {
    inserted.clear();
    removed.clear();
    access_granted.clear();
  }
};

/** Lists the volumes present. */
class StorageMonitor {
public:
  virtual ~StorageMonitor() noexcept = default;
  virtual std::vector<std::shared_ptr<StorageDevice>> Enumerate() = 0;
};

class StorageHotplugHandler {
public:
  virtual ~StorageHotplugHandler() noexcept = default;
  /** A volume arrived or left (UI thread). */
  virtual void OnStorageTopologyChanged() noexcept = 0;
};

/** Tells its handler when volumes come and go. */
class StorageHotplugMonitor {
public:
  virtual ~StorageHotplugMonitor() noexcept = default;
  virtual void Start() = 0;
  virtual void Stop() noexcept = 0;
};

class StorageEventListener {
public:
  virtual ~StorageEventListener() noexcept = default;
  /** UI thread, once per non-empty kind of a change set. */
  virtual void OnStorageEvent(const StorageEvent &event) noexcept = 0;
};

/**
 * The list of volumes present, rescanned on a worker thread when the
 * hot-plug monitor reports a change; listeners hear on the UI thread
 * which devices came, went or were granted access.
 */
class StorageManager final : public StorageHotplugHandler {
public:
  static constexpr unsigned MAX_LISTENERS = 4;

private:
  /** called by the worker when it stored a pending change set */
  std::function<void()> notify;

  std::unique_ptr<StorageHotplugMonitor> hotplug;
  std::unique_ptr<StorageMonitor> monitor;

  std::vector<std::shared_ptr<StorageDevice>> devices;

  std::array<StorageEventListener *, MAX_LISTENERS> listeners{};
  unsigned n_listeners = 0;

  std::mutex devices_mutex;

  StorageChangeSet last_changes;

  std::atomic_bool stopping{false}, scanning{false}, rescan_requested{false};

  std::thread worker;

  std::mutex pending_mutex;
  std::mutex scan_mutex;
  StorageChangeSet pending;

public:
  /** The mount-table monitor and its hot-plug watch (not started). */
  explicit StorageManager(std::function<void()> notify);

  /** With monitors of the caller's; @p make_hotplug gets this manager
      as the handler.  Either may be null. */
  StorageManager(std::function<void()> notify,
                 std::unique_ptr<StorageMonitor> monitor,
                 const std::function<std::unique_ptr<StorageHotplugMonitor>(StorageHotplugHandler &)> &make_hotplug);

  /** Stops, and waits for a running scan. */
  ~StorageManager() noexcept override;

  StorageManager(const StorageManager &) = delete;
  StorageManager &operator=(const StorageManager &) = delete;

  /** Scans once (errors are logged), then starts the hot-plug monitor. */
  void Start();

  void StopHotplugMonitor() noexcept;

  std::vector<std::shared_ptr<StorageDevice>> GetDevices();

  /** UI thread; at most #MAX_LISTENERS. */
  void AddListener(StorageEventListener &listener) noexcept;
  void RemoveListener(StorageEventListener &listener) noexcept;

  /** Asks for a rescan on the worker thread. */
  void OnStorageTopologyChanged() noexcept override;

  /** UI thread, when the notification fires: the worker's pending
      change set to the listeners. */
  void DeliverPendingEvents() noexcept;

  /** A synchronous scan (UI thread); false when nothing changed, or
      while a worker scan runs. */
  bool RescanNow();

  const StorageChangeSet &GetLastChanges() const noexcept {
    return last_changes;
  }

  /** Whether a worker scan runs (tests). */
  bool IsScanning() const noexcept {
    return scanning;
  }

private:
  bool UpdateDeviceList(std::vector<std::shared_ptr<StorageDevice>> &&list,
                        StorageChangeSet &changes);
  bool ScanDevices(StorageChangeSet &changes);
  void RescanWorker() noexcept;
  void DispatchEvents(const StorageChangeSet &changes) noexcept;
};

/** The program's manager (set at start-up); null without one. */
StorageManager *
GetStorageManager() noexcept;

void
SetStorageManager(StorageManager *manager) noexcept;

/**
 * The device for a stored location path: a listed writable device of
 * that name, else a directory device for it (null for a null path).
 */
std::shared_ptr<StorageDevice>
FindStorageDeviceForPath(const char *path);

/** "Storage inserted: …" and the like; empty without devices. */
std::string
FormatStorageEvent(const StorageEvent &event);
