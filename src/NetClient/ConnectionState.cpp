#include "ConnectionState.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/OS/DefaultRoute.hpp"

#include <mutex>

namespace Net {

TestSeam<bool()> query_internet_connection{[]{ return HasUsableDefaultRoute(); }};

TestSeam<std::chrono::system_clock::time_point()> connection_state_clock{
  []{ return std::chrono::system_clock::now(); }};

} // namespace Net

namespace {

std::mutex state_mutex;
InternetConnectionState cached_state = InternetConnectionState::UNKNOWN;
std::chrono::system_clock::time_point last_query;
bool queried = false;
bool query_running = false;

} // namespace

const char *
ToString(InternetConnectionState state) noexcept
{
  switch (state) {
  case InternetConnectionState::UNKNOWN:
    return N_("Unknown");
  case InternetConnectionState::DISCONNECTED:
    return N_("Disconnected");
  case InternetConnectionState::CONNECTED:
    return N_("Connected");
  case InternetConnectionState::ROAMING:
    return N_("Roaming");
  }

  return N_("Unknown");
}

void
Net::ResetInternetConnectionState() noexcept
{
  const std::lock_guard lock{state_mutex};
  cached_state = InternetConnectionState::UNKNOWN;
  last_query = {};
  queried = false;
  query_running = false;
}

InternetConnectionState
GetInternetConnectionState() noexcept
{
  std::unique_lock lock{state_mutex};

  if (query_running)
    return cached_state;

  /* a clock set back keeps the value until last query + 2 s again */
  if (queried &&
      Net::connection_state_clock() < last_query + std::chrono::seconds{2})
    return cached_state;

  query_running = true;
  lock.unlock();

  bool connected = false;
  try {
    connected = Net::query_internet_connection();
  } catch (...) {
  }

  lock.lock();
  cached_state = connected
    ? InternetConnectionState::CONNECTED
    : InternetConnectionState::DISCONNECTED;
  last_query = Net::connection_state_clock();
  queried = true;
  query_running = false;
  return cached_state;
}
