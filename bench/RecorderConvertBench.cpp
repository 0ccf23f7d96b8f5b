// Conversion of downloaded flights into IGC: a 1 MiB LX flight image and
// an 80 KiB Volkslogger flight in MB/s, and 100,000 ERIXX fix records in
// records/s.  No outside tool reads these formats, so each label holds
// the budget (100 ms a conversion) and how long the same bytes take on
// the recorder's serial line at its highest rate.

#include "DeviceDriver/IMI/Convert.hpp"
#include "DeviceDriver/LX/Convert.hpp"
#include "DeviceDriver/LX/LXDevice.hpp"
#include "DeviceDriver/Volkslogger/Convert.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/OutputStream.hpp"
#include "../test/DeviceDriver/Peer/VolksloggerEmulator.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class NullOutputStream final : public OutputStream {
public:
  void Write(std::span<const std::byte>) override {}
};

/** Ten bits a byte on the line. */
std::string
Label(std::size_t bytes, unsigned baud)
{
  const double line_s = bytes * 10.0 / baud;
  return "budget 100 ms an iteration; the line at " + std::to_string(baud) +
    " baud needs " + std::to_string(line_s) + " s";
}

Bytes
LXImage()
{
  Bytes b{0xff, 0, 0, 0, 1};
  auto u16 = [&](unsigned v) {
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
  };
  b.insert(b.end(), {0xa0, 0, 0, 0xa8, 0xc0, 0, 0x2b, 0x07, 0xa0, 0, 0x07, 0x53, 0});
  for (unsigned i = 0; b.size() < (1u << 20) - 20; ++i) {
    b.push_back(0xbf);
    u16(i % 60000);
    u16(i % 500);
    u16(i % 700);
    u16(1000);
    u16(1100);
    b.push_back(0xf9);
    u16(i % 999);
  }
  b.push_back(0x40);
  return b;
}

void
BM_LXConvert(benchmark::State &state)
{
  const auto image = LXImage();
  NullOutputStream null;
  for (auto _ : state) {
    BufferedOutputStream out{null};
    if (!LX::ConvertFlightToIGC(image, out))
      state.SkipWithError("conversion failed");
    out.Flush();
  }
  state.SetBytesProcessed(state.iterations() * image.size());
  const unsigned baud = LX::BaudRateFromIndex(LX::NUM_BAUD_RATES - 1);
  state.SetLabel("1 MiB image; " + Label(image.size(), baud ? baud : 115200));
}
BENCHMARK(BM_LXConvert)->Unit(benchmark::kMillisecond);

void
BM_VolksloggerConvert(benchmark::State &state)
{
  const auto flight = DevicePeer::VolksloggerEmulator::MakeFlight(80 * 1024 / 9);
  NullOutputStream null;
  for (auto _ : state) {
    BufferedOutputStream out{null};
    const auto n = Volkslogger::ConvertFlight(out, flight, true);
    if (n == 0)
      state.SkipWithError("conversion failed");
    Volkslogger::WriteGRecords(out, std::span{flight}.first(n));
    out.Flush();
  }
  state.SetBytesProcessed(state.iterations() * flight.size());
  state.SetLabel("80 KiB flight; " + Label(flight.size(), 115200));
}
BENCHMARK(BM_VolksloggerConvert)->Unit(benchmark::kMillisecond);

void
BM_IMIFixes(benchmark::State &state)
{
  constexpr unsigned N = 100000;
  Bytes records(N * IMI::FIX_SIZE, 0);
  for (unsigned i = 0; i < N; ++i) {
    std::uint8_t *r = records.data() + i * IMI::FIX_SIZE;
    r[0] = i % 2 == 0 ? 2 : 3;
    r[1] = std::uint8_t(i);
    r[5] = 47;
    r[10] = 8;
    r[15] = IMI::CheckByte({r, IMI::FIX_SIZE});
  }
  Bytes header(IMI::HEADER_SIZE, 0);
  const std::span<const std::uint8_t, IMI::HEADER_SIZE> h{header.data(), IMI::HEADER_SIZE};
  NullOutputStream null;
  for (auto _ : state) {
    BufferedOutputStream out{null};
    auto fixes = IMI::MakeFixState(h);
    IMI::ConvertFixes(out, fixes, records);
    out.Flush();
  }
  state.SetItemsProcessed(state.iterations() * N);
  state.SetLabel("items = fix records; " + Label(records.size(), 115200));
}
BENCHMARK(BM_IMIFixes)->Unit(benchmark::kMillisecond);

} // namespace

