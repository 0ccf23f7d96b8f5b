#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <functional>
#include <string_view>

#include "Device/Config/DeviceConfig.hpp"

struct LoggerSettings;
struct DialogLook;

/**
 * An external recorder's id as stored: letters and digits only, 'a'..'z'
 * made upper case ("lx vj-ni" is "LXVJNI").
 */
StaticString<16>
NormaliseRecorderId(std::string_view text) noexcept;

/** The "Logger" page: every logger setting. */
class LoggerConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned {
    PILOT_NAME, COPILOT_NAME, CREW_WEIGHT, SPACER,
    TIME_STEP_CRUISE, TIME_STEP_CIRCLING, AUTO_LOGGER,
    NMEA_LOGGER, FLIGHT_LOGGER,
    RECORDER1, RECORDER1_FROM_FILE, RECORDER1_DEVICE,
    RECORDER2, RECORDER2_FROM_FILE, RECORDER2_DEVICE,
    LOGGER_ID,
  };

  struct Environment {
    LoggerSettings &settings;
    const DeviceConfigArray &devices;
    /** switches the NMEA logger on when the page is saved with it on */
    std::function<void()> enable_nmea_logger;
    /** the "IGC file" picker over "*.igc"; empty: no file chosen */
    std::function<AllocatedPath()> pick_igc_file;
    /** a message box (text, caption) */
    std::function<void(const char *, const char *)> message;
    /** "EnableFlightLogger" changed: the dialog says the changes were
        saved when it closes */
    bool *require_restart = nullptr;
  };

private:
  Environment env;

public:
  LoggerConfigPanel(const DialogLook &look, Environment _env) noexcept
    :RowFormWidget(look), env(std::move(_env)) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void AddDeviceChoice(const char *label, unsigned stored);
  void FillFromIGCFile(unsigned row);
};
