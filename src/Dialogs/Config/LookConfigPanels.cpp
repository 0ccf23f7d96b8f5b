#include "LookConfigPanels.hpp"
#include "InfoBoxes/InfoBoxLayout.hpp"
#include "Shell/Components.hpp"
#include "ConfigChanges.hpp"
#include "SaveOperations.hpp"

#include "Shell/MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/InfoBoxSetDialog.hpp"
#include "Foundation/OS/Translation.hpp"

#include <array>
#include <cstdio>
#include <tuple>
#include <type_traits>

namespace {

constexpr StaticEnumChoice dark_modes[] = {
  {2, N_("Auto"), N_("Use the system-wide setting")},
  {0, N_("Off"), N_("Black text on white background")},
  {1, N_("On"), N_("White text on black background")},
  {0, nullptr},
};

constexpr StaticEnumChoice viewing_distances[] = {
  {0, N_("Auto"), N_("Shrink type when the short edge is under 3.2 inches.")},
  {1, N_("Handheld"), N_("Always use the closer-view size.")},
  {2, N_("Panel"), N_("Keep full-size type, for a screen read at arm's length.")},
  {0, nullptr},
};

constexpr StaticEnumChoice tab_styles[] = {
  {0, N_("Text"), N_("Show text on tabbed dialogs.")},
  {1, N_("Icons"), N_("Show icons on tabbed dialogs.")},
  {0, nullptr},
};

/* the layouts' own list, in its order, ended for the enum row */
const auto geometries = [] {
  constexpr std::size_t n =
    std::tuple_size_v<std::remove_cvref_t<decltype(InfoBoxLayout::geometry_choices)>>;
  std::array<StaticEnumChoice, n + 1> a{};
  for (std::size_t i = 0; i < n; ++i)
    a[i] = {InfoBoxLayout::geometry_choices[i].geometry,
            InfoBoxLayout::geometry_choices[i].text};
  a.back() = {0, nullptr};
  return a;
}();

constexpr StaticEnumChoice infobox_themes[] = {
  {0, N_("Follow global"), N_("Use the same light/dark mode as the overall UI.")},
  {1, N_("Light"), N_("Always use dark text on a light InfoBox background.")},
  {2, N_("Dark"), N_("Always use light text on a dark InfoBox background.")},
  {0, nullptr},
};

constexpr StaticEnumChoice infobox_borders[] = {
  {0, N_("Box"), N_("Draws boxes around each InfoBox.")},
  {1, N_("Tab"), N_("Draws a tab at the top of the InfoBox across the title.")},
  {2, N_("Shaded")},
  {3, N_("Glass")},
  {0, nullptr},
};

constexpr StaticEnumChoice message_alignments[] = {
  {0, N_("Center"), N_("Center the status message boxes.")},
  {1, N_("Top left"), N_("Show status message boxes in the top left corner.")},
  {0, nullptr},
};

constexpr StaticEnumChoice vario_centres[] = {
  {0, N_("None")},
  {1, N_("Single Arrow"), N_("One wind arrow; the tail shows the angle to the average wind.")},
  {2, N_("Double Arrow"), N_("Two arrows: the wind and the average wind.")},
  {3, N_("Dotted Assistant"), N_("The thermal assistant made of dots.")},
  {4, N_("Spider Assistant"), N_("The thermal assistant as a spider's web.")},
  {0, nullptr},
};

#define VARIO_INFO_ROWS \
  {0, N_("None")}, \
  {1, N_("Avg Climb Rate")}, \
  {2, N_("Bank Angle")}, \
  {3, N_("Battery Voltage")}, \
  {4, N_("Circle Diameter")}, \
  {5, N_("Circle Max-Min")}, \
  {6, N_("Drift Angle")}, \
  {7, N_("Equivalent Air Speed")}, \
  {8, N_("Flight Level")}, \
  {9, N_("G-Load")}, \
  {10, N_("Heading")}, \
  {11, N_("Indicated Air Speed")}, \
  {12, N_("Pitch Angle")}, \
  {13, N_("Speed to Fly")}, \
  {14, N_("True Air Speed")}, \
  {15, N_("True Course")}, \
  {16, N_("UTC Time")}

constexpr StaticEnumChoice vario_top_rows[] = {
  VARIO_INFO_ROWS,
  {0, nullptr},
};

constexpr StaticEnumChoice vario_bottom_rows[] = {
  VARIO_INFO_ROWS,
  {17, N_("Wind, avg Wind"), N_("The wind and, in a second line, the average wind.")},
  {18, N_("Wind and Delta"), N_("The wind and, in a second line, the difference to the average wind.")},
  {0, nullptr},
};

#undef VARIO_INFO_ROWS

constexpr StaticEnumChoice vario_right_margins[] = {
  {0, N_("None")},
  {1, N_("Climbing"), N_("The climb rate averaged over the whole thermal.")},
  {2, N_("Speed to Fly")},
  {0, nullptr},
};

/** A negative or equal row value is no change. */
bool
SaveIntegerValue(const RowFormWidget &form, unsigned row, const char *key,
                 unsigned &field)
{
  const int value = form.GetValueInteger(row);
  if (value < 0 || unsigned(value) == field)
    return false;
  field = unsigned(value);
  Profile::SetUnsigned(key, field);
  return true;
}

bool
SaveUnsignedEnum(const RowFormWidget &form, unsigned row, const char *key,
                 unsigned &field)
{
  if (!form.SaveValueEnum(row, field))
    return false;
  Profile::SetUnsigned(key, field);
  return true;
}

} // namespace

/* InfoBox Sets */

InfoBoxSetsConfigPanel::InfoBoxSetsConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
InfoBoxSetsConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const InfoBoxSettings &s = GetUISettings().info_boxes;

  for (unsigned p = 0; p < InfoBoxSettings::MAX_PANELS; ++p) {
    buttons[p] = AddButton(TranslateText(s.panels[p].name.c_str()),
                           [this, p] { EditInfoBoxSet(p); });
    if (p >= InfoBoxSettings::PREASSIGNED_PANELS)
      SetExpertRow(p);
  }

  AddBoolean(TranslateText("Use final glide mode"),
             TranslateText("Controls whether the \"final glide\" InfoBox mode should be used on \"auto\" pages."),
             s.use_final_glide);
}

void
InfoBoxSetsConfigPanel::EditInfoBoxSet(unsigned p)
{
  if (!InfoBoxesConfigPanel::OnSetButton(p))
    return;

  buttons[p]->SetCaption(
    TranslateText(GetUISettings().info_boxes.panels[p].name.c_str()));
}

bool
InfoBoxSetsConfigPanel::Save(bool &_changed) noexcept
try {
  _changed |= SaveValueBooleanToProfile(USE_FINAL_GLIDE,
                                        "UseFinalGlideDisplayMode",
                                        GetUISettings().info_boxes.use_final_glide);
  return true;
} catch (...) {
  return false;
}

/* Layout */

LayoutConfigPanel::LayoutConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
LayoutConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const UISettings &ui = GetUISettings();
  const InfoBoxSettings &boxes = ui.info_boxes;
  prepared_geometry = boxes.geometry;
  saved = false;

  AddEnum(TranslateText("Dark mode"), nullptr, dark_modes, ui.dark_mode);
  AddInteger(TranslateText("Text size"), nullptr, "%d %%", "%d", 75, 200, 5, int(ui.scale));
  AddEnum(TranslateText("Viewing distance"),
          TranslateText("Auto shrinks type when the short edge is under 3.2 inches. Handheld always uses that closer size. Panel keeps full-size type."),
          viewing_distances, ui.viewing_distance);
  AddEnum(TranslateText("Tab dialog style"), nullptr, tab_styles, ui.dialog.tab_style);
  AddSpacer();
  AddEnum(TranslateText("InfoBox geometry"),
          TranslateText("A list of possible InfoBox layouts. Do some trials to find the best for your screen size."),
          geometries.data(), unsigned(boxes.geometry));
  AddInteger(TranslateText("InfoBox title size"),
             TranslateText("Zoom factor for InfoBox title and comment text"),
             "%d %%", "%d", 50, 150, 5, int(boxes.title_scale));
  SetExpertRow(TITLE_SCALE);
  AddBoolean(TranslateText("Colored InfoBoxes"),
             TranslateText("If true, certain InfoBoxes will have coloured text. For example, the active waypoint InfoBox will be blue when the glider is above final glide."),
             boxes.use_colors);
  SetExpertRow(INFOBOX_COLORS);
  AddEnum(TranslateText("InfoBox theme"), nullptr, infobox_themes, boxes.theme);
  SetExpertRow(INFOBOX_THEME);
  AddEnum(TranslateText("InfoBox border"), nullptr, infobox_borders, boxes.border_style);
  SetExpertRow(INFOBOX_BORDER);
  AddSpacer();
  SetExpertRow(SPACER2);
  AddEnum(TranslateText("Message display"), nullptr, message_alignments,
          ui.popup_message_position);
  SetExpertRow(MESSAGE_ALIGNMENT);
  AddBoolean(TranslateText("Show Menu button"),
             TranslateText("Show the Menu button"), ui.show_menu_button);
  SetExpertRow(MENU_BUTTON);
  AddBoolean(TranslateText("Show Zoom button"),
             TranslateText("Show the Zoom button"), ui.show_zoom_button);
  SetExpertRow(ZOOM_BUTTON);
  AddBoolean(TranslateTextInContext("Setting", "Show QuickMenu button"),
             TranslateText("Show the QuickMenu button"), ui.show_quick_menu_button);
  SetExpertRow(QUICK_MENU_BUTTON);
}

bool
LayoutConfigPanel::CanLeave() noexcept
{
  /* the set editor of the "InfoBox Sets" page shows this geometry */
  GetUISettings().info_boxes.geometry =
    InfoBoxSettings::Geometry(GetValueEnum(GEOMETRY));
  return true;
}

void
LayoutConfigPanel::Unprepare() noexcept
{
  if (!saved)
    GetUISettings().info_boxes.geometry = prepared_geometry;
  RowFormWidget::Unprepare();
}

bool
LayoutConfigPanel::Save(bool &_changed) noexcept
try {
  saved = true;

  UISettings &ui = GetUISettings();
  InfoBoxSettings &boxes = ui.info_boxes;
  MainWindow *main_window = GetMainWindow();
  bool changed = false;

  changed |= SaveEnumValue(*this, DARK_MODE, "DarkMode", ui.dark_mode);

  if (SaveIntegerValue(*this, TEXT_SIZE, "UIScale", ui.scale)) {
    GetConfigChanges().restart_required = true;
    changed = true;
  }

  if (SaveUnsignedEnum(*this, VIEWING_DISTANCE, "ViewingDistance",
                       ui.viewing_distance)) {
    changed = true;
    if (main_window != nullptr) {
      /* the scale, the fonts and the looks, then the layout */
      main_window->ReinitialiseLook();
      main_window->ReinitialiseLayout();
    }
  }

  boxes.geometry = prepared_geometry;
  bool relayout = false;
  unsigned geometry = unsigned(boxes.geometry);
  if (SaveUnsignedEnum(*this, GEOMETRY, "InfoBoxGeometry", geometry)) {
    boxes.geometry = InfoBoxSettings::Geometry(geometry);
    relayout = true;
  }
  prepared_geometry = boxes.geometry;

  if (SaveIntegerValue(*this, TITLE_SCALE, "InfoBoxTitleScale",
                       boxes.title_scale))
    relayout = true;
  changed |= relayout;

  changed |= SaveEnumValue(*this, MESSAGE_ALIGNMENT,
                           "AppStatusMessageAlignment",
                           ui.popup_message_position);
  changed |= SaveValueBooleanToProfile(INFOBOX_COLORS, "AppInfoBoxColors",
                                       boxes.use_colors);
  changed |= SaveEnumValue(*this, INFOBOX_THEME, "AppInfoBoxTheme",
                           boxes.theme);
  changed |= SaveEnumValue(*this, INFOBOX_BORDER, "AppInfoBoxBorder",
                           boxes.border_style);

  bool buttons = false;
  buttons |= SaveValueBooleanToProfile(MENU_BUTTON, "ShowMenuButton",
                                       ui.show_menu_button);
  buttons |= SaveValueBooleanToProfile(ZOOM_BUTTON, "ShowZoomButton",
                                       ui.show_zoom_button);
  buttons |= SaveValueBooleanToProfile(QUICK_MENU_BUTTON, "ShowQuickMenuButton",
                                       ui.show_quick_menu_button);
  changed |= buttons;

  changed |= SaveEnumValue(*this, TAB_STYLE, "AppDialogTabStyle",
                           ui.dialog.tab_style);

  /* a new layout also places the map buttons again */
  if ((relayout || buttons) && main_window != nullptr)
    main_window->ReinitialiseLayout();

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

/* Vario Display */

VarioDisplayConfigPanel::VarioDisplayConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
VarioDisplayConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const VarioSettings &v = GetUISettings().vario;

  AddEnum(TranslateText("Circling: centre"),
          TranslateText("What the centre of the vario display page shows while circling."),
          vario_centres, v.circling_center);
  AddEnum(TranslateText("Circling: top row"),
          TranslateText("The top info row of the vario display page while circling."),
          vario_top_rows, v.circling_info1);
  AddEnum(TranslateText("Circling: bottom row"),
          TranslateText("The bottom info row of the vario display page while circling."),
          vario_bottom_rows, v.circling_info2);
  AddEnum(TranslateText("Circling: right margin"),
          TranslateText("The right hand read-out of the vario display page while circling."),
          vario_right_margins, v.circling_info3);
  AddSpacer();
  AddEnum(TranslateText("Straight: centre"),
          TranslateText("What the centre of the vario display page shows in straight flight."),
          vario_centres, v.straight_center);
  AddEnum(TranslateText("Straight: top row"),
          TranslateText("The top info row of the vario display page in straight flight."),
          vario_top_rows, v.straight_info1);
  AddEnum(TranslateText("Straight: bottom row"),
          TranslateText("The bottom info row of the vario display page in straight flight."),
          vario_bottom_rows, v.straight_info2);
  AddEnum(TranslateText("Straight: right margin"),
          TranslateText("The right hand read-out of the vario display page in straight flight."),
          vario_right_margins, v.straight_info3);
}

bool
VarioDisplayConfigPanel::Save(bool &_changed) noexcept
try {
  VarioSettings &v = GetUISettings().vario;
  bool changed = false;

  changed |= SaveEnumValue(*this, CIRCLING_CENTER, "VarioDisplayCirclingCenter",
                           v.circling_center);
  changed |= SaveEnumValue(*this, CIRCLING_INFO1, "VarioDisplayCirclingInfo1",
                           v.circling_info1);
  changed |= SaveEnumValue(*this, CIRCLING_INFO2, "VarioDisplayCirclingInfo2",
                           v.circling_info2);
  changed |= SaveEnumValue(*this, CIRCLING_INFO3, "VarioDisplayCirclingInfo3",
                           v.circling_info3);
  changed |= SaveEnumValue(*this, STRAIGHT_CENTER, "VarioDisplayStraightCenter",
                           v.straight_center);
  changed |= SaveEnumValue(*this, STRAIGHT_INFO1, "VarioDisplayStraightInfo1",
                           v.straight_info1);
  changed |= SaveEnumValue(*this, STRAIGHT_INFO2, "VarioDisplayStraightInfo2",
                           v.straight_info2);
  changed |= SaveEnumValue(*this, STRAIGHT_INFO3, "VarioDisplayStraightInfo3",
                           v.straight_info3);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

std::string
VarioDisplayDialogCaption(bool circling)
{
  char caption[64];
  std::snprintf(caption, sizeof(caption), "%s (%s)",
                TranslateText("Vario Display"),
                circling ? TranslateText("circling") : TranslateText("straight flight"));
  return caption;
}

void
ShowVarioDisplayDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  const bool circling = GetUIBlackboard().Calculated().circling.circling;
  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      VarioDisplayDialogCaption(circling),
                      std::make_unique<VarioDisplayConfigPanel>());
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);

  if (dialog.ShowModal() != 2 || !dialog.GetChanged())
    return;

  Profile::Save();
  if (auto *w = GetMainWindow())
    w->SendMapSettings(true);
}

/* Vario */

VarioConfigPanel::VarioConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
VarioConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const VarioSettings &v = GetUISettings().vario;

  AddBoolean(TranslateText("Speed arrows"),
             TranslateText("Whether to show speed command arrows on the vario gauge. In cruise mode, arrows pointing up command slow down; arrows pointing down command speed up."),
             v.show_speed_to_fly);
  AddBoolean(TranslateText("Show average"),
             TranslateText("Whether to show the average climb rate. In cruise mode, this switches to showing the average netto airmass rate."),
             v.show_average);
  AddBoolean(TranslateText("Show MacReady"),
             TranslateText("Whether to show the MacCready setting."),
             v.show_mc);
  AddBoolean(TranslateText("Show gross"),
             TranslateText("Whether to show the gross climb rate."),
             v.show_gross);
  AddBoolean(TranslateText("Averager needle"),
             TranslateText("If true, the vario gauge will display a hollow averager needle. During cruise, this needle displays the average netto value. During circling, this needle displays the average gross value."),
             v.show_average_needle);
  AddSpacer();
  SetExpertRow(SPACER);
  AddBoolean(TranslateText("Show bugs"),
             TranslateText("Whether to show the bugs percentage."), v.show_bugs);
  SetExpertRow(SHOW_BUGS);
  AddBoolean(TranslateText("Show ballast"),
             TranslateText("Whether to show the ballast percentage."),
             v.show_ballast);
  SetExpertRow(SHOW_BALLAST);
  AddBoolean(TranslateText("Thermal Averager needle"),
             TranslateText("If true, the vario gauge will display a thermal averager needle instead of the current climb-rate needle. During cruise, this needle displays the last thermal average netto value. During circling, this needle displays the average net value."),
             v.show_thermal_average_needle);
}

bool
VarioConfigPanel::Save(bool &_changed) noexcept
try {
  VarioSettings &v = GetUISettings().vario;
  bool changed = false;

  changed |= SaveValueBooleanToProfile(SPEED_ARROWS, "AppGaugeVarioSpeedToFly",
                                       v.show_speed_to_fly);
  changed |= SaveValueBooleanToProfile(SHOW_AVERAGE, "AppGaugeVarioAvgText",
                                       v.show_average);
  changed |= SaveValueBooleanToProfile(SHOW_MC, "AppGaugeVarioMc", v.show_mc);
  changed |= SaveValueBooleanToProfile(SHOW_GROSS, "AppGaugeVarioGross",
                                       v.show_gross);
  changed |= SaveValueBooleanToProfile(AVERAGE_NEEDLE, "AppAveNeedle",
                                       v.show_average_needle);
  changed |= SaveValueBooleanToProfile(SHOW_BUGS, "AppGaugeVarioBugs",
                                       v.show_bugs);
  changed |= SaveValueBooleanToProfile(SHOW_BALLAST, "AppGaugeVarioBallast",
                                       v.show_ballast);
  changed |= SaveValueBooleanToProfile(THERMAL_AVERAGE_NEEDLE,
                                       "AppAveThermalNeedle",
                                       v.show_thermal_average_needle);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

std::unique_ptr<Widget>
CreateInfoBoxesConfigPanel()
{
  return std::make_unique<InfoBoxSetsConfigPanel>();
}

std::unique_ptr<Widget>
CreateLayoutConfigPanel()
{
  return std::make_unique<LayoutConfigPanel>();
}

std::unique_ptr<Widget>
CreateVarioDisplayConfigPanel()
{
  return std::make_unique<VarioDisplayConfigPanel>();
}

std::unique_ptr<Widget>
CreateVarioConfigPanel()
{
  return std::make_unique<VarioConfigPanel>();
}
