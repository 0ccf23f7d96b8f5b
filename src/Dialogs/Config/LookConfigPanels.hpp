#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"

#include <memory>
#include <string>

class Widget;
class Button;

/**
 * "Look > InfoBox Sets": a button per set opening its editor (applied
 * and stored at once) and "Use final glide mode".
 */
class InfoBoxSetsConfigPanel final : public RowFormWidget {
public:
  static constexpr unsigned USE_FINAL_GLIDE = InfoBoxSettings::MAX_PANELS;

private:
  Button *buttons[InfoBoxSettings::MAX_PANELS]{};

public:
  InfoBoxSetsConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

  /** The editor of set @p p; the button shows a new name after it. */
  void EditInfoBoxSet(unsigned p);

  const Button *GetSetButton(unsigned p) const noexcept {
    return buttons[p];
  }
};

/**
 * "Look > Layout": colour mode, text size, viewing distance, tab style,
 * InfoBox geometry and look, message position and the map buttons.
 * The geometry chosen here is used by the set editor while the dialog
 * is open and put back when the dialog is left without saving.
 */
class LayoutConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned {
    DARK_MODE, TEXT_SIZE, VIEWING_DISTANCE, TAB_STYLE, SPACER1, GEOMETRY,
    TITLE_SCALE, INFOBOX_COLORS, INFOBOX_THEME, INFOBOX_BORDER, SPACER2,
    MESSAGE_ALIGNMENT, MENU_BUTTON, ZOOM_BUTTON, QUICK_MENU_BUTTON,
  };

private:
  InfoBoxSettings::Geometry prepared_geometry{};
  bool saved = false;

public:
  LayoutConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool CanLeave() noexcept override;
  bool Save(bool &changed) noexcept override;
};

/** "Look > Vario Display": the vario display page, circling and
    straight. */
class VarioDisplayConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned {
    CIRCLING_CENTER, CIRCLING_INFO1, CIRCLING_INFO2, CIRCLING_INFO3, SPACER,
    STRAIGHT_CENTER, STRAIGHT_INFO1, STRAIGHT_INFO2, STRAIGHT_INFO3,
  };

  VarioDisplayConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** "Look > Vario": what the vario gauge draws. */
class VarioConfigPanel final : public RowFormWidget {
public:
  enum Row : unsigned {
    SPEED_ARROWS, SHOW_AVERAGE, SHOW_MC, SHOW_GROSS, AVERAGE_NEEDLE, SPACER,
    SHOW_BUGS, SHOW_BALLAST, THERMAL_AVERAGE_NEEDLE,
  };

  VarioConfigPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

std::unique_ptr<Widget>
CreateInfoBoxesConfigPanel();

std::unique_ptr<Widget>
CreateLayoutConfigPanel();

std::unique_ptr<Widget>
CreateVarioDisplayConfigPanel();

std::unique_ptr<Widget>
CreateVarioConfigPanel();

/** The caption of the vario display dialog for the flight mode. */
std::string
VarioDisplayDialogCaption(bool circling);

/**
 * The vario display page in a dialog of its own with "OK" and
 * "Cancel"; a change saves the profile and reaches the map.
 */
void
ShowVarioDisplayDialog();
