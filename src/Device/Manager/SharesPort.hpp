#pragma once

struct DeviceConfig;

/**
 * Whether two slot configurations name the same port, so that only the
 * first of them may use it.
 */
[[gnu::pure]] bool
SharesPort(const DeviceConfig &a, const DeviceConfig &b) noexcept;
