#pragma once

#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <memory>

struct WeGlideSettings;
class Widget;

/**
 * The "WeGlide" page: the switch, the question after a recorder
 * download and the pilot's account (id and date of birth).  The three
 * rows are greyed while the switch is off; Save() stores them anyway.
 */
class WeGlideConfigPanel final : public RowFormWidget, DataFieldListener {
  WeGlideSettings &settings;

public:
  enum Row : unsigned {
    ENABLED,
    AUTOMATIC_UPLOAD,
    PILOT_ID,
    PILOT_BIRTH_DATE,
  };

  WeGlideConfigPanel(const DialogLook &look, WeGlideSettings &settings) noexcept
    :RowFormWidget(look), settings(settings) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

private:
  void SetEnabled(bool enabled) noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};

/** The page over the running settings. */
std::unique_ptr<Widget>
CreateWeGlideConfigPanel();
