#include "AnalysisPages.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include <fmt/format.h>

namespace {

constexpr std::array<AnalysisPageInfo, ANALYSIS_PAGE_COUNT> pages{{
  {"barograph", N_("Barograph"), N_("Settings"), AnalysisDetails::FLIGHT_SETUP},
  {"climb", N_("Climb"), N_("Task Calc"), AnalysisDetails::TASK_STATUS},
  {"thermal_band", N_("Thermal Band"), nullptr, AnalysisDetails::NONE},
  {"vario_histogram", N_("Vario Histogram"), nullptr, AnalysisDetails::NONE},
  {"task_speed", N_("Task Speed"), N_("Task Calc"), AnalysisDetails::TASK_STATUS},
  {"wind", N_("Wind at Altitude"), N_("Set Wind"), AnalysisDetails::WIND_SETTINGS},
  {"polar", nullptr, N_("Settings"), AnalysisDetails::FLIGHT_SETUP},
  {"maccready", N_("MacCready Speeds"), N_("Settings"), AnalysisDetails::FLIGHT_SETUP},
  {"temptrace", N_("Temperature Trace"), N_("Settings"), AnalysisDetails::FLIGHT_SETUP},
  {"task", N_("Task"), N_("Task Calc"), AnalysisDetails::TASK_STATUS},
  {"contest", nullptr, nullptr, AnalysisDetails::NONE},
  {"airspace", N_("Airspace"), N_("Warnings"), AnalysisDetails::AIRSPACE_WARNINGS},
}};

constexpr std::array<const char *, 16> contest_names{
  "OLC Sprint", "OLC FAI", "OLC Classic", "OLC League", "OLC Plus",
  "XContest", "DHV-XC", "SIS-AT", "DMSt", "WeGlide FREE",
  "WeGlide Distance", "WeGlide FAI", "WeGlide O&R", "Charron",
  "FFVV NetCoupe", "None",
};

std::atomic<unsigned> current_page{0};

} // namespace

const AnalysisPageInfo &
GetAnalysisPageInfo(unsigned page) noexcept
{
  return pages[std::min(page, ANALYSIS_PAGE_COUNT - 1)];
}

unsigned
LookupAnalysisPage(const char *name) noexcept
{
  if (name == nullptr)
    return ANALYSIS_PAGE_COUNT;
  for (unsigned i = 0; i < ANALYSIS_PAGE_COUNT; ++i)
    if (std::strcmp(name, pages[i].name) == 0)
      return i;
  return ANALYSIS_PAGE_COUNT;
}

unsigned
StepAnalysisPage(unsigned page, int step) noexcept
{
  const int n = int(ANALYSIS_PAGE_COUNT);
  int p = int(std::min(page, ANALYSIS_PAGE_COUNT - 1)) + step;
  if (p >= n)
    p = 0;
  else if (p < 0)
    p = n - 1;
  return unsigned(p);
}

const char *
GetContestName(unsigned kind) noexcept
{
  return kind < contest_names.size() ? contest_names[kind] : nullptr;
}

std::string
FormatAnalysisCaption(unsigned page, double total_mass, unsigned contest_kind)
{
  const char *analysis = TranslateText("Analysis");
  switch (AnalysisPage(page)) {
  case AnalysisPage::POLAR:
    return fmt::format("{}: {} ({} {} kg)", analysis,
                       TranslateText("Glide Polar"), TranslateText("Mass"),
                       int(total_mass));

  case AnalysisPage::CONTEST: {
    const char *name = GetContestName(contest_kind);
    return fmt::format("{}: {}", analysis, name != nullptr ? name : "");
  }

  default:
    return fmt::format("{}: {}", analysis,
                       TranslateText(GetAnalysisPageInfo(page).title));
  }
}

AnalysisLayout
LayoutAnalysis(PixelRect rc, int w, int h, int padding,
               int font_height) noexcept
{
  AnalysisLayout l;
  l.details = {rc.left, rc.bottom - 3 * h, rc.left + w, rc.bottom - 2 * h};
  l.previous = {rc.left, rc.bottom - 2 * h, rc.left + w / 2, rc.bottom - h};
  l.next = {rc.left + w / 2, rc.bottom - 2 * h, rc.left + w, rc.bottom - h};
  l.close = {rc.left, rc.bottom - h, rc.left + w, rc.bottom};

  if (rc.GetWidth() > rc.GetHeight()) {
    l.info = {rc.left, rc.top, rc.left + w, rc.bottom - 3 * h};
    l.chart = {rc.left + w + padding, rc.top, rc.right, rc.bottom};
  } else {
    const int b = rc.bottom - std::max(5 * font_height, 3 * h);
    l.info = {rc.left + w + padding, b, rc.right, rc.bottom};
    l.chart = {rc.left, rc.top, rc.right, b - padding};
  }
  return l;
}

unsigned
GetCurrentAnalysisPage() noexcept
{
  return current_page.load(std::memory_order_relaxed);
}

void
SetCurrentAnalysisPage(unsigned page) noexcept
{
  /* anything at or beyond the count keeps the page (not only the one
     marker value): it would index past the page table */
  if (page < ANALYSIS_PAGE_COUNT)
    current_page.store(page, std::memory_order_relaxed);
}
