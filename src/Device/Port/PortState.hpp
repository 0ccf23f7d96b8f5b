#pragma once

#include <cstdint>

/** The state of a Port. */
enum class PortStatus : std::uint8_t {
  /** open and usable */
  Ready = 0,

  /** closed or broken; the owner reopens it later */
  Failed = 1,

  /** not yet usable: resolving, connecting or waiting for a client */
  Connecting = 2,
};
