#include "NOTAMDialogs.hpp"
#include "NOTAM/NOTAMGlue.hpp"
#include "NOTAM/NOTAMAirspaces.hpp"
#include "Shell/OnlineServiceGlue.hpp"
#include "Shell/Components.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/UIGlobals.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <strings.h>

using namespace std::chrono;

namespace {

constexpr const char *BULLET = " \xe2\x80\xa2 ";

/** snprintf into a buffer of @p N bytes, an incomplete character cut. */
template<std::size_t N, typename... Args>
std::string
Format(const char *format, Args... args)
{
  char buffer[N];
  if (std::snprintf(buffer, sizeof(buffer), format, args...) < 0)
    return {};
  CropIncompleteUTF8(buffer);
  return buffer;
}

bool
IsSeparator(char c) noexcept
{
  return c == ' ' || c == '\t' || c == ',';
}

std::vector<std::string_view>
SplitQCodes(std::string_view list)
{
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsSeparator(list[i]))
      ++i;
    const std::size_t start = i;
    while (i < list.size() && !IsSeparator(list[i]))
      ++i;
    if (i > start)
      tokens.push_back(list.substr(start, i - start));
  }
  return tokens;
}

bool
IsCasePrefix(std::string_view prefix, std::string_view s) noexcept
{
  return prefix.size() <= s.size() &&
    strncasecmp(prefix.data(), s.data(), prefix.size()) == 0;
}

NOTAM
HeaderRow(const char *label, std::string value)
{
  NOTAM row;
  row.number = label;
  row.text = std::move(value);
  return row;
}

std::string
FormatLastUpdate(std::int64_t timestamp)
{
  if (timestamp < 1)
    return TranslateTextInContext("Status", "Never");
  try {
    const struct tm tm = LocalTime(TimePoint{seconds{timestamp}});
    return Format<32>("%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  } catch (...) {
    return TranslateText("Unknown");
  }
}

} // namespace

std::string
SanitizeNOTAMText(std::string_view text)
{
  if (ValidateUTF8View(text))
    return std::string(text);
  return TranslateText("[Invalid text]");
}

void
TruncateUTF8(std::string &text, std::size_t max_bytes) noexcept
{
  if (text.size() <= max_bytes)
    return;
  std::size_t n = max_bytes;
  /* back off to the first byte of a character */
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
    --n;
  text.resize(n);
}

std::string
FitTextToWidth(const Canvas &canvas, std::string_view text, int width)
{
  if (width <= 0)
    return {};
  if (int(canvas.CalcTextWidth(text)) <= width)
    return std::string(text);

  constexpr std::string_view ellipsis = "...";
  const int ellipsis_width = int(canvas.CalcTextWidth(ellipsis));
  if (ellipsis_width >= width)
    return std::string(ellipsis);

  /* the character boundaries, then a binary search for the longest
     prefix that fits with the ellipsis */
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() ||
        (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
      ends.push_back(i);

  std::size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    std::string candidate(text.substr(0, ends[mid - 1]));
    candidate += ellipsis;
    if (int(canvas.CalcTextWidth(candidate)) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }

  std::string result(text.substr(0, lo > 0 ? ends[lo - 1] : 0));
  result += ellipsis;
  return result;
}

TimePoint
GetNOTAMCurrentTime() noexcept
{
  const NMEAInfo &basic = GetUIBlackboard().Basic();
  const BrokenDateTime &dt = basic.date_time_utc;
  if (basic.time_available && dt.year >= 1800 && dt.year <= 2500 &&
      dt.month >= 1 && dt.month <= 12 && dt.day >= 1 && dt.day <= 31)
    return dt.ToUnixTime();
  return system_clock::now();
}

std::string
FormatNOTAMWaitingTime(nanoseconds d)
{
  const long long m = duration_cast<minutes>(d).count();
  if (d < hours{1})
    return Format<32>(TranslateText("%dm"), int(m));
  if (d < hours{47} + minutes{1})
    return Format<32>(TranslateText("%dh"), int((m + 59) / 60));
  return Format<32>(TranslateText("%dd"), int((m + 59) / 1440));
}

std::string
FormatNOTAMElapsedTime(nanoseconds e)
{
  if (e < hours{1})
    return Format<32>(TranslateText("%dm"), int(duration_cast<minutes>(e).count()));
  if (e < hours{48})
    return Format<32>(TranslateText("%dh"), int(duration_cast<hours>(e).count()));
  return Format<32>(TranslateText("%dd"),
                    int(duration_cast<hours>(e).count() / 24));
}

std::string
FormatNOTAMListTimeStatus(const NOTAM &notam, TimePoint now)
{
  if (now < notam.effective_start)
    return Format<64>(TranslateText("Starts in %s"),
                      FormatNOTAMWaitingTime(notam.effective_start - now).c_str());
  if (!notam.is_permanent && now > notam.effective_end)
    return TranslateTextInContext("Status", "Expired");
  return TranslateText("Active");
}

std::vector<NOTAM>
MakeNOTAMListItems(const NOTAMListSnapshot &snapshot, GeoPoint aircraft,
                   const NOTAMSettings &settings, TimePoint now, bool show_all)
{
  unsigned displayed = 0;
  for (const NOTAM &n : snapshot.notams)
    if (IsNOTAMDisplayed(n, settings, now))
      ++displayed;

  std::string distance = TranslateText("Unknown");
  if (aircraft.IsValid() && snapshot.location.IsValid()) {
    char buffer[64];
    FormatUserDistanceSmart(aircraft.Distance(snapshot.location), buffer,
                            true, 0, 100);
    distance = buffer;
  }

  std::vector<NOTAM> items;
  items.reserve(NOTAM_LIST_HEADER_ROWS + snapshot.notams.size());
  items.push_back(HeaderRow(TranslateText("Last Update (local)"),
                            FormatLastUpdate(snapshot.timestamp)));
  items.push_back(HeaderRow(TranslateText("Distance"), std::move(distance)));
  items.push_back(HeaderRow(TranslateTextInContext("Menu", "NOTAMs"),
                            Format<64>(TranslateText("%u total"),
                                       unsigned(snapshot.notams.size()))));
  items.push_back(HeaderRow(TranslateText("After Filtering"),
                            Format<64>(TranslateText("%u visible"), displayed)));

  for (const NOTAM &n : snapshot.notams)
    if (show_all || IsNOTAMDisplayed(n, settings, now))
      items.push_back(n);
  return items;
}

std::string
FormatNOTAMListFirstLine(const NOTAM &item, std::size_t index,
                         const NOTAMSettings &settings, TimePoint now)
{
  std::string line = SanitizeNOTAMText(item.number.empty() ? item.id : item.number);
  if (index < NOTAM_LIST_HEADER_ROWS) {
    line += ": ";
    line += SanitizeNOTAMText(item.text);
    return line;
  }

  if (!item.location.empty()) {
    line += BULLET;
    line += SanitizeNOTAMText(item.location);
  }

  line += BULLET;
  line += FormatNOTAMListTimeStatus(item, now);

  const unsigned reasons = GetNOTAMFilterReasons(item, settings, now);
  if (reasons != 0) {
    line += BULLET;
    line += TranslateTextInContext("Status", "Filtered");

    std::string list;
    auto add = [&list](const char *reason) {
      if (!list.empty())
        list += ", ";
      list += reason;
    };
    if (reasons & NOTAMFilterReason::IFR_ONLY)
      add(TranslateTextInContext("Status", "IFR-only"));
    if (reasons & NOTAMFilterReason::NOT_EFFECTIVE)
      add(TranslateTextInContext("Status", "not effective"));
    if (reasons & NOTAMFilterReason::RADIUS)
      add(TranslateTextInContext("Status", "radius"));
    if (reasons & NOTAMFilterReason::HIDDEN_QCODE)
      add(TranslateTextInContext("Setting", "Q-Code"));
    if (!list.empty()) {
      line += ": ";
      line += list;
    }
  }
  return line;
}

std::string
FormatNOTAMListSecondLine(const NOTAM &item, std::size_t index)
{
  if (index < NOTAM_LIST_HEADER_ROWS)
    return {};

  std::string line;
  if (!item.selection_code.empty()) {
    line = SanitizeNOTAMText(item.selection_code);
    line += ": ";
  }
  if (!item.text.empty()) {
    std::string text = SanitizeNOTAMText(item.text);
    std::replace_if(text.begin(), text.end(),
                    [](char c){ return c == '\n' || c == '\r'; }, ' ');
    line += text;
  }
  return line;
}

std::optional<std::string>
RemoveHiddenQCode(std::string_view hidden, std::string_view code)
{
  std::string result;
  bool dropped = false;
  for (std::string_view token : SplitQCodes(hidden)) {
    if (token.size() <= code.size() && IsCasePrefix(token, code)) {
      dropped = true;
      continue;
    }
    if (!result.empty())
      result += ' ';
    result += token;
  }
  if (!dropped)
    return std::nullopt;
  return result;
}

std::optional<std::string>
AppendHiddenQCode(std::string_view hidden, std::string_view code)
{
  const std::size_t needed = hidden.empty()
    ? code.size() + 1 : code.size() + hidden.size() + 2;
  if (needed > 256)
    return std::nullopt;
  std::string result(hidden);
  if (!result.empty())
    result += ' ';
  result += code;
  return result;
}

unsigned
CountNOTAMsWithQCode(const std::vector<NOTAM> &notams, std::string_view code)
{
  return unsigned(std::count_if(notams.begin(), notams.end(),
                                [code](const NOTAM &n){
    return MatchesHiddenQCode(n.selection_code, code);
  }));
}

void
NOTAMListWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  CreateList(parent, look, rc,
             row_renderer.CalculateLayout(look.text_font, look.small_font));
}

void
NOTAMListWidget::Show(const PixelRect &rc)
{
  ListWidget::Show(rc);
  try {
    UpdateList();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to update NOTAM list");
    ClearList();
  }
}

void
NOTAMListWidget::UpdateList()
{
  items.clear();

  NOTAMGlue *glue = GetNOTAMGlue();
  if (glue == nullptr) {
    LogString("NOTAM: UpdateList - net_components or notam is null");
  } else {
    const NOTAMListSnapshot snapshot = glue->GetSnapshot();
    items = MakeNOTAMListItems(snapshot, GetUIBlackboard().Basic().location,
                               GetComputerSettings().airspace.notam,
                               GetNOTAMCurrentTime(), show_all);
  }

  ListControl &list = GetList();
  list.SetLength(std::max<std::size_t>(items.size(), 1));
  list.Invalidate();
  UpdateButtons();
}

void
NOTAMListWidget::ClearList() noexcept
{
  items.clear();
  GetList().SetLength(1);
  GetList().Invalidate();
  UpdateButtons();
}

void
NOTAMListWidget::UpdateButtons() noexcept
{
  const unsigned index = GetList().GetCursorIndex();
  if (details_button != nullptr)
    details_button->SetEnabled(IsNOTAMRow(index));

  if (qcode_button != nullptr) {
    const NOTAM *notam = GetNOTAM(index);
    const bool enabled = notam != nullptr && !notam->selection_code.empty();
    qcode_button->SetEnabled(enabled);
    if (enabled) {
      const bool hidden = MatchesHiddenQCode(notam->selection_code,
                                             GetComputerSettings().airspace.notam.hidden_qcodes.c_str());
      qcode_button->SetCaption(hidden ? TranslateTextInContext("Button", "Show Q-code")
                                : TranslateTextInContext("Button", "Hide Q-code"));
    }
  }
}

void
NOTAMListWidget::UpdateFilterButton() noexcept
{
  if (filter_button != nullptr)
    filter_button->SetCaption(show_all ? TranslateTextInContext("Button", "Hide Filtered")
                               : TranslateTextInContext("Button", "Show All"));
}

void
NOTAMListWidget::ToggleShowAll() noexcept
{
  show_all = !show_all;
  UpdateFilterButton();
  try {
    UpdateList();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to toggle NOTAM filter");
    ClearList();
  }
}

void
NOTAMListWidget::RefreshAfterToggle() noexcept
{
  try {
    UpdateList();
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to refresh NOTAM list");
    ClearList();
  }
}

void
NOTAMListWidget::ToggleHiddenQCode() noexcept
{
  const NOTAM *notam = GetNOTAM(GetList().GetCursorIndex());
  if (notam == nullptr || notam->selection_code.empty())
    return;

  /* a copy: the list is rebuilt below */
  const std::string code = notam->selection_code;
  auto &hidden = GetComputerSettings().airspace.notam.hidden_qcodes;
  const std::string list = hidden.c_str();
  const char *caption = TranslateTextInContext("Menu", "NOTAM");

  if (MatchesHiddenQCode(code, list)) {
    const std::string question =
      Format<512>(TranslateText("Show Q-code %s?\nThis will remove matching Q-code filters, which may also show other NOTAMs."),
                  code.c_str());
    if (show_message_box(question.c_str(), caption,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;

    const auto remaining = RemoveHiddenQCode(list, code);
    if (!remaining)
      return;
    hidden = *remaining;
    ApplyNOTAMQCodeFilter();
    RefreshAfterToggle();
    return;
  }

  unsigned count = 0;
  try {
    if (NOTAMGlue *glue = GetNOTAMGlue())
      count = CountNOTAMsWithQCode(glue->GetSnapshot().notams, code);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to count NOTAM Q-code");
  }

  const std::string question =
    Format<512>(TranslateText("Hide Q-code %s?\nThis will hide %u currently loaded NOTAM(s) with a matching Q-code prefix from the map and mark them as filtered in the NOTAM list."),
                code.c_str(), count);
  if (show_message_box(question.c_str(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  const auto extended = AppendHiddenQCode(list, code);
  if (!extended) {
    show_message_box(TranslateText("The hidden Q-code list is full. Remove unused filters in NOTAM settings first."),
                   caption, MB_OK | MB_ICONWARNING);
    return;
  }

  hidden = *extended;
  ApplyNOTAMQCodeFilter();
  RefreshAfterToggle();
}

void
NOTAMListWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                             unsigned index) noexcept
try {
  if (items.empty()) {
    row_renderer.DrawFirstRow(canvas, rc, TranslateText("No NOTAMs available"));
    row_renderer.DrawSecondRow(canvas, rc, "");
    return;
  }
  if (index >= items.size())
    return;

  const NOTAM &item = items[index];
  const TimePoint now = GetNOTAMCurrentTime();
  const NOTAMSettings &settings = GetComputerSettings().airspace.notam;
  const DialogLook &look = UIGlobals::GetDialogLook();
  const int width = std::max(0, int(rc.GetWidth()) - int(Layout::GetTextPadding()));

  canvas.Select(look.text_font);
  std::string first =
    FitTextToWidth(canvas, FormatNOTAMListFirstLine(item, index, settings, now),
                   width);
  TruncateUTF8(first, 511);
  row_renderer.DrawFirstRow(canvas, rc, first);

  std::string second = FormatNOTAMListSecondLine(item, index);
  if (!second.empty()) {
    canvas.Select(look.small_font);
    second = FitTextToWidth(canvas, second, width);
    TruncateUTF8(second, 511);
  }
  row_renderer.DrawSecondRow(canvas, rc, second);
} catch (...) {
  row_renderer.DrawFirstRow(canvas, rc, TranslateText("NOTAM render error"));
  row_renderer.DrawSecondRow(canvas, rc, "");
}

void
NOTAMListWidget::OnActivateItem(unsigned index) noexcept
try {
  const NOTAM *notam = GetNOTAM(index);
  if (notam == nullptr)
    return;
  /* shown only: never added to the database */
  ConstAirspacePtr airspace = ConvertNOTAMToAirspace(*notam, true);
  if (airspace != nullptr)
    ShowAirspaceDetailsDialog(std::move(airspace), GetAirspaceWarnings());
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Failed to show NOTAM details");
}

void
ShowNOTAMListDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  TWidgetDialog<NOTAMListWidget> dialog(WidgetDialog::Full{}, *parent,
                                        UIGlobals::GetDialogLook(),
                                        TranslateTextInContext("Menu", "NOTAMs"));
  NOTAMListWidget &widget = dialog.CreateWidget();

  Button &details = dialog.AddButton(TranslateText("Details"), [&widget]{
    widget.OnActivateItem(widget.GetList().GetCursorIndex());
  });
  details.SetEnabled(false);
  Button &qcode = dialog.AddButton(TranslateTextInContext("Button", "Hide Q-code"),
                                   [&widget]{ widget.ToggleHiddenQCode(); });
  qcode.SetEnabled(false);
  Button &filter = dialog.AddButton(TranslateTextInContext("Button", "Show All"),
                                    [&widget]{ widget.ToggleShowAll(); });
  widget.SetButtons(&details, &qcode, &filter);
  widget.UpdateFilterButton();
  dialog.AddButton(TranslateText("Close"), IDCANCEL);

  dialog.ShowModal();
}

void
InstallNOTAMDialogs() noexcept
{
  InputEvents::InstallEventSeam("NOTAMList", [](std::string_view) {
    ShowNOTAMListDialog();
  });
  make_notam_details_widget.Install([](ConstAirspacePtr airspace,
                                       ProtectedAirspaceWarningManager *manager)
                                    -> std::unique_ptr<Widget> {
    return std::make_unique<NOTAMDetailsWidget>(std::move(airspace), manager);
  });
}
