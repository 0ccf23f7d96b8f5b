/*
 * The replays of recorded flights, from a file as the replay dialog
 * opens it, played to the end: REPLAY 1 is an IGC file, 2 an NMEA log
 * (optionally after a driver's name and "\n--8<--\n"), 3 a sensor log.
 */

#include "FuzzSupport.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Path.hpp"

#if REPLAY == 1
#include "RecordingReplay/IgcReplay.hpp"
#elif REPLAY == 2
#include "Device/Config/DeviceConfig.hpp"
#include "RecordingReplay/NmeaReplay.hpp"
#elif REPLAY == 3
#include "RecordingReplay/SensorLogReplay.hpp"
#endif

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  try {
#if REPLAY == 1
    const auto path = Fuzz::WriteFile("flight.igc", data, size);
    IgcReplay replay{Path{path.c_str()}};
#elif REPLAY == 2
    /* "DRIVER\n--8<--\nLOG", or a bare log for the generic parser */
    auto log = Fuzz::AsText(data, size);
    DeviceConfig config;
    config.Clear();
    const auto parts = Fuzz::SplitParts(log, 2);
    if (parts[0].size() <= 32 && parts[0].size() < log.size()) {
      config.driver_name = parts[0];
      log = parts[1];
    }
    const auto path = Fuzz::WriteFile("flight.nmea", log);
    NmeaReplay replay{Path{path.c_str()}, config};
#elif REPLAY == 3
    const auto path = Fuzz::WriteFile("flight.sensorlog", data, size);
    SensorLogReplay replay{Path{path.c_str()}};
#endif
    NMEAInfo info;
    info.Reset();
    /* a record per call at the most: the input bounds the loop */
    for (std::size_t i = 0; i <= size + 1 && replay.Update(info); ++i)
      (void)replay.GetProgress();
  } catch (...) {
  }
  return 0;
}
