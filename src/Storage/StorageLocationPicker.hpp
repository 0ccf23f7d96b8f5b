#pragma once

#include "Foundation/OS/Path.hpp"

/*
 * The storage location picker "Choose location" and the last location
 * picked, which import, export and backup offer again during the run.
 */

/** The chosen device's name, or null. */
AllocatedPath
PickStorageLocation();

/** The last location picked in this run, or null (never saved). */
Path
GetLastStorageLocation() noexcept;

void
SetLastStorageLocation(Path path);
