#pragma once

// What the FLARM management dialogs show and send, without windows: the
// unit's identity, the rows of the manage, setup and range setup
// dialogs, and the settings that a save sends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FlarmDevice;
class OperationEnvironment;
struct FlarmVersion;
struct FlarmState;

/** The unit's identity from its configuration answers. */
struct FlarmIdentityRecord {
  bool valid = false;

  /** at most 31 characters ("DEVTYPE") */
  std::string device_type;

  /** at most 63 characters ("CAP") */
  std::string capabilities;

  /** from the hexadecimal text after the comma of "RADIOID" */
  std::uint32_t radio_id = 0;

  bool IsPowerFlarm() const noexcept {
    return device_type.find("PowerFLARM") != std::string::npos;
  }

  bool HasTransponderReceiver() const noexcept {
    return capabilities.find("XPDR") != std::string::npos;
  }

  /** Copies "DEVTYPE", "CAP" and "RADIOID" from the driver's store. */
  void Load(const FlarmDevice &device);
};

/** A read-only text row of the manage dialog. */
struct FlarmInfoRow {
  const char *label;
  std::string value;
};

/**
 * The rows of the manage dialog, each only when its value is there:
 * hardware type, FLARM id, versions, flight state and recorder state.
 * Labels and state texts are untranslated keys.
 */
std::vector<FlarmInfoRow>
GetManageFlarmRows(const FlarmIdentityRecord &identity,
                   const FlarmVersion &version, const FlarmState &state);

/** One editable row of the setup and range setup dialogs. */
struct FlarmSettingRow {
  enum class Kind : std::uint8_t {
    /** an empty row that keeps the numbering */
    PLACEHOLDER,
    ENUM,
    INTEGER,
    BOOLEAN,
  };

  struct Choice {
    unsigned id;
    std::string text;
  };

  Kind kind = Kind::PLACEHOLDER;
  const char *label = "";
  const char *help = nullptr;

  /** the setting's name; null for a placeholder */
  const char *setting = nullptr;

  /** ENUM */
  std::vector<Choice> choices;

  /** INTEGER: range, step and display format */
  int min = 0, max = 0, step = 1;
  const char *format = "%d";

  /** the value read, and the value the user chose */
  unsigned read = 0, value = 0;

  bool Changed() const noexcept {
    return setting != nullptr && value != read;
  }
};

/** A setting to send: name and decimal value. */
using FlarmSettingChange = std::pair<std::string, std::string>;

/** The setup dialog ("FLARM"): rows 0 to 6 at fixed positions. */
class FlarmSetupModel {
  FlarmIdentityRecord identity;
  std::vector<FlarmSettingRow> rows;

public:
  explicit FlarmSetupModel(const FlarmIdentityRecord &_identity);

  /** The settings to request before the rows are built. */
  std::vector<std::string_view> GetRequestNames() const;

  /** Reads the values from the store (defaults for missing ones). */
  void Load(const FlarmDevice &device);

  std::vector<FlarmSettingRow> &GetRows() noexcept {
    return rows;
  }

  const std::vector<FlarmSettingRow> &GetRows() const noexcept {
    return rows;
  }

  /** What changed, in row order; PowerFLARM baud rates as BAUD1 and
      BAUD2, else BAUD. */
  std::vector<FlarmSettingChange> GetChanges() const;
};

/** The range setup dialog ("FLARM range setup"). */
class FlarmRangeSetupModel {
  FlarmIdentityRecord identity;
  std::vector<FlarmSettingRow> rows;

public:
  explicit FlarmRangeSetupModel(const FlarmIdentityRecord &_identity);

  std::vector<std::string_view> GetRequestNames() const;

  void Load(const FlarmDevice &device);

  std::vector<FlarmSettingRow> &GetRows() noexcept {
    return rows;
  }

  const std::vector<FlarmSettingRow> &GetRows() const noexcept {
    return rows;
  }

  std::vector<FlarmSettingChange> GetChanges() const;
};

/**
 * Sends the changes with FlarmDevice::SendSetting(), in order; an error
 * ends the sending and is rethrown (rows sent stay sent).
 *
 * @return true when anything was sent
 */
bool
SendFlarmChanges(FlarmDevice &device,
                 const std::vector<FlarmSettingChange> &changes,
                 OperationEnvironment &env);

/** The built-in collision scenarios: number, title and help text
    (untranslated keys). */
struct FlarmScenario {
  unsigned number;
  const char *title;
  const char *help;
};

extern const FlarmScenario flarm_scenarios[6];

/** The result of a refresh of the range statistics dialog. */
struct FlarmRangeRefresh {
  bool received = false;

  /** the "RANGE" setting, when the unit answered with a decimal value */
  std::optional<unsigned> configured_range;
};

struct FlarmRangeStatistics;

/**
 * The refresh action of the range statistics dialog: clears @p stats,
 * reads them (a failure is shown in an error box titled "FLARM range",
 * a cancel silently), then the configured range (errors ignored).
 */
FlarmRangeRefresh
RefreshFlarmRangeStatistics(FlarmDevice &device, FlarmRangeStatistics &stats,
                            OperationEnvironment &env);

/**
 * The reset action: asks first; on Yes resets (an unconfirmed reset is
 * shown) and refreshes.
 *
 * @return false when the user said No
 */
bool
ResetFlarmRangeStatistics(FlarmDevice &device, FlarmRangeStatistics &stats,
                          FlarmRangeRefresh &refresh,
                          OperationEnvironment &env);
