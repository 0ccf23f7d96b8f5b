#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"

/** The map settings a pilot changes in flight, on one page. */
class MapDisplayWidget final : public RowFormWidget {
public:
  enum Row : unsigned {
    AIRSPACE,
    AIRSPACE_LABELS,
    WAYPOINT_LABELS,
    TRAIL_LENGTH,
    AUTO_ZOOM,
    DISTANCE_RINGS,
    FLARM_RADAR,
    THERMAL_ASSISTANT,
    PAGE_SETTINGS,
  };

  MapDisplayWidget() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  /**
   * Stores the changed rows in the settings and (all but "Airspace")
   * the profile; after any change the profile file is saved and the
   * map redrawn.  Returns whether anything changed.
   */
  bool SaveSettings();
};

/** The dialog "Map Display"; OK saves its settings. */
void
ShowMapDisplayDialog();

/** Opens the dialog for the input event "MapDisplay". */
void
InstallMapDisplayDialog() noexcept;
