#pragma once

/**
 * Installs the driver registry in find_driver_by_name, the spectate
 * file port in create_spectate_file_port and the flight download flow
 * in run_interactive_flight_download.  The shell calls it once at
 * start-up, before any thread starts.
 */
void
InstallDeviceDriverHooks() noexcept;
