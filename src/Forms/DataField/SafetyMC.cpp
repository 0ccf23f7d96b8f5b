#include "SafetyMC.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <cstdio>

void
SafetyMCDataField::AppendComboValue(ComboList &list, double v) const
{
  DataFieldFloat::AppendComboValue(list, v);

  if (!polar.IsValid())
    return;

  GlidePolar copy = polar;
  copy.SetMC(Units::ToSysUnit(v, Units::GetUserVerticalSpeedUnit()));
  const double ratio = copy.GetBestLD();
  if (!std::isfinite(ratio) || ratio <= 0)
    return;

  char number[32], text[40];
  std::snprintf(number, sizeof(number), ratio < 100 ? "%.1f" : "%.0f", ratio);
  std::snprintf(text, sizeof(text), "%s:1", number);
  list.items.back().extra_text = text;
}
