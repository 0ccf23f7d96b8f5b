#pragma once

#include "Path.hpp"

namespace File {

/**
 * Moves a file that could not be read out of the way under the first
 * free name of "NAME.bad", "NAME.bad.1" ... "NAME.bad.99", never
 * replacing an earlier one.  The new path, or null when the file could
 * not be moved (it is then where it was).
 */
AllocatedPath
KeepAside(Path path) noexcept;

} // namespace File
