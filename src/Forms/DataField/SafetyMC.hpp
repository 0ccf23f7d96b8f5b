#pragma once

#include "Number.hpp"
#include "TaskGlide/GlidePolar.hpp"

/**
 * The safety MacCready setting: each choice also shows the glide ratio
 * that the polar gives at that MacCready value.
 */
class SafetyMCDataField final : public DataFieldFloat {
  GlidePolar polar;

public:
  SafetyMCDataField(const char *edit_format, const char *display_format,
                    double min, double max, double value, double step,
                    bool fine, const GlidePolar &_polar,
                    DataFieldListener *listener = nullptr) noexcept
    :DataFieldFloat(edit_format, display_format, min, max, value, step, fine,
                    listener),
     polar(_polar) {}

  /** The polar whose glide ratios the choices show. */
  void SetPolar(const GlidePolar &_polar) noexcept {
    polar = _polar;
  }

  const GlidePolar &GetPolar() const noexcept {
    return polar;
  }

  /** @p v in the user's vertical speed unit. */
  void AppendComboValue(ComboList &list, double v) const override;
};
