// Nanoseconds per merge of the device records as the merge thread does it, up
// to about 50 times a second: each slot record expired and complemented into
// a freshly reset merged record.  The records are copied whole between
// threads, so their size and the cost of a copy are reported too.

#include "FlightData/MoreData.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

namespace {

constexpr unsigned SLOTS = 10;
constexpr double NOW = 1000;

void
Fill(NMEAInfo &info, unsigned slot, unsigned traffic_count)
{
  info.Reset();
  info.clock = NOW;
  const double t = NOW - 0.5;

  info.alive.Update(t);
  info.gps.fix_quality = 1;
  info.gps.fix_quality_available.Update(t);
  info.gps.satellites_used = 9;
  info.gps.satellites_used_available.Update(t);
  info.gps.satellite_ids_available.Update(t);
  info.gps.real = true;
  info.acceleration = {true, true, 1.0};
  info.rotation_rates = {true, true, true, 0.1, 0.2, 0.3};
  info.attitude.bank_angle = Angle::Degrees(10);
  info.attitude.bank_angle_available.Update(t);
  info.attitude.pitch_angle_available.Update(t);
  info.attitude.heading_available.Update(t);
  info.location = GeoPoint::FromDegrees(7 + slot * 0.001, 51);
  info.location_available.Update(t);
  info.track_available.Update(t);
  info.ground_speed = 30;
  info.ground_speed_available.Update(t);
  info.ProvideTrueAirspeed(33);
  info.gps_altitude = 1000;
  info.gps_altitude_available.Update(t);
  info.ellipsoid_altitude_available.Update(t);
  info.static_pressure = AtmosphericPressure::HectoPascal(900);
  info.static_pressure_available.Update(t);
  info.pitot_pressure_available.Update(t);
  info.dynamic_pressure_available.Update(t);
  info.sensor_calibration_available.Update(t);
  info.ProvideBaroAltitudeTrue(990);
  info.ProvidePressureAltitude(1000);
  info.igc_altitude_available.Update(t);
  info.SetDate(BrokenDate{2024, 6, 1});
  info.SetTimeOfDay(43200 + slot);
  info.total_energy_vario_available.Update(t);
  info.netto_vario_available.Update(t);
  info.noncomp_vario_available.Update(t);

  auto &s = info.settings;
  s.ProvideMacCready(1 + slot * 0.1, t);
  s.ProvideBallastFraction(0.5, t);
  s.ProvideBugs(0.9, t);
  s.ProvideQNH(AtmosphericPressure::HectoPascal(1010 + slot), t);
  s.ProvideVolume(50, t);
  s.ProvidePolarCoefficients(0.0016, -0.07, 1.5, t);
  s.ProvideActiveFrequency(RadioFrequency::FromKiloHertz(122500), "Tower", t);
  s.ProvideRegistration("D-1234", t);
  s.ProvideTransponderCode(07000, t);

  info.external_wind_available.Update(t);
  info.temperature_available.Update(t);
  info.humidity_available.Update(t);
  info.engine_revolutions_available.Update(t);
  info.heart_rate_available.Update(t);
  info.voltage_available.Update(t);
  info.battery_level_available.Update(t);
  info.stall_ratio_available.Update(t);
  info.switch_state.flight_mode = SwitchState::FlightMode::CRUISE;

  info.flarm.status.available.Update(t);
  info.flarm.version.available.Update(t);
  auto &traffic = info.flarm.traffic;
  traffic.modified.Update(t);
  traffic.new_traffic.Update(t);
  /* neighbouring slots share half of their aircraft */
  for (unsigned i = 0; i < traffic_count; ++i) {
    FlarmTraffic *entry = traffic.AllocateTraffic();
    entry->Clear(FlarmId{0x100000u + slot * traffic_count / 2 + i});
    entry->relative_north = i;
    entry->valid.Update(t);
  }
}

void
Merge(benchmark::State &state, unsigned traffic_count)
{
  std::array<NMEAInfo, SLOTS> slots;
  for (unsigned i = 0; i < SLOTS; ++i)
    Fill(slots[i], i, traffic_count);

  NMEAInfo merged;
  for (auto _ : state) {
    merged.Reset();
    merged.clock = NOW;
    for (auto &slot : slots) {
      if (!slot.alive)
        continue;
      slot.clock = NOW;
      slot.Expire();
      merged.Complement(slot);
    }
    benchmark::DoNotOptimize(merged);
    benchmark::ClobberMemory();
  }

  state.SetItemsProcessed(state.iterations());
  state.SetLabel("merges");
  state.counters["traffic"] = merged.flarm.traffic.count;
  state.counters["NMEAInfo_bytes"] = sizeof(NMEAInfo);
}

void
MergeWithoutTraffic(benchmark::State &state)
{
  Merge(state, 0);
}

void
MergeWithTraffic(benchmark::State &state)
{
  Merge(state, 30);
}

void
MergeWithFullTrafficLists(benchmark::State &state)
{
  Merge(state, TrafficList::MAX_COUNT);
}

void
CopyRecord(benchmark::State &state)
{
  MoreData source;
  Fill(source, 0, TrafficList::MAX_COUNT);
  MoreData copy;
  for (auto _ : state) {
    copy = source;
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }

  state.SetBytesProcessed(state.iterations() * sizeof(copy));
  state.counters["MoreData_bytes"] = sizeof(MoreData);
}

/* the size goes first, above the table */
const bool size_printed = [] {
  std::printf("sizeof(NMEAInfo) = %zu bytes, sizeof(MoreData) = %zu bytes "
              "(of which the traffic list %zu)\n",
              sizeof(NMEAInfo), sizeof(MoreData), sizeof(TrafficList));
  std::fflush(stdout);
  return true;
}();

} // namespace

BENCHMARK(MergeWithoutTraffic);
BENCHMARK(MergeWithTraffic);
BENCHMARK(MergeWithFullTrafficLists);
BENCHMARK(CopyRecord);
