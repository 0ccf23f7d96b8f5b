#include "SettingStore.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Foundation/OS/LogFile.hpp"

bool
LXSettingStore::Set(std::string_view name, std::string_view value)
{
  if (name.empty() || name.size() > MAX_NAME) {
    LogFormat("LXNAV: setting name of {} bytes dropped", name.size());
    return false;
  }

  if (value.size() > MAX_VALUE)
    value = value.substr(0, MAX_VALUE);

  {
    const std::lock_guard lock{mutex};
    auto i = map.find(name);
    if (i == map.end()) {
      if (map.size() >= MAX_NAMES) {
        LogFormat("LXNAV: too many settings, \"{}\" dropped", name);
        return false;
      }
      i = map.emplace(std::string{name}, Entry{}).first;
    }
    i->second.value.assign(value);
    i->second.stale = false;
  }

  cond.notify_all();
  return true;
}

void
LXSettingStore::MarkStale(std::string_view name)
{
  const std::lock_guard lock{mutex};
  if (auto i = map.find(name); i != map.end())
    i->second.stale = true;
}

std::optional<std::string>
LXSettingStore::Wait(std::string_view name, OperationEnvironment &env,
                     Clock::time_point deadline)
{
  std::unique_lock lock{mutex};
  while (true) {
    if (auto i = map.find(name); i != map.end() && !i->second.stale)
      return i->second.value;

    if (env.IsCancelled())
      throw OperationCancelled{};

    const auto now = Clock::now();
    if (now >= deadline)
      return std::nullopt;

    /* wake now and then to see a cancel request */
    cond.wait_until(lock, std::min(deadline,
                                   now + std::chrono::milliseconds(50)));
  }
}

std::optional<std::string>
LXSettingStore::Get(std::string_view name) const
{
  const std::lock_guard lock{mutex};
  if (auto i = map.find(name); i != map.end())
    return i->second.value;
  return std::nullopt;
}

void
LXSettingStore::Clear()
{
  const std::lock_guard lock{mutex};
  map.clear();
}
