/*
 * A RASP data file (a ZIP archive of JPEG 2000 grids): the index the
 * program builds at start, then the first grid it shows for each of the
 * first parameters found, and a value read from it.
 */

#include "FuzzSupport.hpp"
#include "Weather/Rasp/RaspRenderer.hpp"
#include "Weather/Rasp/RaspStore.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  const auto path = Fuzz::WriteFile("zeplor-rasp.dat", data, size);
  auto store = std::make_shared<RaspStore>(AllocatedPath{path.c_str()});
  store->Scan();

  QuietOperationEnvironment env;
  for (unsigned i = 0; i < store->GetItemCount() && i < 3; ++i) {
    const unsigned slot = store->FindNearestSlot(int(i), 48);
    if (slot >= RaspStore::MAX_SLOTS)
      continue;
    try {
      RaspRenderer renderer{store, int(i)};
      renderer.Update(RaspSlotTime(slot), env);
      (void)renderer.GetValue(GeoPoint{Angle::Degrees(10), Angle::Degrees(47)});
    } catch (...) {
    }
  }
  return 0;
}
