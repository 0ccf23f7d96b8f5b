#pragma once

/*
 * RASP data files for the tests: grids compressed losslessly by
 * OpenJPEG's encoder (opj_compress, Debian package libopenjp2-tools)
 * with the bounds comment the terrain loader reads, packed into ZIPs.
 */

#include "support/TempDir.hpp"
#include "support/ZipBuilder.hpp"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace RaspTest {

using GridFunction = std::function<std::int16_t(unsigned x, unsigned y)>;

/** One JPEG 2000 grid of @p width × @p height samples (signed 16 bit),
    north row first, covering @p west..@p east, @p south..@p north. */
inline std::string
MakeGrid(unsigned width, unsigned height, const GridFunction &f,
         double west, double east, double south, double north)
{
  TestUtil::TempDir dir{"rasp-grid"};
  std::vector<std::int16_t> samples;
  samples.reserve(std::size_t(width) * height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      samples.push_back(f(x, y));
  const auto raw = dir.Get() / "grid.rawl";
  TestUtil::WriteFile(raw, std::string_view(
                        reinterpret_cast<const char *>(samples.data()),
                        samples.size() * 2));

  const auto out = dir.Get() / "grid.jp2";
  char comment[128];
  std::snprintf(comment, sizeof(comment), "Zeplor %g %g %g %g", west, east,
                south, north);
  const std::string cmd = "opj_compress -i " + raw.string() + " -F " +
    std::to_string(width) + "," + std::to_string(height) + ",1,16,s -n 3 -o " +
    out.string() + " -C '" + comment + "' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0)
    throw std::runtime_error("opj_compress failed: " + cmd);
  return TestUtil::ReadFile(out);
}

/** A grid of one value everywhere. */
inline std::string
MakeFlatGrid(std::int16_t value, double west, double east, double south,
             double north, unsigned size = 16)
{
  return MakeGrid(size, size, [value](unsigned, unsigned) { return value; },
                  west, east, south, north);
}

/** "%s.curr.%02u%02ulst.d2.jp2" */
inline std::string
EntryName(const char *name, unsigned hour, unsigned minute)
{
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%s.curr.%02u%02ulst.d2.jp2", name,
                hour, minute);
  return buffer;
}

} // namespace RaspTest
