#pragma once

#include "Foundation/Util/TestSeam.hpp"

#include <chrono>
#include <cstdint>

enum class InternetConnectionState : std::uint8_t {
  UNKNOWN = 0,
  DISCONNECTED = 1,
  CONNECTED = 2,
  ROAMING = 3,
};

/** The untranslated caption of a state, as the status pages show it. */
const char *
ToString(InternetConnectionState state) noexcept;

namespace Net {

/** Asks the system whether the internet is reachable; by default a
    usable default route (Foundation/OS/DefaultRoute.hpp).  Tests
    install their own. */
extern TestSeam<bool()> query_internet_connection;

/** The wall clock of the connection-state cache; tests install their
    own. */
extern TestSeam<std::chrono::system_clock::time_point()> connection_state_clock;

/** Forgets the cached state (tests). */
void
ResetInternetConnectionState() noexcept;

} // namespace Net

/**
 * The cached connection state, any thread: a new query only when 2 s of
 * wall-clock time have passed since the last one ended, one query at a
 * time (callers meanwhile get the cached value, UNKNOWN before the first
 * answer).
 */
InternetConnectionState
GetInternetConnectionState() noexcept;
