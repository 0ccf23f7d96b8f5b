/*
 * A world file (.j2w) as the terrain loader reads it: a member of the
 * map file, with the raster's size.
 */

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/IO/WorldFile.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  Fuzz::ZipBuilder zip;
  zip.Add("terrain.j2w", Fuzz::AsText(data, size));
  const std::string path = Fuzz::WriteFile("input.zpm", zip.Finish());

  try {
    const ZipArchive archive{Path{path.c_str()}};
    for (const auto &[width, height] : {std::pair{8192u, 6000u}, std::pair{1u, 1u}, std::pair{0u, 0u}}) {
      const GeoBounds bounds = ReadWorldFile(archive, "terrain.j2w", width, height);
      if (bounds.IsValid())
        (void)bounds.GetCenter();
    }
  } catch (...) {
  }
  return 0;
}
