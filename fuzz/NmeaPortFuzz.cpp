/*
 * Raw port bytes through the line splitter and the generic sentence
 * parser (standard sentences and the FLARM ones), as a device slot sees
 * them.  The bytes arrive in chunks of changing size, so that lines are
 * cut at every place.
 */

#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/LineSplitter.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class Splitter final : public PortLineSplitter {
public:
  NmeaSentenceParser parser;
  NMEAInfo info;
  unsigned lines = 0;

  Splitter() noexcept { info.Reset(); }

  bool LineReceived(const char *line) noexcept override {
    if (std::strlen(line) > 255)
      __builtin_trap();
    ++lines;
    info.clock += 0.25;
    parser.ParseLine(line, info);
    return true;
  }
};

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  Splitter splitter;
  std::span<const std::byte> rest{reinterpret_cast<const std::byte *>(data), size};

  /* chunk sizes 1..97 from a little generator seeded by the size */
  uint32_t state = uint32_t(size) * 2654435761u + 1;
  while (!rest.empty()) {
    state = state * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(rest.size(), 1 + (state >> 16) % 97);
    splitter.DataReceived(rest.first(n));
    rest = rest.subspan(n);
  }
  return 0;
}
