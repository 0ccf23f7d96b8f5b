/*
 * A shape file set (.shp, .shx, .dbf and .qix, cut from one input at
 * "\n--8<--\n" lines; an empty .dbf or .qix part means no such file):
 * opened, queried through the spatial index, every selected shape read
 * with its attributes, then loaded whole as a topography layer.
 */

#include "TerrainDisplay/Topography/ShapeFile.hpp"
#include "TerrainDisplay/Topography/TopographyFile.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>

namespace {

void
ReadSelected(ShapeFile &file)
{
  ShapeRecord record;
  unsigned done = 0;
  const unsigned fields = file.GetAttributeTable().GetFieldCount();
  for (unsigned i = 0; i < file.GetShapeCount() && done < 4096; ++i) {
    if (!file.IsSelected(i))
      continue;
    ++done;
    file.ReadShape(i, record);
    for (unsigned p = 0; p < record.GetPartCount(); ++p)
      (void)record.GetPart(p);
    ShapeBox box;
    (void)file.ReadShapeBounds(i, box);
    for (unsigned f = 0; f < fields && f < 8; ++f) {
      try {
        (void)file.ReadAttribute(i, f);
      } catch (...) {
      }
    }
  }
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  const auto parts = Fuzz::SplitParts(Fuzz::AsText(data, size), 4);
  static constexpr const char *names[] = {"input.shp", "input.shx", "input.dbf", "input.qix"};
  for (unsigned i = 0; i < 4; ++i) {
    if (i >= 2 && parts[i].empty())
      Fuzz::RemoveFile(names[i]);
    else
      Fuzz::WriteFile(names[i], parts[i]);
  }

  const std::string path = Fuzz::TempDirectory() + "/input.shp";

  {
    ShapeFile file;
    if (file.Open(nullptr, path.c_str()) != 0)
      return 0;

    const ShapeBox all{-1e9, -1e9, 1e9, 1e9};
    if (file.Query(nullptr, all) == 0)
      ReadSelected(file);

    const ShapeBox &b = file.GetBounds();
    const ShapeBox quarter{b.min_x, b.min_y, (b.min_x + b.max_x) / 2,
                           (b.min_y + b.max_y) / 2};
    if (file.Query(nullptr, quarter) == 0)
      ReadSelected(file);
  }

  try {
    TopographyFile layer{nullptr, path.c_str(), 1e6, 1e6, 1e6,
                         TopographyColor{}, 0, std::string{}, 1};
    layer.LoadAll();
  } catch (...) {
  }
  return 0;
}
