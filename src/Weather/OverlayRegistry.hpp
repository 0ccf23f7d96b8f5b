#pragma once

#include "OverlayKind.hpp"
#include "ControlsModel.hpp"

#include <functional>
#include <memory>
#include <string>

struct PageLayout;
class Widget;

/**
 * What each overlay kind contributes to the shared frame: the model of
 * its controls bar, its part of the page title and its tab of the
 * weather dialog.  The kinds fill it at start-up (the forecast services
 * above this library included), so this library never links them.
 * UI thread only.
 */
namespace WeatherMapOverlay {

using ModelFactory =
  std::function<std::unique_ptr<ControlsModel>(const PageLayout &)>;

/** Appends the kind's part (", RASP W*") to @p title. */
using TitlePart = std::function<void(const PageLayout &, std::string &title)>;

struct DialogTab {
  /** the tab's name for the weather dialog ("rasp", "edl", ...) */
  std::string name;
  /** untranslated caption */
  std::string caption;
  std::function<std::unique_ptr<Widget>()> create;
  /** Account services only: whether user name and password are known.
      Until they are, the dialog shows the panel of create_login in the
      tab's place. */
  std::function<bool()> has_credentials;
  std::function<std::unique_ptr<Widget>()> create_login;
};

/** Run for every page that is applied, whatever its kind, so a kind can
    follow the page (or stop when it shows another kind). */
using PageApply = std::function<void(const PageLayout &)>;

/** An empty function removes the entry. */
void
RegisterControlsModel(WeatherOverlayKind kind, ModelFactory factory) noexcept;

void
RegisterTitlePart(WeatherOverlayKind kind, TitlePart part) noexcept;

void
RegisterDialogTab(WeatherOverlayKind kind, DialogTab tab) noexcept;

void
RegisterPageApply(WeatherOverlayKind kind, PageApply apply) noexcept;

/** The weather step of applying a page: every kind's page apply. */
void
ApplyPageWeather(const PageLayout &layout);

/** Null when the kind has no tab. */
[[gnu::pure]] const DialogTab *
FindDialogTab(WeatherOverlayKind kind) noexcept;

/** Removes every entry (tests). */
void
ClearRegistry() noexcept;

/**
 * The controls model for the page's overlay: null for kinds without one
 * or whose service is not there (a factory may return null too).
 */
std::unique_ptr<ControlsModel>
CreateControlsModel(const PageLayout &layout);

/**
 * The overlay part of the page's title: the registered part of kinds 1
 * to 4 (", RASP" etc. alone when a kind registered none), ", Radar" and
 * ", Satellite" for the image kinds, nothing otherwise.
 */
void
AppendWeatherOverlayTitle(const PageLayout &layout, std::string &title);

} // namespace WeatherMapOverlay
