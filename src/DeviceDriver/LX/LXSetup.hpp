#pragma once

// What the LX management dialogs show, load and send, without windows.

#include <string>
#include <vector>

class LXDevice;
class OperationEnvironment;
struct DeviceInfo;

enum class LXManageDialog {
  NONE,
  LXNAV_VARIO,
  NANO,
  LX16XX,
};

/** The dialog the identity flags choose. */
LXManageDialog ChooseLXManageDialog(const LXDevice &device) noexcept;

/** The vario dialog offers "LXNAV Nano" for a Nano, or one behind it. */
bool HasNanoButton(const LXDevice &device) noexcept;

/** A read-only row: an untranslated label and the text as reported. */
struct LXIdentityRow {
  const char *label;
  std::string value;
  /** the value is the key "Unknown", to be translated */
  bool unknown = false;
};

/**
 * Product, serial, hardware and firmware version, and licence, each only
 * when not empty; with @p always_hardware the hardware version always,
 * as "Unknown" when empty.
 */
std::vector<LXIdentityRow> GetLXIdentityRows(const DeviceInfo &info,
                                             bool always_hardware);

/** The "LX %s" title of the LX16xx dialog. */
std::string GetLX16xxTitle(const DeviceInfo &info);

/** The values of the LXNAV vario page. */
struct LXNAVVarioValues {
  unsigned gps_baud_index = 5, pda_baud_index = 5;
  int volume = 50;
  int alt_offset_error = 0, alt_offset_qnh = 0, alt_takeoff = 0;

  bool operator==(const LXNAVVarioValues &) const noexcept = default;
};

/**
 * Requests "BRGPS", "BRPDA", "VOL" and "ALTOFF" (stopping at the first
 * that cannot be sent) and waits 500 ms for each; defaults for the rest.
 */
LXNAVVarioValues LoadLXNAVVarioValues(LXDevice &device,
                                      OperationEnvironment &env);

/**
 * Writes what differs from @p loaded; the three altitude values go as one
 * "ALTOFF".
 *
 * @return whether anything was written
 */
bool SaveLXNAVVarioValues(LXDevice &device, const LXNAVVarioValues &loaded,
                          const LXNAVVarioValues &edited,
                          OperationEnvironment &env);

/** The values of the Nano page. */
struct NanoValues {
  unsigned baud_rate = 115200;
  bool auto_off = false, auto_finish = true, always_run = false, nmea = true;
  int recording_interval = 1;
};

inline constexpr unsigned NANO_BAUD_RATES[] = {
  2400, 4800, 9600, 19200, 38400, 57600, 115200,
};

/** Asks the logger for its nine settings and waits 500 ms per shown one. */
NanoValues LoadNanoValues(LXDevice &device, OperationEnvironment &env);

/**
 * Writes each value that differs from the logger's stored one.
 *
 * @return whether anything was written
 */
bool SaveNanoValues(LXDevice &device, const NanoValues &edited,
                    OperationEnvironment &env);
