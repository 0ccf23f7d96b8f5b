#pragma once

#include "Device/Interface/AbstractDevice.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Port;

struct DivAreGenericSettings {
  unsigned double_click_ms = 350;
  unsigned long_press_ms = 900;
  unsigned mouse_step = 4;
  /** any of the three was received */
  bool valid = false;
};

/**
 * The DivAre remote controls (remote stick and rotary panel): their
 * identity, key layouts and click timing over "$PSRC" sentences.
 */
class DivAreDevice : public AbstractDevice {
public:
  struct LayoutChoice {
    unsigned number;
    std::string name;

    bool operator==(const LayoutChoice &) const = default;
  };

  struct Info {
    std::string device_name, firmware_version, config_file, serial_number;
    std::vector<LayoutChoice> layouts;
    bool info_received = false;
  };

  /** The layout number that means the user's own keys. */
  static constexpr unsigned CUSTOM_LAYOUT = 255;

private:
  Port &port;

  mutable std::mutex info_mutex;
  std::condition_variable info_cond;
  bool info_complete = false;
  Info info;

  mutable std::mutex settings_mutex;
  std::condition_variable settings_cond;
  bool settings_complete = false;
  DivAreGenericSettings settings;
  unsigned layout = 0;

public:
  explicit DivAreDevice(Port &_port) noexcept :port(_port) {}

  void LinkTimeout() override;
  bool ParseNMEA(const char *line, NMEAInfo &record) override;

  /** Called with the info lock held. */
  virtual void StoreInfoField(std::string_view key, std::string_view value);

  /** Called with the settings lock held. */
  virtual void OnSetting(std::string_view key, std::string_view value);

  void RequestInfo(OperationEnvironment &env);
  void RequestSettings(OperationEnvironment &env);

  bool WaitInfo(std::chrono::milliseconds timeout);
  bool WaitSettings(std::chrono::milliseconds timeout);

  Info GetInfo() const;
  DivAreGenericSettings GetGenericSettings() const;
  unsigned GetLayout() const;

  void SetLayout(unsigned number, OperationEnvironment &env);
  void WriteGenericSettings(const DivAreGenericSettings &s,
                            OperationEnvironment &env);
  void Reboot(OperationEnvironment &env);

private:
  void WriteSetting(const char *key, unsigned value,
                    OperationEnvironment &env);
};
