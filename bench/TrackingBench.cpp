// The online traffic on the merge thread and the tracking datagrams:
// - ImportTraffic of 89 online records into a list of 89 device records,
//   under a lock as the merge thread holds the blackboard's (compare with
//   MergeBench's merge time: it runs after every merge);
// - the largest TRAFFIC_RESPONSE that fits the 4096-byte receive buffer
//   (169 records, 4080 bytes) checked and handed to the glue, in packets
//   per second;
// - our CRC-16/XMODEM beside Boost.CRC on the same bytes: its
//   crc_xmodem_type (which Boost defines as the reflected 0x8408 CRC, so
//   its value differs) and crc_optimal with the XMODEM parameters.

#include "NetTracking/SkyLines/SkyLinesProtocol.hpp"
#include "NetTracking/TrackingGlue.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Event/Loop.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <benchmark/benchmark.h>
#include <boost/crc.hpp>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

void
Put16(std::byte *p, unsigned v)
{
  p[0] = std::byte(v >> 8);
  p[1] = std::byte(v);
}

void
Put32(std::byte *p, std::uint32_t v)
{
  Put16(p, v >> 16);
  Put16(p + 2, v & 0xffff);
}

std::vector<std::byte>
MakeTrafficResponse(unsigned count)
{
  std::vector<std::byte> p(24 + 24 * count);
  Put32(p.data(), SkyLinesTracking::MAGIC);
  Put16(p.data() + 6, 5);
  p[19] = std::byte(count);
  for (unsigned i = 0; i < count; ++i) {
    std::byte *r = p.data() + 24 + 24 * i;
    Put32(r, 1000 + i);
    const auto location = SkyLinesTracking::PackGeoPoint(
      GeoPoint::FromDegrees(7 + i * 0.001, 51 + i * 0.0005));
    std::memcpy(r + 8, location.data(), 8);
    Put16(r + 16, 1000 + i);
    Put16(r + 18, 0xc000 | (1 << 9) | (i % 360));
  }
  Put16(p.data() + 4, SkyLinesTracking::ComputeCRC(p.data(), p.size()));
  return p;
}

struct Setup {
  EventLoop loop;
  Cares::Channel channel{loop};
  TrackingGlue glue{loop, channel, nullptr};
  NMEAInfo basic;

  Setup() {
    TrackingSettings settings;
    settings.SetDefaults();
    /* cloud traffic shown; the key stays 0, so no client opens */
    settings.cloud.enabled = 1;
    glue.SetSettings(settings);

    basic.Reset();
    basic.clock = 1000;
    basic.time = 36000;
    basic.time_available.Update(basic.clock);
    basic.location = GeoPoint::FromDegrees(7, 51);
    basic.location_available.Update(basic.clock);
    basic.gps_altitude = 1000;
    basic.gps_altitude_available.Update(basic.clock);

    TrafficList empty;
    empty.Clear();
    glue.ImportTraffic(empty, basic);
  }
};

void
BM_ImportTraffic(benchmark::State &state)
{
  Setup s;
  for (unsigned i = 0; i < TrafficList::MAX_COUNT; ++i)
    s.glue.OnTraffic(1000 + i, 0, GeoPoint::FromDegrees(7 + i * 0.001, 51),
                     1100, true, 1, 90, true, FlarmId(0), 1);

  TrafficList devices;
  devices.Clear();
  for (unsigned i = 0; i < TrafficList::MAX_COUNT; ++i) {
    FlarmTraffic &t = *devices.AllocateTraffic();
    t.Clear(FlarmId(0xdd0000 + i));
    t.valid.Update(s.basic.clock);
  }

  std::mutex blackboard;
  for (auto _ : state) {
    TrafficList target = devices;
    const std::lock_guard lock{blackboard};
    s.glue.ImportTraffic(target, s.basic);
    benchmark::DoNotOptimize(target);
  }
  state.counters["online"] = double(s.glue.GetOnlineTraffic().count);
}

void
BM_TrafficResponse(benchmark::State &state)
{
  Setup s;
  const auto packet = MakeTrafficResponse(169);
  std::vector<std::byte> buffer(packet.size());
  for (auto _ : state) {
    std::memcpy(buffer.data(), packet.data(), packet.size());
    if (!SkyLinesTracking::Dispatch(buffer, s.glue, 1))
      state.SkipWithError("dropped");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * std::int64_t(packet.size()));
  state.counters["bytes"] = double(packet.size());
}

void
BM_CRC_Ours(benchmark::State &state)
{
  const auto packet = MakeTrafficResponse(169);
  for (auto _ : state)
    benchmark::DoNotOptimize(SkyLinesTracking::ComputeCRC(packet.data(),
                                                          packet.size()));
  state.SetBytesProcessed(state.iterations() * std::int64_t(packet.size()));
}

void
BM_CRC_Boost(benchmark::State &state)
{
  const auto packet = MakeTrafficResponse(169);
  for (auto _ : state) {
    boost::crc_xmodem_type crc;
    crc.process_bytes(packet.data(), packet.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(packet.size()));
}

void
BM_CRC_BoostXmodemParameters(benchmark::State &state)
{
  const auto packet = MakeTrafficResponse(169);
  for (auto _ : state) {
    boost::crc_optimal<16, 0x1021, 0, 0, false, false> crc;
    crc.process_bytes(packet.data(), packet.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(packet.size()));
}

} // namespace

BENCHMARK(BM_ImportTraffic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficResponse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CRC_Ours);
BENCHMARK(BM_CRC_Boost);
BENCHMARK(BM_CRC_BoostXmodemParameters);

BENCHMARK_MAIN();
