#include "FlightContainer.hpp"
#include "IgcMetaCache.hpp"
#include "Forms/Controls/CheckBoxControl.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/NumberFormatter.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Recording/IGC/IGCFix.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <chrono>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

static bool
EndsWith(const std::string &s, std::string_view suffix) noexcept
{
  return s.size() >= suffix.size() &&
    s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

static bool
IsIgcPath(const std::string &path) noexcept
{
  return Path(path.c_str()).EndsWithIgnoreCase(".igc");
}

std::string
FormatFlightListSummary(const char *caption, unsigned complete_flights,
                        unsigned flight_seconds, bool pending)
{
  char count[16];
  std::snprintf(count, sizeof(count), "%u", complete_flights);
  char buffer[128];
  int n = std::snprintf(buffer, sizeof(buffer), TranslateText("%s: %s"),
                        caption, count);
  if (n < 0)
    n = 0;
  std::snprintf(buffer + std::min<std::size_t>(n, sizeof(buffer) - 1),
                sizeof(buffer) - std::min<std::size_t>(n, sizeof(buffer) - 1),
                "  %u:%02u%s", flight_seconds / 3600,
                flight_seconds / 60 % 60, pending ? "..." : "");
  buffer[80] = 0;
  CropIncompleteUTF8(buffer);
  return buffer;
}

static std::string
SizeText(const std::string &path)
{
  char buffer[32];
  FormatByteSize(buffer, sizeof(buffer), File::GetSize(Path(path.c_str())));
  return buffer;
}

/** The date of the IGC header ("HFDTE"), read up to the first fix. */
static std::optional<BrokenDate>
IgcHeaderDate(const std::string &path) noexcept
try {
  FileLineReaderA reader{Path(path.c_str())};
  /* the header is short; a file without a date is not read through */
  for (unsigned n = 0; n < 1000; ++n) {
    const char *line = reader.ReadLine();
    if (line == nullptr || line[0] == 'B')
      break;
    BrokenDate date;
    if (std::string_view{line}.starts_with("HFDTE") &&
        IGCParseDateRecord(line, date))
      return date;
  }
  return std::nullopt;
} catch (...) {
  return std::nullopt;
}

/** The flight's date for IGC files (the file time says when it was
    copied), else the file's modification time. */
static std::string
DateText(const std::string &path)
{
  char buffer[32];
  if (Path(path.c_str()).EndsWithIgnoreCase(".igc"))
    if (const auto date = IgcHeaderDate(path)) {
      std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u",
                    unsigned(date->year), unsigned(date->month),
                    unsigned(date->day));
      return buffer;
    }

  const auto t = File::GetLastModification(Path(path.c_str()));
  const auto dt = BrokenDateTime::FromUnixTime(
    std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
  std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u %02u:%02u",
                dt.year, dt.month, dt.day, dt.hour, dt.minute);
  return buffer;
}

FlightContainer::FlightContainer(MultiFileDataField &df, bool _single_select,
                                 IgcMetaCache &_cache)
  :field(df), cache(_cache), single_select(_single_select),
   list(df, {}, TranslateTextInContext("Setting", "Flights"), {}),
   progress_notify([this]{ refresh_timer.Schedule(100ms); }),
   done_notify([this]{ cache.Collect(); OnRefresh(); }),
   refresh_timer([this]{ OnRefresh(); })
{
  caption = TranslateTextInContext("Setting", "Flights");

  FileDataField &files = df.GetFileDataField();
  const unsigned n = files.GetNumFiles();
  for (unsigned i = 0; i < n; ++i) {
    const std::string &path = files.GetItem(i).path;
    if (path.empty())
      continue;
    FileFacts f;
    if (File::Exists(Path(path.c_str()))) {
      f.size = SizeText(path);
      f.date = DateText(path);
    }
    facts.emplace(path, std::move(f));
  }

  list.SetFirstRightText([this](const FileMultiSelectWidget::FileItem &i) {
    return cache.GetText(i.path).value_or(std::string{});
  });
  list.SetSecondText([this](const FileMultiSelectWidget::FileItem &i) {
    return GetDateText(i.path);
  });
  list.SetSecondRightText([this](const FileMultiSelectWidget::FileItem &i) {
    const auto f = facts.find(i.path);
    return f != facts.end() ? f->second.size : std::string{};
  });
  list.SetCheckBoxes(!single_select);
}

FlightContainer::~FlightContainer() noexcept
{
  cache.Cancel();
}

void
FlightContainer::ApplyNmeaFilter()
{
  if (show_nmea || single_select)
    list.filter = nullptr;
  else
    list.filter = [](const std::string &path) {
      return !EndsWith(path, ".nmea");
    };
}

void
FlightContainer::SetShowNmea(bool value)
{
  show_nmea = value;
  if (nmea_box)
    nmea_box->SetState(value);
  ApplyNmeaFilter();
  list.Refresh();
  StartCache();
  UpdateSummary();
}

std::string
FlightContainer::GetCursorPath() const
{
  if (!list.IsDefined())
    return {};
  const unsigned i = list.GetList().GetCursorIndex();
  const auto &items = list.GetItems();
  return i < items.size() ? items[i].path : std::string{};
}

PixelRect
FlightContainer::LayoutBody()
{
  PixelRect body = GetBodyRect();
  if (single_select)
    return body;

  /* the check box and the summary line below the list */
  const int h = int(Layout::control_height);
  PixelRect box = body, frame = body;
  frame.top = std::max(body.top, body.bottom - h);
  box.bottom = frame.top;
  box.top = std::max(body.top, box.bottom - h);
  if (nmea_box)
    nmea_box->Move(box);
  if (summary_frame)
    summary_frame->Move(frame);
  body.bottom = box.top;
  return body;
}

void
FlightContainer::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  const DialogLook &look = UIGlobals::GetDialogLook();

  if (!single_select) {
    caption = TranslateTextInContext("Storage", "Target");
    nmea_box = std::make_unique<CheckBoxControl>();
    nmea_box->Create(parent, look, TranslateText("Show .nmea files"), rc,
                     [this](bool checked) { SetShowNmea(checked); });
    WindowStyle style;
    style.Hide();
    summary_frame = std::make_unique<WndFrame>(parent, look, rc, style);
    ApplyNmeaFilter();
  }

  PrepareHeader(parent, rc);
  UpdateHeader();

  list.Refresh();
  list.SetCursor(0);
  if (!preselected.empty())
    if (const int row = list.FindRow(preselected); row >= 0)
      list.SetCursor(unsigned(row));

  StartCache();
  UpdateSummary();
}

void
FlightContainer::StartCache()
{
  std::vector<std::string> paths;
  for (const auto &i : list.GetItems())
    if (!i.is_directory && IsIgcPath(i.path))
      paths.push_back(i.path);
  cache.Start(std::move(paths), &progress_notify, &done_notify);
}

void
FlightContainer::SetTarget(std::string path)
{
  target = std::move(path);
  if (GetHeader() != nullptr)
    UpdateHeader();
}

void
FlightContainer::UpdateHeader()
{
  if (single_select) {
    const AllocatedPath igc = LocalPath("igc");
    SetHeaderText(igc.c_str());
  } else if (target.empty())
    SetHeaderText(TranslateText("(none)"));
  else
    SetHeaderText((target + "/zeplor_flights").c_str());
}

void
FlightContainer::UpdateSummary()
{
  if (single_select)
    return;

  unsigned complete = 0, seconds = 0;
  bool pending = false;
  for (const auto &i : list.GetItems()) {
    if (i.is_directory || !IsIgcPath(i.path))
      continue;
    const auto t = cache.GetFlightTime(i.path);
    if (!t) {
      pending = true;
      continue;
    }
    if (t->complete) {
      ++complete;
      seconds += t->seconds;
    }
  }

  summary = FormatFlightListSummary(TranslateTextInContext("Setting", "Flights"),
                                    complete, seconds, pending);
  if (summary_frame)
    summary_frame->SetText(summary);
}

void
FlightContainer::OnRefresh()
{
  list.Invalidate();
  UpdateSummary();
}

void
FlightContainer::Unprepare() noexcept
{
  cache.Cancel();
  progress_notify.ClearNotification();
  done_notify.ClearNotification();
  refresh_timer.Cancel();
  summary_frame.reset();
  nmea_box.reset();
  PropertyWidgetContainer::Unprepare();
}

void
FlightContainer::Show(const PixelRect &rc)
{
  UpdateLayout(rc);
  if (auto *header = GetHeader()) {
    header->Move(GetHeaderRect());
    header->Show();
  }
  const PixelRect body = LayoutBody();
  if (nmea_box)
    nmea_box->Show();
  if (summary_frame)
    summary_frame->Show();
  list.Show(body);
  if (!preselected.empty())
    if (const int row = list.FindRow(preselected); row >= 0)
      list.SetCursor(unsigned(row));
}

void
FlightContainer::Hide() noexcept
{
  if (nmea_box)
    nmea_box->Hide();
  if (summary_frame)
    summary_frame->Hide();
  PropertyWidgetContainer::Hide();
}

void
FlightContainer::Move(const PixelRect &rc)
{
  UpdateLayout(rc);
  if (auto *header = GetHeader(); header != nullptr && header->IsDefined())
    header->Move(GetHeaderRect());
  list.Move(LayoutBody());
}

void
ShowNoFlightSelectedMessage()
{
  show_message_box(TranslateText("Select at least one flight."), "", MB_OK);
}

int
PickReplayFlight(const char *title, std::string &path)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return 0;

  MultiFileDataField df;
  df.GetFileDataField().SetFileTypes({FileType::IGC, FileType::NMEA,
                                      FileType::SENSORLOG});
  df.ScanMultiplePatterns("*.igc\0*.nmea\0*.lrsx\0");

  enum { RESULT_DEMO = 100, RESULT_FILE = 101 };
  std::string chosen;

  WidgetDialog dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
                      title != nullptr ? title : TranslateText("Replay"));
  auto container = std::make_unique<FlightContainer>(df, true,
                                                     GetIgcMetaCache());
  FlightContainer &flights = *container;
  flights.SetPreselected(path);
  flights.GetList().on_file_activated = [&](const std::string &p) {
    if (p.empty())
      return;
    chosen = p;
    dialog.SetModalResult(RESULT_FILE);
  };
  dialog.SetWidget(std::move(container));

  dialog.AddButton(TranslateText("Select"), [&]{
    if (!flights.GetList().ActivateCursor())
      ShowNoFlightSelectedMessage();
  });
  dialog.AddButton(TranslateText("Demo"), RESULT_DEMO);
  dialog.AddButton(TranslateText("Cancel"), UI::ModalForm::RESULT_CANCEL);

  switch (dialog.ShowModal()) {
  case RESULT_FILE:
    path = chosen;
    return 2;
  case RESULT_DEMO:
    return 1;
  default:
    return 0;
  }
}
