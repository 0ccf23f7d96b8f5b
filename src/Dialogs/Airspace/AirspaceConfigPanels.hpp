#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"
#include "FlightData/Settings/MapSettings.hpp"

#include <memory>

class Widget;

/** The "Airspace" page of the configuration dialog. */
class AirspaceConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    DISPLAY_MODE, CLIP_ALTITUDE, ALTITUDE_MARGIN, LABEL_SELECTION,
    NOTAM_LABELS, SPACER1, WARNINGS, WARNINGS_DIALOG, WARNING_TIME,
    REPETITIVE_SOUND, ACK_TIME, SPACER2, BLACK_OUTLINE, FILL_MODE,
  };

  AirspaceConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  bool Save(bool &changed) noexcept override;

  /** Rows follow the display mode and the warnings switch. */
  void UpdateAvailability() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

/** The "Waypoints" page: labels and symbols of the waypoints. */
class WaypointDisplayConfigPanel final : public RowFormWidget, DataFieldListener {
public:
  enum Row : unsigned {
    LABEL_FORMAT, LABEL_SELECTION, ARRIVAL_HEIGHT, LABEL_STYLE, SPACER,
    ICON_SCALE, LANDABLE_STYLE, DETAILED_LANDABLES, LANDABLE_SCALE,
    SCALE_RUNWAY,
  };

  WaypointDisplayConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  void UpdateAvailability() noexcept;

private:
  void OnModified(DataField &df) noexcept override;
};

/** The look of one airspace class: colours, border width, fill mode. */
class AirspaceClassRendererSettingsPanel final : public RowFormWidget {
  const unsigned airspace_class;
  AirspaceClassRendererSettings settings;
  bool border_color_changed = false, fill_color_changed = false;

public:
  enum Row : unsigned { BORDER_COLOR, FILL_COLOR, BORDER_WIDTH, FILL_MODE };

  explicit AirspaceClassRendererSettingsPanel(unsigned c) noexcept;

  const AirspaceClassRendererSettings &GetCopy() const noexcept {
    return settings;
  }

  /** A colour chosen for the border or the fill. */
  void SetBorderColor(RGB8Color color) noexcept {
    settings.border_color = color;
    border_color_changed = true;
  }

  void SetFillColor(RGB8Color color) noexcept {
    settings.fill_color = color;
    fill_color_changed = true;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

std::unique_ptr<Widget>
CreateAirspaceConfigPanel();

std::unique_ptr<Widget>
CreateWaypointDisplayConfigPanel();
