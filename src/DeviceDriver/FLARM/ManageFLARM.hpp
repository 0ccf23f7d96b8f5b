#pragma once

#include "FlarmSetup.hpp"
#include "FlightData/FLARM/FlarmData.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/Util/Hook.hpp"

#include <vector>

class FlarmDevice;

/** The rows of a setup model as a row form; Save() sends what changed. */
class FlarmSettingsWidget : public RowFormWidget {
  FlarmDevice &device;

  /** rows whose value read has no entry in their list */
  std::vector<bool> unlisted;

public:
  FlarmSettingsWidget(const DialogLook &look, FlarmDevice &_device) noexcept
    :RowFormWidget(look), device(_device) {}

  bool Save(bool &changed) noexcept override;

protected:
  FlarmDevice &GetDevice() noexcept {
    return device;
  }

  /** Builds the rows of Rows(), after the values were loaded. */
  void AddRows();

  virtual std::vector<FlarmSettingRow> &Rows() noexcept = 0;

  /** The changes of the rows, as the subclass's model reports them. */
  virtual std::vector<FlarmSettingChange> GetChanges() const = 0;
};

/** The setup dialog's widget ("FLARM"). */
class FLARMConfigWidget final : public FlarmSettingsWidget {
  FlarmIdentityRecord identity;
  FlarmSetupModel model;

public:
  FLARMConfigWidget(const DialogLook &look, FlarmDevice &device,
                    const FlarmIdentityRecord &identity);

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

protected:
  std::vector<FlarmSettingRow> &Rows() noexcept override {
    return model.GetRows();
  }

  std::vector<FlarmSettingChange> GetChanges() const override {
    return model.GetChanges();
  }
};

/** The range setup dialog's widget ("FLARM range setup"). */
class FLARMRangeConfigWidget final : public FlarmSettingsWidget {
  FlarmRangeSetupModel model;

public:
  FLARMRangeConfigWidget(const DialogLook &look, FlarmDevice &device,
                         const FlarmIdentityRecord &identity);

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

protected:
  std::vector<FlarmSettingRow> &Rows() noexcept override {
    return model.GetRows();
  }

  std::vector<FlarmSettingChange> GetChanges() const override {
    return model.GetChanges();
  }
};

/** The manage dialog's widget: identity, versions and state, and the
    buttons to the setup, range statistics, reboot and scenarios. */
class ManageFLARMWidget final : public RowFormWidget {
  FlarmDevice &device;
  const FlarmVersion version;
  const FlarmState state;
  FlarmIdentityRecord identity;

public:
  ManageFLARMWidget(const DialogLook &look, FlarmDevice &_device,
                    const FlarmVersion &_version,
                    const FlarmState &_state) noexcept
    :RowFormWidget(look), device(_device), version(_version), state(_state) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void OnSetup();
  void OnRangeStatistics();
  void OnReboot();
  void OnSimulation();
};

/**
 * The dialog "FLARM" with "Close", for a slot the caller reserved.
 *
 * @param version, state copies of the slot's records, taken under the
 * device blackboard lock
 */
void
ShowManageFLARMDialog(FlarmDevice &device, const FlarmVersion &version,
                      const FlarmState &state);

/** The setup dialog; true when settings were sent. */
bool
ShowFLARMSetupDialog(FlarmDevice &device, const FlarmIdentityRecord &identity);

/** The range setup dialog; true when settings were sent. */
bool
ShowFLARMRangeSetupDialog(FlarmDevice &device,
                          const FlarmIdentityRecord &identity);

/**
 * The range statistics dialog of a PowerFLARM (drawn by the gauges,
 * above this library); the shell installs it.  Default: nothing.
 */
inline Hook<void(FlarmDevice &device)> show_flarm_range_statistics_dialog{
  [](FlarmDevice &) {}};

/** The range estimate dialog of a classic unit, when the glide computer
    runs; the shell installs it.  Default: nothing. */
inline Hook<void(FlarmDevice &device)> show_flarm_range_estimate_dialog{
  [](FlarmDevice &) {}};

/**
 * Picks one of the collision scenarios (the number), or nothing.  The
 * pickers of the dialog layer install themselves here.  Default: a
 * dialog with one button per scenario.
 */
std::optional<unsigned>
PickFlarmScenarioWithButtons();

inline Hook<std::optional<unsigned>()> pick_flarm_scenario{
  PickFlarmScenarioWithButtons};
