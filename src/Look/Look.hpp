#pragma once

#include "ChartLook.hpp"
#include "ClimbPercentLook.hpp"
#include "CrossSectionLook.hpp"
#include "FinalGlideBarLook.hpp"
#include "FlarmTrafficLook.hpp"
#include "HorizonLook.hpp"
#include "InfoBoxLook.hpp"
#include "MapLook.hpp"
#include "NextArrowLook.hpp"
#include "ThermalAssistantLook.hpp"
#include "ThermalBandLook.hpp"
#include "TraceHistoryLook.hpp"
#include "TrafficLook.hpp"
#include "VarioBarLook.hpp"
#include "VarioLook.hpp"
#include "WindArrowLook.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/GestureLook.hpp"
#include "Toolkit/Look/IconLook.hpp"
#include "Toolkit/Text/Font.hpp"

#include <cstdint>

struct UISettings;

/**
 * The colours, pens, brushes, fonts and icons of every part of the
 * screen.  The shell creates one (every member empty), calls
 * Reinitialise() and then Initialise() after the profile is loaded and
 * whenever the display settings change, and ReinitialiseLayout() on every
 * full re-layout.  UI thread only; building needs the GL context.
 */
struct Look {
  DialogLook dialog;
  ChartLook chart;
  /** the port monitor's terminal */
  Font monitor_font;
  CrossSectionLook cross_section;
  HorizonLook horizon;
  ThermalBandLook thermal_band;
  TraceHistoryLook trace_history;
  InfoBoxLook info_box;
  VarioLook vario;
  WindArrowLook wind_arrow_info_box;
  NextArrowLook next_arrow_info_box;
  /** the small one for the gauge, the other for the radar dialog */
  FlarmTrafficLook flarm_gauge, flarm_dialog;
  /** the big window's and the gauge's */
  ThermalAssistantLook thermal_assistant_dialog, thermal_assistant_gauge;
  FinalGlideBarLook final_glide_bar;
  VarioBarLook vario_bar;
  MapLook map;
  IconLook icon;
  ClimbPercentLook circling_percent;
  GestureLook gesture;
  TrafficLook traffic;

  /**
   * The parts that exist before the settings are known: the dialog and
   * chart looks in light mode, the traffic and gesture looks.
   */
  void Reinitialise(const Font &font);

  /**
   * Everything from the UI settings and the shared fonts.  Throws when a
   * font cannot be loaded or a resource is damaged.
   */
  void Initialise(const UISettings &settings, const Font &font,
                  const Font &bold_font, unsigned infobox_width);

  /** The size-dependent parts for a new layout. */
  void ReinitialiseLayout(unsigned infobox_width, unsigned infobox_scale = 100);

  /** Dark mode is on only for the setting 1. */
  static constexpr bool IsDarkMode(std::uint8_t dark_mode_setting) noexcept {
    return dark_mode_setting == 1;
  }

  /** InfoBox theme 1 is light, 2 is dark, anything else follows @p dark. */
  static constexpr bool IsInverseInfoBox(std::uint8_t theme,
                                         bool dark) noexcept {
    return theme == 1 ? false : theme == 2 ? true : dark;
  }
};
