#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"

#include <memory>

class Widget;

/** "Gauges > Thermal Assistant": where the assistant floats over the
    map. */
class GaugesConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned { POSITION };

  GaugesConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** "Gauges > Traffic": the radar gauge, the traffic dialog and the
    spoken alarms. */
class TrafficConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    RADAR, AUTO_CLOSE, NO_POSITION_TARGET, SPOKEN_ALERTS, TEST_SPOKEN_ALERT,
  };

  /** "Off" of the radar row */
  static constexpr int RADAR_OFF = -1;

  TrafficConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  void UpdateEnabled() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

/** "Task > Scoring": the contest and its map helpers. */
class ScoringConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    CONTEST, PREDICT, SPACER1, FAI_AREAS, FAI_THRESHOLD, SPACER2,
    PERCENT_95_HELPERS,
  };

  ScoringConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  void UpdateAvailability() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateGaugesConfigPanel();

std::unique_ptr<Widget>
CreateTrafficConfigPanel();

std::unique_ptr<Widget>
CreateScoringConfigPanel();
