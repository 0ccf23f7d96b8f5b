#pragma once

#include "Gauges/Charts/FlarmRangePlot.hpp"

#include <chrono>
#include <optional>
#include <string>

class FlarmDevice;
class FlarmRangeComputer;
struct FlarmRangeEstimate;
struct FlarmRangeStatistics;
struct DialogLook;

/** "YYYY-MM-DD – YYYY-MM-DD" of two UTC times (seconds since 1970);
    empty unless both are known. */
std::string
FormatFlarmRangePeriod(std::optional<std::int64_t> start,
                       std::optional<std::int64_t> end);

/** "Unlimited" from 65535 m, else the distance; empty when unknown. */
std::string
FormatFlarmRangeSetting(std::optional<unsigned> metres);

/** The sectors of one antenna (0 A, 1 B) of the FLARM's statistics:
    reliable from 50 measurements. */
FlarmPlotSectors
MakeStatisticsSectors(const FlarmRangeStatistics &stats, unsigned antenna);

/** The 20 sectors of the estimate: reliable from 50 contacts. */
FlarmPlotSectors
MakeEstimateSectors(const FlarmRangeEstimate &estimate);

/** The contacts of all sectors. */
[[gnu::pure]] unsigned
TotalContacts(const FlarmRangeEstimate &estimate) noexcept;

/** Clears the estimate under its lock, then saves it. */
void
ResetFlarmRangeEstimate(FlarmRangeComputer &computer) noexcept;

/** The look the dialogs give the plot. */
FlarmRangePlotLook
MakeFlarmRangePlotLook(const DialogLook &look) noexcept;

/** "FLARM range": the statistics the FLARM keeps per antenna. */
void
FlarmRangeStatisticsDialog(FlarmDevice &device);

/** "FLARM range estimate": the glide computer's own estimate. */
void
FlarmRangeEstimateDialog(FlarmDevice &device, FlarmRangeComputer &computer);
