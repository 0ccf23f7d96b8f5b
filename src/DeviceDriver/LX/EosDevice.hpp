#pragma once

// The LX Eos and Era: LXWP sentences, settings through "PFLX2", and
// declarations, flight lists and flights over their own block protocol.

#include "Device/Interface/AbstractDevice.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

class Port;

namespace Eos {

struct JulianDate {
  unsigned year, month, day, day_of_week;
};

JulianDate JulianDayToDate(std::uint32_t day) noexcept;

/** The frames the driver sends. */
std::vector<std::uint8_t> DeclarationFrame(const Declaration &declaration);
std::array<std::uint8_t, 31> ZoneFrame(const Declaration &declaration,
                                       unsigned i);
std::array<std::uint8_t, 7> BlockRequest(unsigned flight, unsigned block) noexcept;

/** Whether the CRC over ACK and the answer comes out 0. */
bool CheckAnswer(std::span<const std::uint8_t> answer) noexcept;

} // namespace Eos

class LXEosDevice final : public AbstractDevice {
  Port &port;

  mutable std::mutex mutex;
  float mac_cready = 0, bugs_percent = 0, overload = 1;
  bool values_received = false;
  double inst_a = 0, inst_b = 0, inst_c = 0;
  float reference_mass = 0;
  bool mass_known = false;
  GlidePolar system_polar = GlidePolar::Invalid();
  bool offset_known = false, new_firmware = false;
  std::int16_t offset_ft = 0;
  float offset_m = 0;

public:
  explicit LXEosDevice(Port &_port) noexcept :port(_port) {}

  bool IsNewFirmware() const noexcept {
    const std::lock_guard l{mutex};
    return new_firmware;
  }
  bool IsMassKnown() const noexcept {
    const std::lock_guard l{mutex};
    return mass_known;
  }
  float GetReferenceMass() const noexcept {
    const std::lock_guard l{mutex};
    return reference_mass;
  }

  void LinkTimeout() override;
  bool EnableNMEA(OperationEnvironment &env) override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool PutMacCready(double mc, OperationEnvironment &env) override;
  bool PutBugs(double bugs, OperationEnvironment &env) override;
  bool PutBallast(double fraction, double overload,
                  OperationEnvironment &env) override;
  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env) override;
  bool ReadFlightList(RecordedFlightList &list,
                      OperationEnvironment &env) override;
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

private:
  /** Under the lock. */
  void DeriveMass() noexcept;
  /** Under the lock: the PFLX2 body, empty before any LXWP2. */
  bool SendSettings(OperationEnvironment &env);
  std::vector<std::uint8_t> Request(std::span<const std::uint8_t> request,
                                    std::size_t answer_size,
                                    OperationEnvironment &env);
};
