#pragma once

#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <cstdint>

/** The InfoBox part of the UI settings: eight sets of up to 24 boxes. */
struct InfoBoxSettings {
  /** How the boxes are arranged around the map (a layout number). */
  enum class Geometry : std::uint8_t {};

  static constexpr unsigned MAX_PANELS = 8;
  static constexpr unsigned MAX_CONTENTS = 24;

  /** The first three sets belong to the flight modes. */
  static constexpr unsigned PANEL_CIRCLING = 0;
  static constexpr unsigned PANEL_CRUISE = 1;
  static constexpr unsigned PANEL_FINAL_GLIDE = 2;
  static constexpr unsigned PREASSIGNED_PANELS = 3;

  /** A panel geometry that means "the global one". */
  static constexpr std::uint8_t GLOBAL_GEOMETRY = 255;

  struct Panel {
    struct Texts {
      StaticString<24> title, value, comment;
    };

    StaticString<32> name;

    /** the content type of each box */
    std::array<std::uint32_t, MAX_CONTENTS> contents;

    /** the pilot's texts for boxes of the fixed-text type */
    std::array<Texts, MAX_CONTENTS> texts;

    /** GLOBAL_GEOMETRY or this set's own geometry */
    std::uint8_t geometry;

    /** Empty name, every type 0, no texts, the global geometry. */
    void Clear() noexcept;
  };

  /** "UseFinalGlideDisplayMode" */
  bool use_final_glide;

  /** "InfoBoxGeometry" */
  Geometry geometry;

  /** "InfoBoxTitleScale", percent 50..150 */
  unsigned title_scale;

  /** "AppInfoBoxColors" */
  bool use_colors;

  /** the values of #theme */
  enum Theme : std::uint8_t {
    THEME_FOLLOW_GLOBAL = 0,
    THEME_LIGHT = 1,
    THEME_DARK = 2,
  };

  /** the values of #border_style */
  enum BorderStyle : std::uint8_t {
    BORDER_BOX = 0,
    BORDER_TAB = 1,
    BORDER_SHADED = 2,
    BORDER_GLASS = 3,
  };

  /** "AppInfoBoxTheme": 0 follow the UI, 1 light, 2 dark */
  std::uint8_t theme;

  /** "AppInfoBoxBorder": 0 box, 1 tab, 2 shaded, 3 glass */
  std::uint8_t border_style;

  std::array<Panel, MAX_PANELS> panels;

  static constexpr unsigned MIN_TITLE_SCALE = 50;
  static constexpr unsigned MAX_TITLE_SCALE = 150;

  void SetDefaults() noexcept;
};
