/*
 * One of the FLARM files (FLARM_FILE, chosen when the target is built):
 * the user's names file, a FLARMnet file or the range file.
 */

#include "Device/FLARM/FlarmNameDatabase.hpp"
#include "Device/FLARM/FlarmNameFile.hpp"
#include "Device/FLARM/FlarmNetDatabase.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <cstddef>
#include <cstdint>

#define FLARM_NAMES 1
#define FLARM_NET 2
#define FLARM_RANGE 3

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  MemoryReader reader{data, size};
  try {
    BufferedReader buffered{reader};
#if FLARM_FILE == FLARM_NAMES
    FlarmNameDatabase db;
    ReadFlarmNameFile(buffered, db, "input");
    for (const auto &record : db)
      (void)db.Find(record.name.c_str());
#elif FLARM_FILE == FLARM_NET
    FlarmNetDatabase db;
    ReadFlarmNetFile(buffered, db, "input");
    (void)db.FindByCallSign("D-1234");
#else
    FlarmRangeEstimate estimate{};
    ReadFlarmRangeText(buffered, estimate, "input");
#endif
  } catch (...) {
  }
  return 0;
}
