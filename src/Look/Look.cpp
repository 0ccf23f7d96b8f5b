#include "Look.hpp"
#include "Toolkit/Look/LookUtil.hpp"
#include "FlightData/Settings/UISettings.hpp"

void
Look::Reinitialise(const Font &font)
{
  dialog.Initialise(false);
  chart.Initialise(false);
  traffic.Initialise(font);
  gesture.Initialise();
}

void
Look::Initialise(const UISettings &settings, const Font &font,
                 const Font &bold_font, unsigned infobox_width)
{
  const bool dark = IsDarkMode(settings.dark_mode);
  const bool inverse = IsInverseInfoBox(settings.info_boxes.theme, dark);
  const bool colors = settings.info_boxes.use_colors;

  dialog.Initialise(dark);
  chart.Initialise(dark);
  LookUtil::LoadPointFont(monitor_font, 11, false, true);
  cross_section.Initialise(font);
  horizon.Initialise();
  thermal_band.Initialise(dark, cross_section.sky_color);
  trace_history.Initialise(dark);
  info_box.Initialise(inverse, colors, infobox_width);
  vario.Initialise(inverse, colors, infobox_width, info_box.value_font);
  wind_arrow_info_box.Initialise(bold_font, inverse);
  next_arrow_info_box.Initialise(bold_font, colors, inverse);
  flarm_gauge.Initialise(true, dark);
  flarm_dialog.Initialise(false, dark);
  thermal_assistant_dialog.Initialise(false, dark);
  thermal_assistant_gauge.Initialise(true, dark);
  final_glide_bar.Initialise(bold_font);
  vario_bar.Initialise(bold_font);
  map.Initialise(settings.map, font, bold_font);
  icon.Initialise();
  circling_percent.Initialise();
}

void
Look::ReinitialiseLayout(unsigned infobox_width, unsigned infobox_scale)
{
  dialog.ReinitialiseLayout();
  info_box.ReinitialiseLayout(infobox_width, infobox_scale);
  vario.ReinitialiseLayout(infobox_width, 0);
  flarm_gauge.ReinitialiseLayout();
  flarm_dialog.ReinitialiseLayout();
}
