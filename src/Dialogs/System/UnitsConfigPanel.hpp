#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/Units/UnitSetting.hpp"

#include <memory>

class Widget;

/** The "Units" page: each unit, or one of the presets. */
class UnitsConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    PRESET,
    SPACER1,
    SPEED,
    DISTANCE,
    LIFT,
    ALTITUDE,
    TEMPERATURE,
    TASK_SPEED,
    PRESSURE,
    MASS,
    WING_LOADING,
    SPACER2,
    LAT_LON,
    ROTATION,
  };

  using RowFormWidget::RowFormWidget;

  /** The units the rows show now (the wind speed follows the speed). */
  [[gnu::pure]] UnitSetting GetShownUnits() const noexcept;

  /* Widget */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void LoadUnits(const UnitSetting &units) noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateUnitsConfigPanel();
