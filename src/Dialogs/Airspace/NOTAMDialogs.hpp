#pragma once

#include "AirspaceDetailsDialog.hpp"
#include "NOTAM/NOTAM.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "FlightData/Settings/NotamSettings.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/Clock.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Button;
class Canvas;
class VScrollWidget;
struct NOTAMListSnapshot;

/** The text when it is valid UTF-8, else "[Invalid text]". */
std::string
SanitizeNOTAMText(std::string_view text);

/** Cuts @p text to at most @p max_bytes, keeping whole characters. */
void
TruncateUTF8(std::string &text, std::size_t max_bytes) noexcept;

/**
 * @p text fitted to @p width pixels with the canvas' font: itself when
 * it fits, else the longest prefix of whole characters followed by
 * "..." (only "..." when even that is too wide; empty for width 0).
 */
std::string
FitTextToWidth(const Canvas &canvas, std::string_view text, int width);

/** The GPS date and time when set and plausible, else the system clock. */
TimePoint
GetNOTAMCurrentTime() noexcept;

/** The time until a start: "59m", hours rounded up below 47 h 1 min,
    else days. */
std::string
FormatNOTAMWaitingTime(std::chrono::nanoseconds d);

/** The time since an end, truncated: minutes, hours below 48 h, days. */
std::string
FormatNOTAMElapsedTime(std::chrono::nanoseconds e);

/** The list's status: "Starts in %s", "Expired" or "Active". */
std::string
FormatNOTAMListTimeStatus(const NOTAM &notam, TimePoint now);

/** The details' status: "Starts in %s", "Active" or "Expired %s ago". */
std::string
FormatNOTAMDetailsStatus(const NOTAM &notam, TimePoint now);

/** "YYYY-MM-DDTHH:MM:SSZ" */
std::string
FormatNOTAMUtcTime(TimePoint t);

/** The number of header rows ahead of the NOTAMs of the list. */
constexpr std::size_t NOTAM_LIST_HEADER_ROWS = 4;

/**
 * The list's items: four header rows (label in `number`, value in
 * `text`), then the NOTAMs of @p snapshot, all or only the displayed
 * ones.
 */
std::vector<NOTAM>
MakeNOTAMListItems(const NOTAMListSnapshot &snapshot, GeoPoint aircraft,
                   const NOTAMSettings &settings, TimePoint now,
                   bool show_all);

/** The first and second line of list item @p index. */
std::string
FormatNOTAMListFirstLine(const NOTAM &item, std::size_t index,
                         const NOTAMSettings &settings, TimePoint now);
std::string
FormatNOTAMListSecondLine(const NOTAM &item, std::size_t index);

/**
 * The hidden list without the tokens that are case-insensitive prefixes
 * of @p code, joined by one space; none when no token was dropped.
 */
std::optional<std::string>
RemoveHiddenQCode(std::string_view hidden, std::string_view code);

/** @p hidden with @p code appended; none when the 256 bytes would not
    hold it. */
std::optional<std::string>
AppendHiddenQCode(std::string_view hidden, std::string_view code);

/** The NOTAMs whose Q-code begins with @p code, ignoring case. */
unsigned
CountNOTAMsWithQCode(const std::vector<NOTAM> &notams, std::string_view code);

/**
 * The NOTAMs of the glue: header rows with the last update, then one
 * two-line row per NOTAM with its time and filter status.
 */
class NOTAMListWidget final : public ListWidget {
  std::vector<NOTAM> items;
  TwoTextRowsRenderer row_renderer;

  Button *details_button = nullptr, *qcode_button = nullptr,
    *filter_button = nullptr;

  bool show_all = false;

public:
  void SetButtons(Button *details, Button *qcode, Button *filter) noexcept {
    details_button = details;
    qcode_button = qcode;
    filter_button = filter;
  }

  const std::vector<NOTAM> &GetItems() const noexcept { return items; }
  bool IsShowAll() const noexcept { return show_all; }

  /** @throws on failure */
  void UpdateList();
  void UpdateButtons() noexcept;
  void UpdateFilterButton() noexcept;
  void ClearList() noexcept;
  void ToggleShowAll() noexcept;
  void ToggleHiddenQCode() noexcept;

  [[gnu::pure]] bool IsNOTAMRow(std::size_t index) const noexcept {
    return index >= NOTAM_LIST_HEADER_ROWS && index < items.size();
  }

  [[gnu::pure]] const NOTAM *GetNOTAM(std::size_t index) const noexcept {
    return IsNOTAMRow(index) ? &items[index] : nullptr;
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  void OnCursorMoved(unsigned) noexcept override { UpdateButtons(); }

  bool CanActivateItem(unsigned index) const noexcept override {
    return IsNOTAMRow(index);
  }

  void OnActivateItem(unsigned index) noexcept override;

private:
  void RefreshAfterToggle() noexcept;
};

/** The "NOTAMs" dialog on the main window. */
void
ShowNOTAMListDialog();

/** One row of the NOTAM details. */
struct NOTAMDetailsRow {
  std::string caption, text;

  bool operator==(const NOTAMDetailsRow &) const noexcept = default;
};

/** What the details show around the text box. */
struct NOTAMDetails {
  std::vector<NOTAMDetailsRow> header;
  std::string text;
  std::vector<NOTAMDetailsRow> footer;
};

/**
 * The details of a NOTAM airspace: @p notam is the glue's NOTAM when it
 * still holds it.
 */
NOTAMDetails
MakeNOTAMDetails(const AbstractAirspace &airspace,
                 const std::optional<NOTAM> &notam, TimePoint now,
                 const ProtectedAirspaceWarningManager *manager,
                 GeoPoint location);

/** The airspace details of a NOTAM, with its text in a scrolling box. */
class NOTAMDetailsWidget final : public AirspaceDetailsWidget {
  VScrollWidget *text_scroll = nullptr;

public:
  using AirspaceDetailsWidget::AirspaceDetailsWidget;

  /** The box of the text; null before Prepare. */
  VScrollWidget *GetTextScroll() const noexcept { return text_scroll; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  bool KeyPress(unsigned key_code) noexcept override;
};

/** The "NOTAMList" event and the NOTAM details of the airspace dialog. */
void
InstallNOTAMDialogs() noexcept;
