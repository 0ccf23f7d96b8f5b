#include "AirspaceConfigPanels.hpp"
#include "Dialogs/Config/MapChoices.hpp"
#include "AirspaceSettingsDialog.hpp"
#include "Dialogs/Config/ConfigChanges.hpp"
#include "Dialogs/Config/ConfigurationDialog.hpp"
#include "Shell/Components.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <cstdio>

namespace {

constexpr StaticEnumChoice display_modes[] = {
  {0, N_("All on"), N_("All airspaces are displayed.")},
  {1, N_("Clip"), N_("Display airspaces below the clip altitude.")},
  {2, N_("Auto"), N_("Display airspaces within a margin of the glider.")},
  {3, N_("All below"), N_("Display airspaces below the glider or within a margin.")},
  {0, nullptr},
};

constexpr StaticEnumChoice label_selections[] = {
  {0, N_("None"), N_("No labels will be displayed.")},
  {1, N_("All"), N_("All labels will be displayed.")},
  {0, nullptr},
};

constexpr StaticEnumChoice fill_modes[] = {
  {0, N_("Default"), N_("This selects the best performing option for your hardware. In fact it favours 'fill padding' except for PPC 2000 system.")},
  {1, N_("Fill all"), N_("Transparently fills the airspace colour over the whole area.")},
  {2, N_("Fill padding"), N_("Draws a solid outline with a half transparent border around the airspace.")},
  {3, N_("No fill"), N_("Don't fill the airspace area.")},
  {4, N_("Thin lines"), N_("Don't fill the airspace area, and draw the outlines one pixel wide.")},
  {5, N_("Thin lines, fill warnings"), N_("Draw the outlines one pixel wide, and fill only the airspaces that cause a warning or that the glider is inside.")},
  {0, nullptr},
};

constexpr StaticEnumChoice label_formats[] = {
  {0, N_("Full name"), N_("The full name of each waypoint is displayed.")},
  {6, N_("First word of name"), N_("The first word of the waypoint name is displayed.")},
  {4, N_("First 3 letters"), N_("The first 3 letters of the waypoint name are displayed.")},
  {2, N_("First 5 letters"), N_("The first 5 letters of the waypoint name are displayed.")},
  {3, N_("None"), N_("No waypoint name is displayed.")},
  {7, N_("Short Name"), N_("The short name of each waypoint is displayed. If unavailable, the first five letters of the full name are displayed.")},
  {0, nullptr},
};

constexpr StaticEnumChoice arrival_heights[] = {
  {0, N_("None"), N_("No arrival height is displayed.")},
  {1, N_("Straight glide"), N_("Straight glide arrival height (no terrain is considered).")},
  {2, N_("Terrain avoidance glide"), N_("Arrival height considering terrain avoidance. Requires \"Reach mode: Turning\" in \"Glide Computer > Route\" settings.")},
  {3, N_("Straight & terrain glide"), N_("Both arrival heights are displayed. Requires \"Reach mode: Turning\" in \"Glide Computer > Route\" settings.")},
  {4, N_("Required glide ratio")},
  {5, N_("Required GR & terrain glide"), N_("Both Required glide ratio and terrain avoidance height are displayed. Requires \"Reach mode: Turning\" in \"Glide Computer > Route\" settings.")},
  {0, nullptr},
};

constexpr StaticEnumChoice label_styles[] = {
  {5, N_("Rounded rectangle")},
  {3, N_("Outlined")},
  {0, nullptr},
};

constexpr StaticEnumChoice landable_styles[] = {
  {0, N_("Purple circle"), N_("Airports and outlanding fields are displayed as purple circles. If the waypoint is reachable a bigger green circle is added behind the purple one. If the waypoint is blocked by a mountain the green circle will be red instead.")},
  {1, N_("B/W"), N_("Airports and outlanding fields are displayed in white/grey. If the waypoint is reachable the color is changed to green. If the waypoint is blocked by a mountain the color is changed to red instead.")},
  {2, N_("Traffic lights"), N_("Airports and outlanding fields are displayed in the colors of a traffic light. Green if reachable, Orange if blocked by mountain and red if not reachable at all.")},
  {0, nullptr},
};

constexpr StaticEnumChoice class_fill_modes[] = {
  {0, N_("Filled")},
  {1, N_("Only padding")},
  {2, N_("Not filled")},
  {0, nullptr},
};

/** A changed enum row into a byte setting and its profile key. */
bool
SaveEnumByte(const RowFormWidget &form, unsigned row, const char *key,
             std::uint8_t &value)
{
  unsigned v = value;
  if (!form.SaveValueEnum(row, v))
    return false;
  value = std::uint8_t(v);
  Profile::GetMap().SetUnsigned(key, v);
  return true;
}

bool
SaveUnsigned(const RowFormWidget &form, unsigned row, const char *key,
             std::uint32_t &value)
{
  int v = int(value);
  if (!form.SaveValueInteger(row, v) || v < 0 || unsigned(v) == value)
    return false;
  value = unsigned(v);
  Profile::GetMap().SetUnsigned(key, value);
  return true;
}

bool
SaveAltitude(const RowFormWidget &form, unsigned row, const char *key,
             std::uint32_t &value)
{
  double v = value;
  if (!form.SaveValueUserUnit(row, v, UnitGroup::ALTITUDE))
    return false;
  const long rounded = std::lround(v);
  if (rounded < 0 || unsigned(rounded) == value)
    return false;
  value = unsigned(rounded);
  Profile::GetMap().SetUnsigned(key, value);
  return true;
}

bool
SaveSeconds(const RowFormWidget &form, unsigned row, const char *key,
            std::uint32_t &value)
{
  std::chrono::seconds v{value};
  if (!form.SaveValueDuration(row, v) || v.count() < 0 ||
      unsigned(v.count()) == value)
    return false;
  value = unsigned(v.count());
  Profile::GetMap().SetUnsigned(key, value);
  return true;
}

} // namespace

AirspaceConfigPanel::AirspaceConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
AirspaceConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const AirspaceRendererSettings &renderer = GetUISettings().map.airspace;
  const AirspaceWarningConfig &warnings = GetComputerSettings().airspace;

  AddEnum(TranslateText("Airspace display"),
          TranslateText("Controls filtering of airspace for display and warnings. The airspace filter button also allows filtering of display and warnings independently for each airspace class."),
          display_modes, renderer.altitude_mode, this);
  AddFloatUserUnit(TranslateText("Clip altitude"),
                   TranslateText("For clip airspace mode, this is the altitude below which airspace is displayed."),
                   "%.0f %s", "%.0f", 0, 20000, 100, false, UnitGroup::ALTITUDE,
                   renderer.clip_altitude);
  AddFloatUserUnit(TranslateText("Margin"),
                   TranslateText("For auto and all below airspace mode, this is the altitude above/below which airspace is included."),
                   "%.0f %s", "%.0f", 0, 10000, 100, false, UnitGroup::ALTITUDE,
                   warnings.altitude_warning_margin);
  AddEnum(TranslateText("Label visibility"),
          TranslateText("Determines what labels are displayed."),
          label_selections, renderer.label_selection);
  SetExpertRow(LABEL_SELECTION);
  AddBoolean(TranslateText("Show NOTAM labels"),
             TranslateText("Show brief NOTAM text labels on the map when zoomed in sufficiently."),
             renderer.show_notam_labels);
  SetExpertRow(NOTAM_LABELS);
  AddSpacer();

  AddBoolean(TranslateText("Warnings"),
             TranslateText("Enable/disable all airspace warnings."),
             warnings.enable_warnings, this);
  AddBoolean(TranslateText("Warnings dialog"),
             TranslateText("Enable/disable displaying airspaces warnings dialog."),
             GetUISettings().enable_airspace_warning_dialog);
  SetExpertRow(WARNINGS_DIALOG);
  AddDuration(TranslateText("Warning time"),
              TranslateText("This is the time before an airspace incursion is estimated at which the system will warn the pilot."),
              std::chrono::seconds(10), std::chrono::seconds(1000),
              std::chrono::seconds(5), std::chrono::seconds(warnings.warning_time));
  SetExpertRow(WARNING_TIME);
  AddBoolean(TranslateText("Repetitive sound"),
             TranslateText("Enable/disable repetitive warning sound when airspaces warnings dialog is displayed."),
             warnings.repetitive_sound);
  SetExpertRow(REPETITIVE_SOUND);
  AddDuration(TranslateText("Acknowledge time"),
              TranslateText("This is the time period in which an acknowledged airspace warning will not be repeated."),
              std::chrono::seconds(10), std::chrono::seconds(1000),
              std::chrono::seconds(5),
              std::chrono::seconds(warnings.acknowledgement_time));
  SetExpertRow(ACK_TIME);
  AddSpacer();
  SetExpertRow(SPACER2);

  AddBoolean(TranslateText("Use black outline"),
             TranslateText("Draw a black outline around each airspace rather than the airspace color."),
             renderer.black_outline);
  SetExpertRow(BLACK_OUTLINE);
  AddEnum(TranslateText("Airspace fill mode"),
          TranslateText("Specifies the mode for filling the airspace area."),
          fill_modes, renderer.fill_mode);
  SetExpertRow(FILL_MODE);

  UpdateAvailability();
}

void
AirspaceConfigPanel::UpdateAvailability() noexcept
{
  const unsigned mode = static_cast<DataFieldEnum &>(GetDataField(DISPLAY_MODE)).GetValue();
  SetRowAvailable(CLIP_ALTITUDE, mode == 1);
  SetRowAvailable(ALTITUDE_MARGIN, mode == 2 || mode == 3);

  const bool warnings =
    static_cast<DataFieldBoolean &>(GetDataField(WARNINGS)).GetValue();
  for (unsigned row : {WARNINGS_DIALOG, WARNING_TIME, REPETITIVE_SOUND, ACK_TIME})
    SetRowAvailable(row, warnings);
}

void
AirspaceConfigPanel::OnModified(DataField &) noexcept
{
  UpdateAvailability();
}

void
AirspaceConfigPanel::Show(const PixelRect &rc)
{
  RowFormWidget::Show(rc);
  AcquireExtraButton(1, TranslateText("Colours"), []{ dlgAirspaceShowModal(true); });
  AcquireExtraButton(2, TranslateText("Filter"), []{ dlgAirspaceShowModal(false); });
}

void
AirspaceConfigPanel::Hide() noexcept
{
  ReleaseExtraButton(1);
  ReleaseExtraButton(2);
  RowFormWidget::Hide();
}

bool
AirspaceConfigPanel::Save(bool &_changed) noexcept
try {
  AirspaceRendererSettings &renderer = GetUISettings().map.airspace;
  AirspaceWarningConfig &warnings = GetComputerSettings().airspace;
  bool changed = false;

  changed |= SaveEnumByte(*this, DISPLAY_MODE, "AltitudeMode", renderer.altitude_mode);
  changed |= SaveAltitude(*this, CLIP_ALTITUDE, "ClipAlt", renderer.clip_altitude);
  changed |= SaveAltitude(*this, ALTITUDE_MARGIN, "AltMargin",
                          warnings.altitude_warning_margin);
  changed |= SaveEnumByte(*this, LABEL_SELECTION, "AirspaceLabelSelection",
                          renderer.label_selection);
  changed |= SaveValueBooleanToProfile(NOTAM_LABELS, "AirspaceShowNOTAMLabels",
                                       renderer.show_notam_labels);
  changed |= SaveValueBooleanToProfile(WARNINGS, "AirspaceWarn",
                                       warnings.enable_warnings);
  changed |= SaveValueBooleanToProfile(WARNINGS_DIALOG, "AirspaceWarnDialog",
                                       GetUISettings().enable_airspace_warning_dialog);
  if (SaveSeconds(*this, WARNING_TIME, "WarnTime", warnings.warning_time)) {
    changed = true;
    GetConfigChanges().restart_required = true;
  }
  changed |= SaveValueBooleanToProfile(REPETITIVE_SOUND, "RepetitiveSound",
                                       warnings.repetitive_sound);
  if (SaveSeconds(*this, ACK_TIME, "AcknowledgementTime",
                  warnings.acknowledgement_time)) {
    changed = true;
    GetConfigChanges().restart_required = true;
  }
  changed |= SaveValueBooleanToProfile(BLACK_OUTLINE, "AirspaceBlackOutline",
                                       renderer.black_outline);
  changed |= SaveEnumByte(*this, FILL_MODE, "AirspaceFillMode", renderer.fill_mode);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

WaypointDisplayConfigPanel::WaypointDisplayConfigPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
WaypointDisplayConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const WaypointRendererSettings &s = GetUISettings().map.waypoint;

  AddEnum(TranslateText("Label format"),
          TranslateText("Determines how labels are displayed with each waypoint"),
          label_formats, s.display_text_type);
  AddEnum(TranslateText("Label visibility"),
          TranslateText("Determines what labels are displayed."),
          waypoint_label_selection_choices, s.label_selection);
  SetExpertRow(LABEL_SELECTION);
  AddEnum(TranslateText("Arrival height"),
          TranslateText("Determines how arrival height is displayed in waypoint labels"),
          arrival_heights, s.arrival_height_display);
  SetExpertRow(ARRIVAL_HEIGHT);
  AddEnum(TranslateText("Label style"), nullptr, label_styles, s.landable_render_mode);
  SetExpertRow(LABEL_STYLE);
  AddSpacer();
  AddInteger(TranslateText("Waypoint icon size"),
             TranslateText("Size of waypoint symbols on the map as a percentage of the built-in artwork (list dialogs keep a fixed row icon size)."),
             "%u %%", "%u", 50, 200, 10, int(s.waypoint_icon_scale));
  AddEnum(TranslateText("Landable symbols"),
          TranslateText("Three styles are available: Purple circles (WinPilot style), a high contrast (monochrome) style, or orange. The rendering differs for landable field and airport. All styles mark the waypoints within reach green."),
          landable_styles, s.landable_style);
  AddBoolean(TranslateText("Detailed landables"),
             TranslateText("[Off] Display fixed icons for landables.\n[On] Show landables with variable information like runway length and heading."),
             s.vector_landable_rendering, this);
  SetExpertRow(DETAILED_LANDABLES);
  AddInteger(TranslateText("Landable size"),
             TranslateText("A percentage to select the size landables are displayed on the map."),
             "%u %%", "%u", 50, 200, 10, int(s.landable_rendering_scale));
  SetExpertRow(LANDABLE_SCALE);
  AddBoolean(TranslateText("Scale runway length"),
             TranslateText("[Off] Display fixed length for runways.\n[On] Scale displayed runway length based on real length."),
             s.scale_runway_length);
  SetExpertRow(SCALE_RUNWAY);

  UpdateAvailability();
}

void
WaypointDisplayConfigPanel::UpdateAvailability() noexcept
{
  const bool detailed =
    static_cast<DataFieldBoolean &>(GetDataField(DETAILED_LANDABLES)).GetValue();
  SetRowAvailable(LANDABLE_SCALE, detailed);
  SetRowAvailable(SCALE_RUNWAY, detailed);
}

void
WaypointDisplayConfigPanel::OnModified(DataField &) noexcept
{
  UpdateAvailability();
}

bool
WaypointDisplayConfigPanel::Save(bool &_changed) noexcept
try {
  WaypointRendererSettings &s = GetUISettings().map.waypoint;
  bool changed = false;

  changed |= SaveEnumByte(*this, LABEL_FORMAT, "DisplayText", s.display_text_type);
  changed |= SaveEnumByte(*this, LABEL_SELECTION, "WayPointLabelSelection",
                          s.label_selection);
  changed |= SaveEnumByte(*this, ARRIVAL_HEIGHT, "WaypointArrivalHeightDisplay",
                          s.arrival_height_display);
  changed |= SaveEnumByte(*this, LABEL_STYLE, "WayPointLabelStyle",
                          s.landable_render_mode);
  changed |= SaveUnsigned(*this, ICON_SCALE, "MapWaypointIconScale",
                          s.waypoint_icon_scale);
  changed |= SaveEnumByte(*this, LANDABLE_STYLE, "AppIndLandable", s.landable_style);
  changed |= SaveValueBooleanToProfile(DETAILED_LANDABLES,
                                       "AppUseSWLandablesRendering",
                                       s.vector_landable_rendering);
  changed |= SaveUnsigned(*this, LANDABLE_SCALE, "AppLandableRenderingScale",
                          s.landable_rendering_scale);
  changed |= SaveValueBooleanToProfile(SCALE_RUNWAY, "AppScaleRunwayLength",
                                       s.scale_runway_length);

  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

AirspaceClassRendererSettingsPanel::AirspaceClassRendererSettingsPanel(unsigned c) noexcept
  :RowFormWidget(UIGlobals::GetDialogLook()), airspace_class(c),
   settings(GetUISettings().map.airspace.classes[c])
{
}

void
AirspaceClassRendererSettingsPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  settings = GetUISettings().map.airspace.classes[airspace_class];

  AddButton(TranslateText("Change Border Color"), [this]{
    RGB8Color color = settings.border_color;
    if (ShowColorListDialog(color))
      SetBorderColor(color);
  });
  AddButton(TranslateText("Change Fill Color"), [this]{
    RGB8Color color = settings.fill_color;
    if (ShowColorListDialog(color))
      SetFillColor(color);
  });
  AddInteger(TranslateText("Border Width"),
             TranslateText("The width of the border drawn around each airspace. Set this value to zero to hide the border."),
             "%d", "%d", 0, 5, 1, int(settings.border_width));
  AddEnum(TranslateText("Fill Mode"),
          TranslateText("Defines how the airspace is filled with the configured color."),
          class_fill_modes, settings.fill_mode);
}

bool
AirspaceClassRendererSettingsPanel::Save(bool &_changed) noexcept
try {
  ProfileMap &map = Profile::GetMap();
  char key[40];
  bool changed = false;

  if (border_color_changed) {
    snprintf(key, sizeof(key), "AirspaceBorderColor%u", airspace_class);
    map.SetColour(key, settings.border_color);
    changed = true;
  }
  if (fill_color_changed) {
    snprintf(key, sizeof(key), "AirspaceFillColor%u", airspace_class);
    map.SetColour(key, settings.fill_color);
    changed = true;
  }

  int width = int(settings.border_width);
  if (SaveValueInteger(BORDER_WIDTH, width) && width >= 0 &&
      unsigned(width) != settings.border_width) {
    settings.border_width = unsigned(width);
    snprintf(key, sizeof(key), "AirspaceBorderWidth%u", airspace_class);
    map.SetUnsigned(key, settings.border_width);
    changed = true;
  }

  unsigned mode = settings.fill_mode;
  if (SaveValueEnum(FILL_MODE, mode)) {
    settings.fill_mode = std::uint8_t(mode);
    snprintf(key, sizeof(key), "AirspaceFillMode%u", airspace_class);
    map.SetInteger(key, int(mode));
    changed = true;
  }

  if (changed) {
    GetUISettings().map.airspace.classes[airspace_class] = settings;
    _changed = true;
  }
  border_color_changed = fill_color_changed = false;
  return true;
} catch (...) {
  return false;
}

std::unique_ptr<Widget>
CreateAirspaceConfigPanel()
{
  return std::make_unique<AirspaceConfigPanel>();
}

std::unique_ptr<Widget>
CreateWaypointDisplayConfigPanel()
{
  return std::make_unique<WaypointDisplayConfigPanel>();
}
