#pragma once

#include "Foundation/OS/Path.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

/*
 * A ".cupx" file: optionally a 256-byte block beginning with "CUPX", a
 * ZIP archive of the pictures ("Pics/" + name), and up to the end of the
 * file a second ZIP archive holding "POINTS.CUP".  Entry names are
 * compared ignoring case.
 */

/**
 * The bytes of "POINTS.CUP"; empty when the file cannot be opened, is
 * not such a container or has no such entry.
 */
std::vector<std::byte>
ReadCupxPoints(Path path) noexcept;

/**
 * The bytes of the picture "Pics/" + @p name from the first archive;
 * empty on any failure and for names of 515 bytes or more.
 */
std::vector<std::byte>
ReadCupxPicture(Path path, std::string_view name) noexcept;
