#include "MapDisplayDialog.hpp"
#include "Dialogs/Config/MapChoices.hpp"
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
          waypoint_label_selection_choices, map.waypoint.label_selection);
  AddEnum(TranslateText("Trail length"),
          TranslateText("Determines whether and how long a snail trail is drawn behind the glider."),
          trail_length_choices, map.trail.length);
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
          thermal_assistant_position_choices, ui.thermal_assistant_position);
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
