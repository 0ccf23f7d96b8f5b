#pragma once

#include "Device/Interface/AbstractDevice.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class Port;

/**
 * The Vega variometer: its "$PD" sentences, the "PDVMC" values sent back
 * and a cache of its named configuration parameters.
 */
class VegaDevice final : public AbstractDevice {
  struct PdvmcValues {
    /* 0.1 m/s */
    unsigned mc = 0;
    /* 0.1 hPa */
    unsigned qnh = 10133;
    /* m */
    int terrain_altitude = 0;
    /* 0.1 m/s */
    unsigned speed_to_fly = 0;
    bool circling = false;
  };

  Port &port;

  /* the values and the flag are written by the receive thread and by
     the callers of the device operations */
  mutable std::mutex pdvmc_mutex;
  PdvmcValues pdvmc;
  bool detected = false;

  mutable std::mutex settings_mutex;
  std::condition_variable settings_cond;
  std::map<std::string, int, std::less<>> settings;

public:
  explicit VegaDevice(Port &_port) noexcept :port(_port) {}

  void LinkTimeout() override;
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
  bool PutMacCready(double mc, OperationEnvironment &env) override;
  bool PutQNH(const AtmosphericPressure &pres,
              OperationEnvironment &env) override;
  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

  bool IsDetected() const noexcept {
    const std::lock_guard lock{pdvmc_mutex};
    return detected;
  }

  void SendSetting(const char *name, int value, OperationEnvironment &env);
  void RequestSetting(const char *name, OperationEnvironment &env);
  std::optional<int> GetSetting(const char *name) const;

private:
  void SendPDVMC(OperationEnvironment &env);
};

/** Polls the cache every 100 ms until @p name is there or the time is
    up. */
std::optional<int>
WaitForSetting(const VegaDevice &device, const char *name,
               unsigned timeout_ms);
