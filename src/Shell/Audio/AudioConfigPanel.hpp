#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"

#include <memory>

class Widget;

/**
 * The "Audio" page: the master volume and the audio vario.  It edits the
 * UI settings in place; the configuration dialog applies them to the
 * sound after saving.
 */
class AudioConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    MASTER_VOLUME,
    SPACER1,
    ENABLED,
    VOLUME,
    SWITCHING_MODE,
    DEAD_BAND_ENABLED,
    SPACER2,
    MIN_FREQUENCY,
    ZERO_FREQUENCY,
    MAX_FREQUENCY,
    SPACER3,
    MIN_DEAD,
    MAX_DEAD,
  };

  explicit AudioConfigPanel(const DialogLook &look) noexcept
    :RowFormWidget(look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void UpdateVarioRows(bool enabled) noexcept;
  void UpdateDeadBandRows(bool enabled) noexcept;

  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateAudioConfigPanel();
