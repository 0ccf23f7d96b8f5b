#pragma once

#include "SettingStore.hpp"
#include "Device/Descriptor/DriverQueries.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "FlightData/DeviceInfo.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct DeviceConfig;
class NmeaFieldReader;

namespace LX {

bool IsNanoProduct(std::string_view product) noexcept;
bool IsSSeriesProduct(std::string_view product) noexcept;
inline bool IsV7Product(std::string_view p) noexcept { return p == "V7"; }
inline bool IsLX16xxProduct(std::string_view p) noexcept {
  return p == "1606" || p == "1600";
}

/** The LX baud table: index 0..10 to a baud rate, 0 when out of range. */
unsigned BaudRateFromIndex(unsigned index) noexcept;
const char *BaudRateLabel(unsigned index) noexcept;
inline constexpr unsigned NUM_BAUD_RATES = 11;

/* the parsers that the small LX drivers share */
bool ParseLXWP0(NmeaFieldReader &r, NMEAInfo &info, bool use_baro);

/** The six vario fields of LXWP0 as one value; false when all are empty. */
bool ReadLXWP0Vario(NmeaFieldReader &r, double &vario);
void ParseLXWP1(NmeaFieldReader &r, DeviceInfo &device);
void ParseLXWP2(NmeaFieldReader &r, NMEAInfo &info);
/** @param kind 0 standard atmosphere, 1 linear, 2 none */
bool ParseLXWP3(NmeaFieldReader &r, NMEAInfo &info, int kind, bool forced);

/** The body of a "PLXVTARG" sentence, with the name cleaned and the
    minutes rounded together with the degrees. */
std::string FormatTarget(const GeoPoint &location, std::string_view name,
                         double elevation);

/** A name from the pilot made safe for a sentence field. */
std::string CleanSentenceText(std::string_view text,
                              std::size_t max_length = std::string_view::npos);

} // namespace LX

class LXDevice : public AbstractDevice, public LXDriverQueries {
public:
  enum class Mode : std::uint8_t { UNKNOWN, NMEA, PASS_THROUGH, COMMAND };

  struct DevicePolar {
    double a = 0, b = 0, c = 0;
    double reference_wing_loading = 0;
    double reference_mass = 0, max_mass = 0, empty_mass = 0, crew_mass = 0;
    std::string name;
    double stall = 0;
    bool received = false;
  };

protected:
  Port &port;

  const unsigned bulk_baud_rate;
  const std::uint8_t polar_sync;
  std::atomic<bool> busy{false};
  std::atomic<bool> legacy_4800;
  const bool second_driver;

  bool is_v7 = false, is_s_series = false, is_nano = false,
    is_lx16xx = false, is_forwarded_nano = false;
  bool switch_host_baud_for_direct = true;

  LXSettingStore vario_settings, logger_settings;

  bool init_pending = false;
  std::optional<double> last_device_qnh;
  int altitude_offset_kind = 0;
  bool qnh_from_lxwp3_seen = false;
  bool qnh_reread_pending = false;
  std::chrono::steady_clock::time_point periodic_request_time{};

  DevicePolar device_polar;
  std::optional<double> pending_empty_mass, pending_max_mass;

  /** Sends one mass of the device's polar (empty or maximum). */
  bool PutPolarMass(double DevicePolar::*field,
                    std::optional<double> LXDevice::*pending, double mass,
                    OperationEnvironment &env);

  struct DeclarationLines {
    unsigned received = 0, total = 0;
    bool complete = false;
    std::string pilot, glider_type, glider_id, competition_id;
  } declaration_lines;
  bool declaration_read = false;

  bool plxvf_seen = false;

  Mode mode = Mode::UNKNOWN;
  unsigned saved_baud_rate = 0;
  mutable std::mutex mutex;

public:
  LXDevice(Port &port, unsigned baud_rate, unsigned bulk_baud_rate,
           std::uint8_t polar_sync, bool second_driver) noexcept;

  /** The slot's baud rate and bulk baud rate, both 0 for a port without
      a baud rate. */
  static std::pair<unsigned, unsigned>
  PortBaudRates(const DeviceConfig &config) noexcept;

  static std::unique_ptr<LXDevice> Create(const DeviceConfig &config,
                                          Port &port);

  /* identity, as the dialogs and the slot read it */
  bool IsV7() const noexcept { const std::lock_guard l{mutex}; return is_v7; }
  bool IsSSeries() const noexcept {
    const std::lock_guard l{mutex}; return is_s_series;
  }
  bool IsLXNAVVario() const noexcept {
    const std::lock_guard l{mutex}; return is_v7 || is_s_series;
  }
  bool IsNano() const noexcept {
    const std::lock_guard l{mutex}; return is_nano || is_forwarded_nano;
  }
  bool IsForwardedNano() const noexcept {
    const std::lock_guard l{mutex}; return is_forwarded_nano;
  }
  bool IsLX16xx() const noexcept {
    const std::lock_guard l{mutex}; return is_lx16xx;
  }
  bool IsLegacy4800() const noexcept { return legacy_4800; }
  bool GetSwitchHostBaudForDirect() const noexcept {
    const std::lock_guard l{mutex}; return switch_host_baud_for_direct;
  }
  Mode GetMode() const noexcept { const std::lock_guard l{mutex}; return mode; }
  DevicePolar GetDevicePolar() const {
    const std::lock_guard l{mutex}; return device_polar;
  }
  std::optional<double> GetPendingEmptyMass() const {
    const std::lock_guard l{mutex}; return pending_empty_mass;
  }
  std::optional<double> GetPendingMaxMass() const {
    const std::lock_guard l{mutex}; return pending_max_mass;
  }

  LXSettingStore &GetVarioSettings() noexcept { return vario_settings; }
  LXSettingStore &GetLoggerSettings() noexcept { return logger_settings; }

  bool OpenCommandMode(OperationEnvironment &env);
  bool OpenLoggerChannel(OperationEnvironment &env);

  bool RequestSetting(std::string_view name, OperationEnvironment &env);
  bool WriteSetting(std::string_view name, std::string_view value,
                    OperationEnvironment &env);
  std::string WaitSetting(std::string_view name, OperationEnvironment &env,
                          unsigned timeout_ms);

  bool RequestLoggerSetting(std::string_view name, OperationEnvironment &env);
  bool WriteLoggerSetting(std::string_view name, int value,
                          OperationEnvironment &env);
  std::string WaitLoggerSetting(std::string_view name,
                                OperationEnvironment &env,
                                unsigned timeout_ms);
  int GetLoggerSettingInt(std::string_view name) const;

  std::optional<unsigned> ReadGPSBaudRate(OperationEnvironment &env);

  /* LXDriverQueries */
  bool UsesPassThroughBaudRate() const noexcept override {
    return GetSwitchHostBaudForDirect();
  }
  std::optional<unsigned> ReadGPSPortBaudRate(OperationEnvironment &env) override {
    return ReadGPSBaudRate(env);
  }
  bool IsManageableModel() const noexcept override {
    const std::lock_guard l{mutex};
    return is_v7 || is_s_series || is_nano || is_forwarded_nano || is_lx16xx;
  }

  /* Device */
  void LinkTimeout() override;
  bool EnableNMEA(OperationEnvironment &env) override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool PutMacCready(double mc, OperationEnvironment &env) override;
  bool PutBugs(double bugs, OperationEnvironment &env) override;
  bool PutBallast(double fraction, double overload,
                  OperationEnvironment &env) override;
  bool PutCrewMass(double crew_mass, OperationEnvironment &env) override;
  bool PutEmptyMass(double empty_mass, OperationEnvironment &env) override;
  bool PutMaxTakeoffMass(double max_takeoff_mass,
                         OperationEnvironment &env) override;
  bool PutPolar(const GlidePolar &polar, OperationEnvironment &env) override;
  bool PutTarget(const GeoPoint &location, const char *name,
                 std::optional<double> elevation,
                 OperationEnvironment &env) override;
  bool PutQNH(const AtmosphericPressure &pres,
              OperationEnvironment &env) override;
  bool PutElevation(int elevation, OperationEnvironment &env) override;
  bool RequestElevation(OperationEnvironment &env) override;
  bool PutVolume(unsigned volume, OperationEnvironment &env) override;
  bool PutPilotEvent(OperationEnvironment &env) override;
  bool PutActiveFrequency(RadioFrequency frequency, const char *name,
                          OperationEnvironment &env) override;
  bool PutStandbyFrequency(RadioFrequency frequency, const char *name,
                           OperationEnvironment &env) override;
  bool ExchangeRadioFrequencies(OperationEnvironment &env,
                                NMEAInfo &info) override;
  bool PutTransponderCode(unsigned code, OperationEnvironment &env) override;
  bool EnablePassThrough(OperationEnvironment &env) override;
  bool Declare(const Declaration &declaration, const Waypoint *home,
               OperationEnvironment &env) override;
  bool ReadFlightList(RecordedFlightList &flight_list,
                      OperationEnvironment &env) override;
  bool DownloadFlight(const RecordedFlightInfo &flight, Path path,
                      OperationEnvironment &env) override;
  void OnSysTicker() override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

protected:
  void Send(std::string_view body, OperationEnvironment &env);
  void IdentifyFromLXWP1(const DeviceInfo &device, bool pass_through);
  void IdentifyProduct(const DeviceInfo &device, const DeviceInfo &secondary);

private:
  /** Asks "PLXVC,INFO,R" with the receive thread stopped. */
  void ProbeInfo(OperationEnvironment &env);
  bool ParsePLXV0(NmeaFieldReader &r, NMEAInfo &info);
  bool ParsePLXVC(NmeaFieldReader &r, NMEAInfo &info);
  void ParsePolarSentence(std::string_view value, NMEAInfo &info);
  std::string FormatPolar(const DevicePolar &p) const;
  void RememberDeviceQNH(const NMEAInfo &info);
};
