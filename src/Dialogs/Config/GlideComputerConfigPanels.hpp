#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"

#include <cstddef>
#include <memory>

class Widget;
class GlidePolar;

/** "Glide Computer > Glide Computer": how the glide computer works. */
class GlideComputerConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned {
    AUTO_MC_MODE, WAVE_ASSISTANT, SPACER1, BLOCK_STF, PREDICT_WIND_DRIFT,
    NAV_BARO_ALTITUDE, AVERAGE_EFF_TIME, SPACER2, SPEED_COMMAND_SWITCH,
    CRUISE_TO_CIRCLING, CIRCLING_TO_CRUISE,
  };

  GlideComputerConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/**
 * The best glide ratio of @p polar at @p mc_user (MacCready in the
 * user's vertical speed unit), as "%s:1" with one decimal below 100.
 */
void
FormatGlideRatio(char *buffer, std::size_t size, const GlidePolar &polar,
                 double mc_user) noexcept;

/**
 * "Glide Computer > Safety Factors": safety heights, alternates order,
 * polar degradation, bugs, MacCready values and the risk factor, with
 * the best glide ratio at the safety MacCready.
 */
class SafetyFactorsConfigPanel final : public RowFormWidget,
                                       DataFieldListener {
public:
  enum Row : unsigned {
    ARRIVAL_HEIGHT, TERRAIN_HEIGHT, ALTERNATES_MODE, POLAR_DEGRADATION,
    AUTO_BUGS, TASK_MC, SAFETY_MC, SAFETY_MC_GR, RISK_GAMMA,
    TURN_BACK_MARKER,
  };

private:
  char safety_mc_help[1024];

public:
  SafetyFactorsConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  /** Row "Safety MC GR" and the choices' polar from rows 3 and 6. */
  void UpdateSafetyGlideRatio() noexcept;

  const char *GetSafetyMCHelp() const noexcept { return safety_mc_help; }

private:
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateGlideComputerConfigPanel();

std::unique_ptr<Widget>
CreateSafetyFactorsConfigPanel();
