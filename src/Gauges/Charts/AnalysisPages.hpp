#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <cstddef>
#include <string>

/** The twelve pages of the analysis dialog, in their order. */
enum class AnalysisPage : unsigned {
  BAROGRAPH,
  CLIMB,
  THERMAL_BAND,
  VARIO_HISTOGRAM,
  TASK_SPEED,
  WIND,
  POLAR,
  MACCREADY,
  TEMPTRACE,
  TASK,
  CONTEST,
  AIRSPACE,
  COUNT
};

constexpr unsigned ANALYSIS_PAGE_COUNT = unsigned(AnalysisPage::COUNT);

/** What the details button of a page opens. */
enum class AnalysisDetails {
  NONE,
  FLIGHT_SETUP,
  TASK_STATUS,
  WIND_SETTINGS,
  AIRSPACE_WARNINGS,
};

struct AnalysisPageInfo {
  /** the argument of the "Analysis" input event */
  const char *name;
  /** untranslated title; null where the caption is built (polar,
      contest) */
  const char *title;
  /** untranslated caption of the details button; null: hidden */
  const char *details_caption;
  AnalysisDetails details;
};

[[gnu::const]] const AnalysisPageInfo &
GetAnalysisPageInfo(unsigned page) noexcept;

/**
 * The page of an input-event argument; ANALYSIS_PAGE_COUNT (keep the
 * page last shown) for null or a name that is no page.
 */
[[gnu::pure]] unsigned
LookupAnalysisPage(const char *name) noexcept;

/** @p page moved by @p step, wrapping at both ends. */
[[gnu::const]] unsigned
StepAnalysisPage(unsigned page, int step) noexcept;

/** The untranslated name of a contest kind; null above 15. */
[[gnu::const]] const char *
GetContestName(unsigned kind) noexcept;

/**
 * The dialog caption of @p page: "Analysis: title"; the polar page adds
 * the mass ("%s: %s (%s %d kg)"), the contest page the contest's name
 * untranslated.
 */
std::string
FormatAnalysisCaption(unsigned page, double total_mass,
                      unsigned contest_kind);

/** Where the children of the analysis widget go. */
struct AnalysisLayout {
  PixelRect info, details, previous, next, close, chart;
};

/**
 * @param w the button column's width (the caller measures it)
 * @param control_height the layout's control height
 * @param padding the text padding
 * @param font_height the dialog text font's height
 */
[[gnu::const]] AnalysisLayout
LayoutAnalysis(PixelRect rc, int w, int control_height, int padding,
               int font_height) noexcept;

/** The page last shown, for the whole run (0 at start). */
unsigned GetCurrentAnalysisPage() noexcept;

/** Sets the page unless @p page is ANALYSIS_PAGE_COUNT or more. */
void SetCurrentAnalysisPage(unsigned page) noexcept;
