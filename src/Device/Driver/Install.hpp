#pragma once

/**
 * Installs the driver registry in find_driver_by_name and the spectate
 * file port in create_spectate_file_port.  The shell calls it once at
 * start-up, before any thread starts.
 */
void
InstallDeviceDriverHooks() noexcept;
