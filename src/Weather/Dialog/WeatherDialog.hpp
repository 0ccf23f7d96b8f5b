#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Widget;

/** One tab of the weather dialog. */
struct WeatherDialogTab {
  /** the place in the full list: 0 "skysight" ... 6 "overlay" */
  unsigned index;
  /** the argument that selects it */
  const char *name;
  /** as shown (translated where it is) */
  std::string caption;
  std::function<std::unique_ptr<Widget>()> create;
};

/**
 * The tabs of the weather dialog in their order; a service that has not
 * registered its tab is left out.  Account services come behind their
 * credential gate.
 */
std::vector<WeatherDialogTab>
GetWeatherDialogTabs();

/** "Weather: " and the tab's caption, cut to 127 bytes at a whole
    UTF-8 character. */
std::string
FormatWeatherDialogCaption(const char *tab_caption);

/**
 * Opens the weather dialog modally at the tab named @p tab (compared
 * exactly; null or an unknown name: the tab that was current when it
 * was last closed).
 */
void
ShowWeatherDialog(const char *tab);

/** The tab (its index in the full list) the dialog was closed on. */
unsigned
GetWeatherDialogLastTab() noexcept;
