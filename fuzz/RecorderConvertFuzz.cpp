/*
 * The flight recorders' images and frames (RECORDER, chosen when the
 * target is built): an LX flight image, a Volkslogger flight and its
 * directory, the ERIXX's fix records and its message frames.
 */

#include "DeviceDriver/IMI/Convert.hpp"
#include "DeviceDriver/IMI/IMIProtocol.hpp"
#include "DeviceDriver/LX/Convert.hpp"
#include "DeviceDriver/Volkslogger/Convert.hpp"
#include "DeviceDriver/Volkslogger/Database.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/StringOutputStream.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#define RECORDER_LX 1
#define RECORDER_VOLKSLOGGER 2
#define RECORDER_IMI 3
#define RECORDER_FRAMES 4

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  const std::span<const std::uint8_t> input{data, size};
  StringOutputStream sos;
  BufferedOutputStream out{sos};
#if RECORDER == RECORDER_LX
  (void)LX::ConvertFlightToIGC(input, out);
#elif RECORDER == RECORDER_VOLKSLOGGER
  const auto n = Volkslogger::ConvertFlight(out, input, true);
  if (n > 0)
    Volkslogger::WriteGRecords(out, input.first(n));
  (void)Volkslogger::DecodeDirectory(input);
#elif RECORDER == RECORDER_IMI
  if (size >= IMI::HEADER_SIZE) {
    const std::span<const std::uint8_t, IMI::HEADER_SIZE> header{data, IMI::HEADER_SIZE};
    IMI::WriteHeader(out, header);
    auto state = IMI::MakeFixState(header);
    IMI::ConvertFixes(out, state, input.subspan(IMI::HEADER_SIZE));
    IMI::WriteSignature(out, header);
  }
  std::vector<std::uint8_t> decoded(size * 2);
  (void)IMI::Decompress(input, decoded);
#else
  std::vector<std::uint8_t> buffer{input.begin(), input.end()};
  while (IMI::Decode(buffer)) {
  }
#endif
  out.Flush();
  return 0;
}
