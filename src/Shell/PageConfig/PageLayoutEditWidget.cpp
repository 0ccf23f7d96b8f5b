#include "PageLayoutEditWidget.hpp"

#include "Weather/Satellite/EUMETView.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/Translation.hpp"

#include <fmt/format.h>

#include <string>

namespace {

constexpr StaticEnumChoice main_choices[] = {
  {0, N_("Map")},
  {4, N_("Map (north-up)")},
  {1, N_("FLARM Radar")},
  {2, N_("Thermal Assistant")},
  {3, N_("Horizon")},
  {6, N_("Vario")},
  {0, nullptr},
};

constexpr StaticEnumChoice base_map_choices[] = {
  {0, N_("Terrain and topography"),
   N_("Terrain and topography as configured in the map settings.")},
  {1, N_("Topography only"),
   N_("Topography on a plain background, without terrain.")},
  {2, N_("Empty"), N_("A plain background without terrain and topography.")},
  {3, N_("OpenStreetMap"),
   N_("OpenStreetMap tiles instead of terrain and topography. The tiles are downloaded while online and kept in the cache.")},
  {0, nullptr},
};

constexpr StaticEnumChoice bottom_choices[] = {
  {0, N_("Nothing")},
  {1, N_("Cross section")},
  {2, N_("Weather controls")},
  {0, nullptr},
};

constexpr const char *overlay_names[] = {
  N_("None"), N_("RASP"), N_("EDL"), N_("XC Therm"), N_("SkySight"),
  N_("Rain radar"), N_("Satellite"),
};

constexpr unsigned edl_levels[] = {50000, 60000, 70000, 80000, 90000};

DataFieldEnum &
EnumOf(const RowFormWidget &form, unsigned row) noexcept
{
  return static_cast<DataFieldEnum &>(*form.GetControl(row).GetDataField());
}

} // namespace

PageLayoutEditWidget::PageLayoutEditWidget(const DialogLook &look,
                                           Listener *_listener,
                                           const InfoBoxSettings &_info_boxes,
                                           MessageFunction _message) noexcept
  :RowFormWidget(look), listener(_listener), info_boxes(_info_boxes),
   message(std::move(_message))
{
  value.SetDefaults();
  if (!message)
    message = [](const char *text, const char *caption) {
      ShowMessageBox(text, caption, 0);
    };
}

void
PageLayoutEditWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  AddEnum(TranslateText("Main area"),
          TranslateText("Specifies what should be displayed in the main area."),
          main_choices, value.main, this);

  AddEnum(TranslateText("Base map"),
          TranslateText("What the map draws underneath airspaces, waypoints and the task on this page."),
          base_map_choices, value.base_map, this);
  EnumOf(*this, BASE_MAP).EnableItemHelp(true);

  {
    auto *p = AddEnumEmpty(TranslateText("InfoBoxes"),
                           TranslateText("Specifies which InfoBoxes should be displayed on this page."),
                           this);
    auto &df = static_cast<DataFieldEnum &>(*p->GetDataField());
    df.AddChoice(INFOBOXES_AUTO, TranslateText("Auto"), nullptr,
                 TranslateText("Displays either the Circling, Cruise, or Final glide InfoBoxes."));
    df.AddChoice(INFOBOXES_NONE, TranslateText("None"), nullptr,
                 TranslateText("Show fullscreen (no InfoBoxes)"));
    static constexpr const char *set_help[] = {
      N_("For circling mode. Displayed when 'Auto' is selected and glider is circling."),
      N_("For cruise mode. Displayed when 'Auto' is selected and glider is below final glide altitude."),
      N_("For final glide mode. Displayed when 'Auto' is selected and glider is above final glide altitude."),
    };
    for (unsigned i = 0; i < InfoBoxSettings::MAX_PANELS; ++i) {
      const std::string name(info_boxes.panels[i].name.c_str());
      df.AddChoice(i, TranslateText(name.c_str()), nullptr,
                   i < 3 ? TranslateText(set_help[i])
                   : TranslateText("A custom InfoBox set"));
    }
    df.EnableItemHelp(true);
  }

  AddEnum(TranslateText("Bottom area"),
          TranslateText("Specifies what should be displayed below the main area. Weather controls require a weather map overlay."),
          bottom_choices, value.bottom, this);

  {
    auto *p = AddEnumEmpty(TranslateTextInContext("Setting", "Map overlay"),
                           TranslateText("Optional weather overlay on map pages. Use with Weather controls in the bottom area for in-flight adjustment."),
                           this);
    auto &df = static_cast<DataFieldEnum &>(*p->GetDataField());
    for (unsigned i = 0; i < std::size(overlay_names); ++i)
      df.AddChoice(i, TranslateText(overlay_names[i]));
  }

  AddEnumEmpty(TranslateTextInContext("Setting", "Layer / Level"),
               TranslateText("Select a weather map overlay to configure its layer or level for this page."),
               this);

  LoadRows();
}

bool
PageLayoutEditWidget::IsRowUsable(unsigned row) const noexcept
{
  const WndProperty &control = GetControl(row);
  return control.IsDefined() && control.IsVisible() && control.IsEnabled();
}

bool
PageLayoutEditWidget::FocusNextRow() noexcept
{
  int focused = -1;
  for (unsigned i = 0; i < GetRowCount(); ++i)
    if (GetControl(i).HasFocus())
      focused = int(i);

  for (unsigned i = unsigned(focused + 1); i < GetRowCount(); ++i)
    if (IsRowUsable(i)) {
      GetControl(i).SetFocus();
      return true;
    }
  return false;
}

void
PageLayoutEditWidget::FocusLastRow() noexcept
{
  for (unsigned i = GetRowCount(); i-- > 0;)
    if (IsRowUsable(i)) {
      GetControl(i).SetFocus();
      return;
    }
}

void
PageLayoutEditWidget::SetValue(const PageLayout &layout) noexcept
{
  value = layout;
  value.Normalise();
  /* the rows exist from Prepare() on */
  if (GetRowCount() > LAYER)
    LoadRows();
}

void
PageLayoutEditWidget::LoadRows() noexcept
{
  LoadValueEnum(MAIN, value.main);
  LoadValueEnum(BASE_MAP, value.base_map);
  unsigned infoboxes;
  if (!value.infobox_enabled)
    infoboxes = INFOBOXES_NONE;
  else if (value.infobox_auto)
    infoboxes = INFOBOXES_AUTO;
  else
    infoboxes = value.infobox_panel <= 7 ? value.infobox_panel : 0;
  LoadValueEnum(INFOBOXES, infoboxes);
  LoadValueEnum(BOTTOM, value.bottom);
  LoadValueEnum(OVERLAY, value.overlay);
  RebuildLayerRow();
  UpdateRowStates();
}

void
PageLayoutEditWidget::RebuildLayerRow() noexcept
{
  WndProperty &control = GetControl(LAYER);
  auto &df = EnumOf(*this, LAYER);
  df.ClearChoices();
  unsigned selected = NO_CHOICE;

  switch (value.overlay) {
  case PageLayout::OVERLAY_RASP:
    /* no forecast store is loaded in this build */
    control.SetCaption(TranslateText("RASP Layer"));
    control.SetHelpText(TranslateText("RASP weather layer to display on this map page."));
    df.AddChoice(NO_CHOICE, TranslateText("No RASP file loaded"));
    break;

  case PageLayout::OVERLAY_EDL:
    control.SetCaption(TranslateText("EDL Level"));
    control.SetHelpText(TranslateText("EDL pressure level / altitude band for this map page. Auto follows aircraft altitude when the page is opened."));
    df.AddChoice(0, TranslateTextInContext("Weather control", "Auto"), nullptr,
                 TranslateText("Follow altitude on page enter (auto level)."));
    for (const unsigned level : edl_levels) {
      const std::string text = fmt::format("{} hPa", level / 100);
      df.AddChoice(level, text.c_str());
    }
    selected = 0;
    for (const unsigned level : edl_levels)
      if (value.edl_isobar == int(level))
        selected = level;
    break;

  case PageLayout::OVERLAY_SKYSIGHT:
    control.SetCaption(TranslateTextInContext("Setting", "SkySight layer"));
    control.SetHelpText(TranslateText("SkySight layer used when this page overlay is SkySight."));
    if (!value.skysight_overlay.empty())
      df.AddChoice(0, value.skysight_overlay.c_str());
    else
      df.AddChoice(0, TranslateText("No SkySight layers selected"));
    selected = 0;
    break;

  case 6:
    control.SetCaption(TranslateTextInContext("Setting", "Satellite layer"));
    control.SetHelpText(TranslateText("Which EUMETView satellite product this page draws under the map."));
    for (const auto &layer : EUMETView::GetSatelliteLayers())
      df.AddChoice(layer.index, TranslateText(layer.label));
    selected = EUMETView::GetSatelliteLayer(value.satellite_layer).index;
    break;

  default:
    control.SetCaption(TranslateTextInContext("Setting", "Layer / Level"));
    control.SetHelpText(TranslateText("Select a RASP or EDL map overlay to configure its layer or level for this page."));
    df.AddChoice(NO_CHOICE, TranslateText("N/A"));
    break;
  }

  df.SetValue(selected);
  df.EnableItemHelp(true);
  control.RefreshDisplay();
}

void
PageLayoutEditWidget::UpdateRowStates() noexcept
{
  const bool map = IsMapLikeMain(value.main);
  SetRowEnabled(BASE_MAP, map);
  SetRowEnabled(OVERLAY, map);
  /* no forecast store and no SkySight client exist here */
  SetRowEnabled(LAYER, map && (value.overlay == PageLayout::OVERLAY_EDL ||
                               value.overlay == 6));
}

void
PageLayoutEditWidget::Accept() noexcept
{
  value.Normalise();
  LoadValueEnum(BASE_MAP, value.base_map);
  LoadValueEnum(BOTTOM, value.bottom);
  LoadValueEnum(OVERLAY, value.overlay);
  RebuildLayerRow();
  UpdateRowStates();
  if (listener != nullptr)
    listener->OnModified(value);
}

void
PageLayoutEditWidget::OnModified(DataField &df) noexcept
{
  unsigned row = LAYER + 1;
  for (unsigned i = MAIN; i <= LAYER; ++i)
    if (GetControl(i).GetDataField() == &df)
      row = i;

  const unsigned choice = static_cast<DataFieldEnum &>(df)
    [static_cast<DataFieldEnum &>(df).GetSelectedIndex()].id;

  switch (row) {
  case MAIN:
    value.main = choice;
    if (!IsMapLikeMain(value.main))
      value.overlay = PageLayout::OVERLAY_NONE;
    break;

  case BASE_MAP:
    value.base_map = choice;
    break;

  case INFOBOXES:
    if (choice == INFOBOXES_AUTO) {
      value.infobox_enabled = true;
      value.infobox_auto = true;
      value.infobox_panel = 0;
    } else if (choice == INFOBOXES_NONE) {
      value.infobox_enabled = false;
    } else {
      value.infobox_enabled = true;
      value.infobox_auto = false;
      value.infobox_panel = choice;
    }
    break;

  case BOTTOM:
    value.bottom = choice;
    if (choice == 2 && IsMapLikeMain(value.main) &&
        (value.overlay < PageLayout::OVERLAY_RASP ||
         value.overlay > PageLayout::OVERLAY_SKYSIGHT))
      value.overlay = PageLayout::OVERLAY_EDL;
    break;

  case OVERLAY:
    if (choice == PageLayout::OVERLAY_SKYSIGHT) {
      /* no SkySight client runs in this build: it has no layers */
      if (value.skysight_overlay.empty()) {
        message(TranslateText("SkySight is unavailable."), "SkySight");
        LoadRows();
        return;
      }
      value.ClearSkySight();
      value.overlay = PageLayout::OVERLAY_SKYSIGHT;
    } else
      value.overlay = choice;
    break;

  case LAYER:
    if (value.overlay == PageLayout::OVERLAY_EDL)
      value.edl_isobar = int(choice);
    else if (value.overlay == 6)
      value.satellite_layer = int(choice);
    else
      return;
    break;

  default:
    return;
  }

  Accept();
}
