#include "StorageManager.hpp"
#include "OS/MountTable.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <unordered_map>

static StorageManager *storage_manager = nullptr;

StorageManager *
GetStorageManager() noexcept
{
  return storage_manager;
}

void
SetStorageManager(StorageManager *manager) noexcept
{
  storage_manager = manager;
}

StorageManager::StorageManager(std::function<void()> _notify)
  :StorageManager(std::move(_notify),
                  std::make_unique<MountStorageMonitor>(GetMountTableConfig()),
                  [](StorageHotplugHandler &handler) {
                    return std::make_unique<MountHotplugMonitor>(handler,
                      GetMountTableConfig().mountinfo, true);
                  })
{
}

StorageManager::StorageManager(std::function<void()> _notify,
                               std::unique_ptr<StorageMonitor> _monitor,
                               const std::function<std::unique_ptr<StorageHotplugMonitor>(StorageHotplugHandler &)> &make_hotplug)
  :notify(std::move(_notify)), monitor(std::move(_monitor))
{
  if (make_hotplug)
    hotplug = make_hotplug(*this);
}

StorageManager::~StorageManager() noexcept
{
  stopping = true;
  StopHotplugMonitor();
  if (worker.joinable())
    worker.join();
}

void
StorageManager::Start()
{
  try {
    RescanNow();
  } catch (...) {
    LogError(std::current_exception());
  }
  if (hotplug)
    hotplug->Start();
}

void
StorageManager::StopHotplugMonitor() noexcept
{
  if (hotplug)
    hotplug->Stop();
}

std::vector<std::shared_ptr<StorageDevice>>
StorageManager::GetDevices()
{
  const std::lock_guard lock{devices_mutex};
  return devices;
}

void
StorageManager::AddListener(StorageEventListener &listener) noexcept
{
  if (n_listeners < MAX_LISTENERS)
    listeners[n_listeners++] = &listener;
}

void
StorageManager::RemoveListener(StorageEventListener &listener) noexcept
{
  for (unsigned i = 0; i < n_listeners; ++i) {
    if (listeners[i] == &listener) {
      listeners[i] = listeners[--n_listeners];
      listeners[n_listeners] = nullptr;
      return;
    }
  }
}

bool
StorageManager::UpdateDeviceList(std::vector<std::shared_ptr<StorageDevice>> &&list,
                                 StorageChangeSet &changes)
{
  using Map = std::unordered_map<std::string, std::shared_ptr<StorageDevice>>;
  Map old_map, new_map;
  {
    const std::lock_guard lock{devices_mutex};
    for (const auto &d : devices)
      old_map.emplace(d->GetId(), d);
  }
  for (const auto &d : list)
    new_map.emplace(d->GetId(), d);

  bool same = old_map.size() == new_map.size();
  if (same) {
    for (const auto &[id, d] : old_map) {
      const auto i = new_map.find(id);
      if (i == new_map.end() ||
          i->second->NeedsAccessGrant() != d->NeedsAccessGrant() ||
          i->second->GetName() != d->GetName()) {
        same = false;
        break;
      }
    }
  }

  changes.clear();
  if (same)
    return false;

  for (const auto &[id, d] : new_map) {
    const auto i = old_map.find(id);
    if (i == old_map.end())
      changes.inserted.push_back(d);
    else if ((i->second->NeedsAccessGrant() && !d->NeedsAccessGrant()) ||
             i->second->GetName() != d->GetName())
      changes.access_granted.push_back(d);
  }
  for (const auto &[id, d] : old_map)
    if (!new_map.contains(id))
      changes.removed.push_back(d);

  const std::lock_guard lock{devices_mutex};
  devices = std::move(list);
  return true;
}

bool
StorageManager::ScanDevices(StorageChangeSet &changes)
{
  const std::lock_guard lock{scan_mutex};
  return UpdateDeviceList(monitor->Enumerate(), changes);
}

void
StorageManager::OnStorageTopologyChanged() noexcept
{
  if (!monitor || stopping)
    return;

  bool expected = false;
  if (scanning || !scanning.compare_exchange_strong(expected, true)) {
    rescan_requested = true;
    return;
  }

  try {
    if (worker.joinable())
      worker.join();
    worker = std::thread{[this]{ RescanWorker(); }};
  } catch (...) {
    scanning = false;
    LogError(std::current_exception());
  }
}

void
StorageManager::RescanWorker() noexcept
try {
  while (true) {
    rescan_requested = false;
    StorageChangeSet changes;
    if (ScanDevices(changes) && !stopping) {
      {
        const std::lock_guard lock{pending_mutex};
        pending = std::move(changes);
      }
      if (notify)
        notify();
    }

    if (!rescan_requested.exchange(false) || stopping)
      break;
  }
  scanning = false;
} catch (...) {
  scanning = false;
  LogError(std::current_exception());
}

void
StorageManager::DeliverPendingEvents() noexcept
try {
  if (stopping)
    return;

  StorageChangeSet taken;
  {
    const std::lock_guard lock{pending_mutex};
    std::swap(taken, pending);
  }

  if (!taken.empty()) {
    last_changes = taken;
    DispatchEvents(taken);
  } else if (RescanNow()) {
    const StorageChangeSet copy = last_changes;
    DispatchEvents(copy);
  }
} catch (...) {
  LogError(std::current_exception());
}

bool
StorageManager::RescanNow()
{
  if (!monitor || scanning)
    return false;

  StorageChangeSet changes;
  if (ScanDevices(changes)) {
    last_changes = std::move(changes);
    return true;
  }
  last_changes.clear();
  return false;
}

void
StorageManager::DispatchEvents(const StorageChangeSet &changes) noexcept
{
  const auto copy = listeners;
  const unsigned n = n_listeners;

  const std::vector<std::shared_ptr<StorageDevice>> *lists[] = {
    &changes.inserted, &changes.removed, &changes.access_granted,
  };
  for (std::uint32_t kind = 0; kind < 3; ++kind) {
    if (lists[kind]->empty())
      continue;
    StorageEvent event;
    event.kind = kind;
    event.devices = *lists[kind];
    for (unsigned i = 0; i < n; ++i)
      copy[i]->OnStorageEvent(event);
  }
}

std::shared_ptr<StorageDevice>
FindStorageDeviceForPath(const char *path)
{
  if (path == nullptr)
    return nullptr;

  if (auto *manager = GetStorageManager()) {
    for (const auto &d : manager->GetDevices())
      if (d->IsWritable() && d->GetName() == path)
        return d;
  }

  if (std::string_view{path}.starts_with("content://"))
    return nullptr;
  return std::make_shared<LocalFilesystemDevice>(Path{path});
}

std::string
FormatStorageEvent(const StorageEvent &event)
{
  if (event.devices.empty())
    return {};

  std::string names;
  for (const auto &d : event.devices) {
    if (!names.empty())
      names += ", ";
    names += d->GetName();
  }

  const char *format = event.kind == StorageEvent::REMOVED
    ? N_("Storage removed: {}")
    : event.kind == StorageEvent::ACCESS_GRANTED
    ? N_("Storage access granted: {}")
    : N_("Storage inserted: {}");
  return fmt::format(fmt::runtime(TranslateText(format)), names);
}
