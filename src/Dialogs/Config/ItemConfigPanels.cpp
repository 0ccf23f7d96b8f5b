#include "ItemConfigPanels.hpp"
#include "Shell/Components.hpp"

#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>

/* Map item list */

MapItemListSettingsPanel::MapItemListSettingsPanel() noexcept
  :RowFormWidget(UIGlobals::GetDialogLook())
{
}

void
MapItemListSettingsPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const MapSettings::ItemList &s = GetUISettings().map.item_list;

  AddBoolean(TranslateText("Show Location row"),
             TranslateText("If enabled a row at the top will be added showing you the distance and bearing to the location and the elevation."),
             s.add_location);
  AddBoolean(TranslateText("Show Arrival Altitude"),
             TranslateText("If enabled a row at the top will be added showing you the arrival altitude at the location."),
             s.add_arrival_altitude);
}

bool
MapItemListSettingsPanel::Save(bool &_changed) noexcept
try {
  MapSettings::ItemList &s = GetUISettings().map.item_list;
  bool changed = false;
  changed |= SaveValueBooleanToProfile(LOCATION, "EnableLocationMapItem",
                                       s.add_location);
  changed |= SaveValueBooleanToProfile(ARRIVAL_ALTITUDE,
                                       "EnableArrivalAltitudeMapItem",
                                       s.add_arrival_altitude);
  _changed |= changed;
  return true;
} catch (...) {
  return false;
}

void
ShowMapItemListSettingsDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Map Item List Settings"),
                      std::make_unique<MapItemListSettingsPanel>());
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);
  if (dialog.ShowModal() == 2 && dialog.GetChanged())
    Profile::Save();
}

/* Custom text */

std::string
CleanCustomText(std::string_view text)
{
  constexpr std::size_t MAX = 23;

  std::string_view cut = text.substr(0, std::min(text.size(), MAX));
  if (cut.size() < text.size()) {
    /* back to the lead byte of the last character; drop it when the
       cut left it incomplete */
    std::size_t lead = cut.size();
    while (lead > 0 && (static_cast<unsigned char>(cut[lead - 1]) & 0xc0) == 0x80)
      --lead;
    if (lead > 0) {
      const unsigned char c = static_cast<unsigned char>(cut[lead - 1]);
      const std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3
        : c >= 0xc0 ? 2 : 1;
      if (cut.size() - (lead - 1) < length)
        cut = cut.substr(0, lead - 1);
    }
  }

  std::string result;
  result.reserve(cut.size());
  for (char c : cut)
    if (c != '\n' && c != '\r' && c != '"')
      result.push_back(c);
  return result;
}

CustomTextEditPanel::CustomTextEditPanel(unsigned _box) noexcept
  :RowFormWidget(UIGlobals::GetDialogLook()), box(_box)
{
}

void
CustomTextEditPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  panel = InfoBoxHooks::get_panel_in_effect();
  const InfoBoxSettings &s = GetUISettings().info_boxes;
  if (panel >= InfoBoxSettings::MAX_PANELS)
    panel = 0;
  const unsigned i = std::min(box, InfoBoxSettings::MAX_CONTENTS - 1);
  const auto &texts = s.panels[panel].texts[i];

  AddText(TranslateText("Title"), nullptr, texts.title.c_str(), this);
  AddText(TranslateText("Value"), nullptr, texts.value.c_str(), this);
  AddText(TranslateText("Comment"), nullptr, texts.comment.c_str(), this);
}

void
CustomTextEditPanel::OnModified(DataField &) noexcept
{
  if (box >= InfoBoxSettings::MAX_CONTENTS)
    return;

  InfoBoxSettings::Panel &set = GetUISettings().info_boxes.panels[panel];
  auto &texts = set.texts[box];
  StaticString<24> *fields[] = {&texts.title, &texts.value, &texts.comment};

  bool changed = false;
  for (unsigned row = TITLE; row <= COMMENT; ++row) {
    const auto &df = static_cast<const DataFieldString &>(GetDataField(row));
    const std::string clean = CleanCustomText(df.GetValue());
    if (clean != fields[row]->c_str()) {
      *fields[row] = std::string_view{clean};
      changed = true;
    }
  }

  if (!changed)
    return;

  SettingsActions::MarkComputerSettingsChanged();
  InfoBoxManager::SetDirty();
  try {
    Profile::SaveInfoBoxPanel(Profile::GetMap(), set, panel);
  } catch (...) {
    /* the texts stay in effect; the profile keeps the old ones */
  }
}

std::unique_ptr<Widget>
CreateCustomTextEditPanel(unsigned box)
{
  return std::make_unique<CustomTextEditPanel>(box);
}
