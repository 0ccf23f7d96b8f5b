#include "GDL90Dialogs.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Toolkit/Window/ModalForm.hpp"

#include <algorithm>
#include <cmath>

namespace {

enum GDL90Row : unsigned { USE_DATE, HORIZONTAL, VERTICAL };
enum StratuxRow : unsigned { S_HORIZONTAL, S_VERTICAL };

std::uint16_t
RoundClamp(double value, double min, double max) noexcept
{
  if (!std::isfinite(value))
    value = min;
  return std::uint16_t(std::clamp(std::round(value), min, max));
}

template<typename W>
void
ShowSetup(const char *caption)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const DialogLook &look = UIGlobals::GetDialogLook();
  WidgetDialog dialog(WidgetDialog::Full{}, *main, look,
                      caption,
                      std::make_unique<W>(look));
  /* closing saves the widget, as OK does */
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.ShowModal();
}

} // namespace

bool
UpdateGDL90Settings(GDL90Settings &settings, double horizontal_m,
                    double vertical_m, bool use_system_utc_date) noexcept
{
  const GDL90Settings old = settings;
  settings.horizontal_range = RoundClamp(horizontal_m, 4000, 40000);
  settings.vertical_range = RoundClamp(vertical_m, 1000, 10000);
  settings.use_system_utc_date = use_system_utc_date;
  return settings.horizontal_range != old.horizontal_range ||
    settings.vertical_range != old.vertical_range ||
    settings.use_system_utc_date != old.use_system_utc_date;
}

bool
UpdateStratuxSettings(StratuxSettings &settings, int horizontal_m,
                      int vertical_m) noexcept
{
  const StratuxSettings old = settings;
  settings.horizontal_range = std::uint16_t(std::clamp(horizontal_m, 4000, 20000));
  settings.vertical_range = std::uint16_t(std::clamp(vertical_m, 1000, 4000));
  return settings.horizontal_range != old.horizontal_range ||
    settings.vertical_range != old.vertical_range;
}

void
GDL90ConfigurationWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  settings.Load();

  AddBoolean(TranslateTextInContext("Setting", "Use system date for UTC"),
             TranslateText("The GDL90 protocol sends time-of-day only, not calendar date. When this is on, Zeplor sets the date from this device's clock after a valid heartbeat. Turn it off if the system date is unreliable (e.g. no RTC); use NMEA or set the clock manually instead."),
             settings.use_system_utc_date);

  const Unit distance = Units::GetUserUnitByGroup(UnitGroup::DISTANCE);
  AddFloatUserUnit(TranslateText("Horizontal Range"), nullptr, "%.0f %s", "%.0f",
                   Units::ToUserUnit(4000, distance),
                   Units::ToUserUnit(40000, distance),
                   Units::ToUserUnit(1000, distance), false,
                   UnitGroup::DISTANCE, settings.horizontal_range);

  const Unit altitude = Units::GetUserUnitByGroup(UnitGroup::ALTITUDE);
  AddFloatUserUnit(TranslateText("Vertical Range"), nullptr, "%.0f %s", "%.0f",
                   Units::ToUserUnit(1000, altitude),
                   Units::ToUserUnit(10000, altitude),
                   Units::ToUserUnit(1000, altitude), false,
                   UnitGroup::ALTITUDE, settings.vertical_range);
}

bool
GDL90ConfigurationWidget::Save(bool &changed) noexcept
{
  bool use_date = settings.use_system_utc_date;
  SaveValueBoolean(USE_DATE, use_date);
  double horizontal = settings.horizontal_range;
  SaveValueUserUnit(HORIZONTAL, horizontal, UnitGroup::DISTANCE);
  double vertical = settings.vertical_range;
  SaveValueUserUnit(VERTICAL, vertical, UnitGroup::ALTITUDE);

  const bool c = UpdateGDL90Settings(settings, horizontal, vertical, use_date);
  settings.Save();
  if (c) {
    changed = true;
    confirm_restart(TranslateText("Changes to configuration saved."));
  }
  return true;
}

void
StratuxConfigurationWidget::Prepare(ContainerWindow &parent,
                                    const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);
  settings.Load();

  AddInteger(TranslateText("Horizontal Range"), nullptr, "%d m", "%d",
             4000, 20000, 1000, settings.horizontal_range);
  AddInteger(TranslateText("Vertical Range"), nullptr, "%d m", "%d",
             1000, 4000, 1000, settings.vertical_range);
}

bool
StratuxConfigurationWidget::Save(bool &changed) noexcept
{
  int horizontal = settings.horizontal_range;
  SaveValueInteger(S_HORIZONTAL, horizontal);
  int vertical = settings.vertical_range;
  SaveValueInteger(S_VERTICAL, vertical);

  const bool c = UpdateStratuxSettings(settings, horizontal, vertical);
  settings.Save();
  if (c) {
    changed = true;
    confirm_restart(TranslateText("Changes to configuration saved."));
  }
  return true;
}

void
ShowGDL90ConfigurationDialog()
{
  ShowSetup<GDL90ConfigurationWidget>(
    TranslateTextInContext("Menu", "GDL90 Setup"));
}

void
ShowStratuxConfigurationDialog()
{
  ShowSetup<StratuxConfigurationWidget>(
    TranslateTextInContext("Menu", "Stratux Setup"));
}
