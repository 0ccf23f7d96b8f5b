#pragma once

#include "Forms/DataField/Enum.hpp"

#include <array>
#include <cstdint>

/** One configuration parameter of the Vega as a row of a page. */
struct VegaParameterRow {
  enum class Kind : std::uint8_t { BOOLEAN, INTEGER, CHOICE };

  Kind kind;
  /** the Vega's parameter name; null ends a table */
  const char *name;
  const char *label;
  const char *help = nullptr;
  /** CHOICE: ended by a null display string */
  const StaticEnumChoice *choices = nullptr;
  /** INTEGER */
  int min = 0, max = 0;
  const char *format = nullptr;
};

/** A page of the configuration dialog. */
struct VegaPage {
  enum class Kind : std::uint8_t { PARAMETERS, AUDIO, SCHEMES };

  const char *title;
  Kind kind;
  /** PARAMETERS: ended by a row without name */
  const VegaParameterRow *rows = nullptr;
  /** AUDIO: the tone mode */
  const char *mode = nullptr;
};

extern const std::array<VegaPage, 19> vega_pages;

/** The choice lists of an audio mode's five rows. */
extern const StaticEnumChoice vega_beep_types[];
extern const StaticEnumChoice vega_tone_schemes[];
extern const StaticEnumChoice vega_period_schemes[];
extern const StaticEnumChoice vega_tone_scales[];

/** Page 3's triggers, then per tone mode (pages 5 to 10) its beep
    type, pitch scheme, pitch scale, period scheme and period scale. */
struct VegaAudioScheme {
  const char *name;
  unsigned climb_trigger, cruise_lift_trigger;
  unsigned modes[6][5];
};

extern const std::array<VegaAudioScheme, 4> vega_audio_schemes;

/** Where the scheme's values go: page indices counted from 0. */
constexpr unsigned VEGA_TRIGGER_PAGE = 2;
constexpr unsigned VEGA_FIRST_AUDIO_PAGE = 4;

/** The Vega's name for the safe terrain height of page 17. */
constexpr const char *VEGA_HEIGHT_TERRAIN = "TerrainSafetyHeight";
