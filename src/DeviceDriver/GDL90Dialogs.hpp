#pragma once

#include "GDL90.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

/**
 * A save of the GDL90 setup: the ranges rounded to whole metres and
 * clamped to 4,000..40,000 and 1,000..10,000.
 *
 * @return true when anything changed
 */
bool
UpdateGDL90Settings(GDL90Settings &settings, double horizontal_m,
                    double vertical_m, bool use_system_utc_date) noexcept;

/** A save of the Stratux setup; true when anything changed. */
bool
UpdateStratuxSettings(StratuxSettings &settings, int horizontal_m,
                      int vertical_m) noexcept;

class GDL90ConfigurationWidget final : public RowFormWidget {
  GDL90Settings settings;

public:
  explicit GDL90ConfigurationWidget(const DialogLook &look) noexcept
    :RowFormWidget(look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

class StratuxConfigurationWidget final : public RowFormWidget {
  StratuxSettings settings;

public:
  explicit StratuxConfigurationWidget(const DialogLook &look) noexcept
    :RowFormWidget(look) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** "GDL90 Setup": full screen, with "Close". */
void
ShowGDL90ConfigurationDialog();

/** "Stratux Setup": full screen, with "Close". */
void
ShowStratuxConfigurationDialog();
