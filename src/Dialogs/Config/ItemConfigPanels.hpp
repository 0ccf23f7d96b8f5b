#pragma once

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/DataField/DataField.hpp"

#include <memory>
#include <string>
#include <string_view>

class Widget;

/** The extra rows of the map item list. */
class MapItemListSettingsPanel final : public RowFormWidget {
public:
  enum Row : unsigned { LOCATION, ARRIVAL_ALTITUDE };

  MapItemListSettingsPanel() noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;
};

/** The panel in a dialog "Map Item List Settings" with "OK" and
    "Cancel"; a change saves the profile. */
void
ShowMapItemListSettingsDialog();

/**
 * A text as a custom InfoBox text stores it: at most 23 bytes (an
 * incomplete UTF-8 character at the cut is dropped), without line
 * breaks and double quotes.
 */
[[gnu::pure]] std::string
CleanCustomText(std::string_view text);

/**
 * The "Setup" tab of the custom text InfoBox: its title, value and
 * comment in the set in use, stored as they are typed.
 */
class CustomTextEditPanel final : public RowFormWidget, DataFieldListener {
  const unsigned box;
  unsigned panel = 0;

public:
  enum Row : unsigned { TITLE, VALUE, COMMENT };

  explicit CustomTextEditPanel(unsigned _box) noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

private:
  void OnModified(DataField &df) noexcept override;
};

std::unique_ptr<Widget>
CreateCustomTextEditPanel(unsigned box);
