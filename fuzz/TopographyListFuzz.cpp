/*
 * The topography layer list (topology.tpl) over the folder of the test
 * shape files, whose names the seeds use; every listed layer is loaded.
 */

#include "TerrainDisplay/Topography/TopographyStore.hpp"
#include "Foundation/IO/BufferedLineReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  TopographyStore store;
  try {
    MemoryReader reader{data, size};
    BufferedLineReader lines{reader};
    store.LoadIndex(lines, FUZZ_SHAPE_DIR, nullptr);
    store.LoadAll();
  } catch (...) {
  }
  return 0;
}
