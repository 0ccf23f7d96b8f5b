#pragma once

#include "BlueFlyDevice.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

/** The BlueFly's settings as rows; Save sends what changed. */
class BlueFlyConfigurationWidget final : public RowFormWidget {
  BlueFlyDevice &device;
  BlueFlySettings edited;

public:
  enum Row : unsigned {
    VOLUME, OUTPUT_WHEN_CONNECTED, LIFT, LIFT_OFF, SINK, SINK_OFF,
    OUTPUT_MODE, OUTPUT_FREQUENCY, SAVE,
  };

  BlueFlyConfigurationWidget(const DialogLook &look,
                             BlueFlyDevice &_device) noexcept
    :RowFormWidget(look), device(_device) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** Asks the vario for its settings, then shows them (UI thread). */
void
ShowBlueFlyConfigurationDialog(BlueFlyDevice &device);
