#include "MapDisplayDialog.hpp"
#include "Dialogs/Config/SaveOperations.hpp"

#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/Components.hpp"
#include "Shell/Input/EventHandlers.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PageConfig/PageDialogs.hpp"
#include "Foundation/OS/Translation.hpp"

namespace {

constexpr StaticEnumChoice waypoint_labels[] = {
  {0, "All", "All labels will be displayed."},
  {4, "Task waypoints & airfields", "All waypoints part of a task and all airfields will be displayed."},
  {1, "Task waypoints & landables", "All waypoints part of a task and all landables will be displayed."},
  {2, "Task waypoints", "All waypoints part of a task will be displayed."},
  {3, "None", "No labels will be displayed."},
  {0, nullptr},
};

constexpr StaticEnumChoice trail_lengths[] = {
  {0, "Off"},
  {1, "Long"},
  {2, "Short"},
  {3, "Full"},
  {0, nullptr},
};

constexpr StaticEnumChoice thermal_assistant_positions[] = {
  {0, "Off", "Disable thermal assistant."},
  {1, "Bottom left", "Show thermal assistant in bottom left."},
  {2, "Bottom left (avoid InfoBoxes)", "Show thermal assistant in bottom left, above or to the right of InfoBoxes (if present)."},
  {3, "Bottom right", "Show thermal assistant in bottom right."},
  {4, "Bottom right (avoid InfoBoxes)", "Show thermal assistant in bottom right, above or to the left of InfoBoxes (if present)."},
  {5, "Top left", "Show thermal assistant in top left."},
  {6, "Top right", "Show thermal assistant in top right."},
  {7, "Center top", "Show thermal assistant in center top."},
  {8, "Top left (avoid InfoBoxes)", "Show thermal assistant in top left (avoid InfoBoxes)."},
  {9, "Top right (avoid InfoBoxes)", "Show thermal assistant in top right (avoid InfoBoxes)."},
  {10, "Center top (avoid InfoBoxes)", "Show thermal assistant in center top (avoid InfoBoxes)."},
  {0, nullptr},
};

} // namespace

MapDisplayWidget::MapDisplayWidget() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
MapDisplayWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  const UISettings &ui = GetUISettings();
  const MapSettings &map = ui.map;

  AddBoolean(TranslateText("Airspace"),
             TranslateText("Show the airspaces on the map.  This is not saved: after a restart the airspaces are shown again."),
             map.airspace.enable);
  AddBoolean(TranslateText("Airspace Labels"),
             TranslateText("Show the names and limits of the airspaces on the map."),
             map.airspace.label_selection != 0);
  AddEnum(TranslateText("Waypoint labels"),
          TranslateText("Determines what labels are displayed."),
          waypoint_labels, map.waypoint.label_selection);
  AddEnum(TranslateText("Trail length"),
          TranslateText("Determines whether and how long a snail trail is drawn behind the glider."),
          trail_lengths, map.trail.length);
  AddBoolean(TranslateText("Auto zoom"),
             TranslateText("Zoom the map automatically to show the next waypoint."),
             map.auto_zoom_enabled);
  AddBoolean(TranslateTextInContext("Setting", "Distance rings"),
             TranslateText("Display distance rings around the aircraft on the map."),
             map.show_distance_rings);
  AddBoolean(TranslateText("FLARM Radar"),
             TranslateText("This enables the display of the FLARM radar gauge. The track bearing of the target relative to the track bearing of the aircraft is displayed as an arrow head, and a triangle pointing up or down shows the relative altitude of the target relative to you. In all modes, the color of the target indicates the threat level."),
             ui.traffic.enable_gauge);
  AddEnum(TranslateText("Thermal Assistant"),
          TranslateText("Enable and select the position of the thermal assistant when overlayed on the main screen."),
          thermal_assistant_positions, ui.thermal_assistant_position);
  AddButton(TranslateText("Page settings"), [] { ShowPageSettingsDialog(); });
}

bool
MapDisplayWidget::SaveSettings()
{
  UISettings &ui = GetUISettings();
  MapSettings &map = ui.map;
  bool changed = false;

  /* only for this run: a restart shows the airspaces again */
  changed |= SaveValueBoolean(AIRSPACE, map.airspace.enable);

  bool labels = map.airspace.label_selection != 0;
  if (SaveValueBoolean(AIRSPACE_LABELS, labels)) {
    map.airspace.label_selection = labels ? 1 : 0;
    Profile::GetMap().SetInteger("AirspaceLabelSelection",
                                 map.airspace.label_selection);
    changed = true;
  }

  changed |= SaveEnumValue(*this, WAYPOINT_LABELS, "WayPointLabelSelection",
                           map.waypoint.label_selection);
  changed |= SaveEnumValue(*this, TRAIL_LENGTH, "SnailTrail",
                           map.trail.length);
  changed |= SaveValueBooleanToProfile(AUTO_ZOOM, "AutoZoom",
                                       map.auto_zoom_enabled);
  changed |= SaveValueBooleanToProfile(DISTANCE_RINGS, "DistanceRingsEnabled",
                                       map.show_distance_rings);
  changed |= SaveValueBooleanToProfile(FLARM_RADAR, "EnableFLARMGauge",
                                       ui.traffic.enable_gauge);
  const bool moved = SaveEnumValue(*this, THERMAL_ASSISTANT, "TAPosition",
                                   ui.thermal_assistant_position);
  changed |= moved;

  if (!changed)
    return false;

  Profile::Save();
  /* the thermal assistant's place is part of the main window's layout */
  if (moved)
    if (auto *w = GetMainWindow())
      w->ReinitialiseLayout();
  InputEvents::SendMapSettings();
  return true;
}

void
ShowMapDisplayDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  TWidgetDialog<MapDisplayWidget> dialog(WidgetDialog::Auto{}, *parent,
                                         UIGlobals::GetDialogLook(),
                                         TranslateText("Map Display"));
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.SetWidget(std::make_unique<MapDisplayWidget>());
  if (dialog.ShowModal() == 2)
    dialog.GetWidget().SaveSettings();
}

void
InstallMapDisplayDialog() noexcept
{
  InputEvents::InstallEventSeam("MapDisplay", [](std::string_view) {
    ShowMapDisplayDialog();
  });
}
