/*
 * SkyLines tracking datagrams as they arrive from the server: checked
 * and handed to a handler that keeps nothing.  A datagram always fits
 * in 64 KiB.  Unless the input's first byte is odd its CRC is made to
 * match, so the fuzzer gets past the check to the records.
 */

#include "NetTracking/SkyLines/SkyLinesProtocol.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct QuietHandler final : SkyLinesTracking::Handler {};

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  if (size > 65507)
    return 0;
  /* the CRC field is zeroed in place: a private copy */
  std::vector<std::byte> datagram(size);
  if (size > 0)
    std::memcpy(datagram.data(), data, size);
  if (size >= SkyLinesTracking::HEADER_SIZE && (data[0] & 1) == 0) {
    datagram[4] = datagram[5] = std::byte{0};
    const std::uint16_t crc = SkyLinesTracking::ComputeCRC(datagram.data(), size);
    datagram[4] = std::byte(crc >> 8);
    datagram[5] = std::byte(crc & 0xff);
  }
  QuietHandler handler;
  (void)SkyLinesTracking::Dispatch(datagram, handler, 0);
  return 0;
}
