#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/** Sets the process time zone (TZ) for one scope; the C library's reading of
    a TZ value is the tests' outside reference. */
class ScopedTimeZone {
  std::optional<std::string> previous;

public:
  explicit ScopedTimeZone(const char *tz) {
    if (const char *old = std::getenv("TZ"))
      previous = old;
    setenv("TZ", tz, 1);
    tzset();
  }

  ~ScopedTimeZone() {
    if (previous)
      setenv("TZ", previous->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  ScopedTimeZone(const ScopedTimeZone &) = delete;
  ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;
};
