#pragma once

#include <chrono>
#include <optional>
#include <string>

struct NMEAInfo;
struct FlyingState;
class TabWidget;
class WndForm;

/** "Disconnected", "3D fix", "2D fix" or "Fix invalid" (untranslated). */
[[gnu::pure]] const char *
GetGPSLockText(const NMEAInfo &basic) noexcept;

/**
 * "status: title", cut below 128 bytes without leaving a broken UTF-8
 * sequence at the end.
 */
std::string
FormatStatusCaption(const char *status, const char *title);

/** The dialog's caption for the page @p pager shows. */
void
UpdateStatusCaption(WndForm &form, const TabWidget &pager);

/**
 * Where the planned distance @p d lies between the shortest (-100 %)
 * and the longest (+100 %) area task; none without a distance or
 * without a range.
 */
[[gnu::const]] std::optional<double>
GetAATRangePercent(double d, double dmin, double dmax) noexcept;

/**
 * The flight time the Times page shows: landing minus take-off when
 * both are known (over full dates when the fix has one, so that a
 * landing after midnight counts right), else the flight time so far;
 * none before the flight.
 */
[[gnu::pure]] std::optional<std::chrono::seconds>
GetStatusFlightTime(const FlyingState &flight, const NMEAInfo &basic) noexcept;

/** The status pages; @p page -1 reopens the page shown last. */
void
dlgStatusShowModal(int page);
