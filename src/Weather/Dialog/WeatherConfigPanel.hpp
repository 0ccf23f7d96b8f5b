#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"

#include <memory>

/** The "Thermal Information Map" page: the service on or off. */
class WeatherConfigPanel final : public RowFormWidget {
public:
  enum Rows {
    ENABLE_TIM,
  };

  WeatherConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

std::unique_ptr<Widget>
CreateWeatherConfigPanel();
