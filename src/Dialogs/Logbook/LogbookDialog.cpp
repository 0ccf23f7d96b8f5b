#include "LogbookDialog.hpp"
#include "LogbookModel.hpp"
#include "RecordingLogbook/LogbookFile.hpp"
#include "RecordingLogbook/LogbookUpdate.hpp"
#include "Shell/Components.hpp"
#include "Shell/LogbookGlue.hpp"
#include "Storage/StorageLocationPicker.hpp"
#include "Storage/StorageManager.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/PaintWindow.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace {

int
UtcOffsetMinutes() noexcept
{
  return GetComputerSettings().GetUTCOffset().count();
}

std::string
UserDistance(double metres, int precision)
{
  char buffer[32];
  FormatUserDistance(metres, buffer, true, precision);
  return buffer;
}

/* the flight dialog */

class LogbookEntryWidget final : public RowFormWidget {
  const LogbookEntry &entry;

public:
  enum Row { LAUNCH = 13, PILOT, COPILOT, REMARK };

  explicit LogbookEntryWidget(const LogbookEntry &_entry) noexcept
    :RowFormWidget(UIGlobals::GetDialogLook()), entry(_entry) {}

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    RowFormWidget::Prepare(parent, rc);
    const int offset = UtcOffsetMinutes();
    const auto &e = entry;

    const BrokenDateTime local = e.takeoff.IsPlausible()
      ? e.takeoff.AddSeconds(std::int64_t(offset) * 60) : e.takeoff;
    AddReadOnly(TranslateText("Date"), nullptr,
                fmt::format("{:04}-{:02}-{:02}", local.year, local.month,
                            local.day).c_str());
    AddReadOnly(TranslateTextInContext("Logbook", "Takeoff"), nullptr,
                fmt::format("{}  {}", FormatLogbookLocalTime(e.takeoff, offset),
                            e.takeoff_place).c_str());
    AddReadOnly(TranslateTextInContext("Logbook", "Landing"), nullptr,
                fmt::format("{}  {}", FormatLogbookLocalTime(e.landing, offset),
                            e.landing_place).c_str());
    AddReadOnly(TranslateText("Release"),
                TranslateText("The release from the tow or winch, or the end of the engine "
                              "run of a self-launch: the scored flight begins here."),
                e.release.IsPlausible()
                ? FormatLogbookLocalTime(e.release, offset).c_str() : "");
    AddReadOnly(TranslateText("Flight time"), nullptr,
                LogbookCellText(e, LogbookColumn::TIME, offset, {}).c_str());
    AddReadOnly(TranslateText("Aircraft"), nullptr,
                fmt::format("{}  {}  {}", e.aircraft, e.registration,
                            e.competition_id).c_str());

    std::string free;
    if (e.free_distance > 0) {
      free = UserDistance(e.free_distance, 1);
      if (e.free_speed > 0) {
        char speed[32];
        FormatUserSpeed(e.free_speed / 3.6, speed);
        free += fmt::format("  {}", speed);
      }
    }
    AddReadOnly(TranslateText("Free distance"),
                TranslateText("The free distance over up to five turn points (six legs), "
                              "as the OLC classic rules score it, and the speed from its "
                              "first to its last point."),
                free.c_str());

    std::string dmst;
    if (e.dmst_distance > 0) {
      const char *shape = e.dmst_shape == DmstShape::TRIANGLE
        ? TranslateText("Triangle")
        : e.dmst_shape == DmstShape::OUT_AND_RETURN
        ? TranslateText("Out and return")
        : e.dmst_shape == DmstShape::QUADRILATERAL ? TranslateText("Free distance")
        : "";
      dmst = fmt::format("{}  {:.1f} {}  {}", UserDistance(e.dmst_distance, 1),
                         e.dmst_points, TranslateText("pts"), shape);
    }
    AddReadOnly(TranslateText("DMSt"),
                TranslateText("Distance and points by the DMSt rules, with the index of "
                              "the plane and the bonus of the shape."),
                dmst.c_str());

    std::string altitude;
    if (e.max_altitude >= 0) {
      char buffer[32];
      FormatUserAltitude(e.max_altitude, buffer);
      altitude = buffer;
    }
    AddReadOnly(TranslateText("Max. altitude"), nullptr, altitude.c_str());
    AddReadOnly(TranslateText("Log file"), nullptr, e.log_file.c_str());
    AddReadOnly(TranslateText("Flight recorder"),
                TranslateText("The manufacturer code, the serial number and the type from "
                              "the header of the IGC file."),
                fmt::format("{} {}  {}", e.recorder_code, e.recorder_serial,
                            e.recorder_type).c_str());
    AddReadOnly(TranslateText("Other files"),
                TranslateText("The other recordings of this flight (another logger, the "
                              "NMEA log), best first; the log file above is the best one."),
                e.other_files.c_str());
    AddReadOnly(TranslateText("WeGlide"),
                TranslateText("The flight on WeGlide, noted after the upload."),
                e.weglide_flight_id != 0
                ? fmt::format("https://www.weglide.org/flight/{}", e.weglide_flight_id).c_str()
                : "");

    static constexpr StaticEnumChoice launches[] = {
      {0, N_("Unknown")}, {1, N_("Winch")}, {2, N_("Aerotow")}, {3, N_("Self-launch")}, {0, nullptr},
    };
    AddEnum(TranslateText("Launch"),
            TranslateText("Estimated from the climb after the takeoff; correct it if "
                          "it is wrong."),
            launches, unsigned(e.launch));
    AddText(TranslateText("Pilot"), nullptr, e.pilot.c_str());
    AddText(TranslateText("Co-pilot"), nullptr, e.copilot.c_str());
    AddText(TranslateText("Remark"), nullptr, e.remark.c_str());
  }

  LogbookEdit GetEdit() const {
    LogbookEdit edit{LaunchType(GetValueEnum(LAUNCH)), entry.pilot, entry.copilot,
                     entry.remark};
    SaveValue(PILOT, edit.pilot);
    SaveValue(COPILOT, edit.copilot);
    SaveValue(REMARK, edit.remark);
    return edit;
  }
};

/** Opens the flight dialog on @p entry; true when it was changed. */
bool
ShowLogbookEntryDialog(LogbookEntry &entry)
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return false;

  WidgetDialog dialog(WidgetDialog::Full{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Flight"));
  auto widget = std::make_unique<LogbookEntryWidget>(entry);
  LogbookEntryWidget &form = *widget;
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("Cancel"), 3);
  dialog.SetWidget(std::move(widget));
  if (dialog.ShowModal() != 2)
    return false;

  return ApplyLogbookEdit(entry, form.GetEdit());
}

/* the log book list */

class LogbookListWidget;

class LogbookHeaderWindow final : public PaintWindow {
  const LogbookListWidget &list;

public:
  explicit LogbookHeaderWindow(const LogbookListWidget &_list) noexcept
    :list(_list) {}

  void OnPaint(Canvas &canvas) override;
};

class LogbookListWidget final : public ListWidget {
  AllocatedPath path;
  std::vector<LogbookEntry> entries;

  WidgetDialog *dialog = nullptr;
  Button *details_button = nullptr, *delete_button = nullptr;

  unsigned padding = 0, row_height = 0;
  std::vector<LogbookColumnLayout> columns;
  /* the width the columns were laid out for: the rows' own, which the
     scroll bar and the focus frame make narrower than the list */
  unsigned columns_width = 0;
  Window *header = nullptr;

public:
  explicit LogbookListWidget(Path _path) :path(_path) {}

  const std::vector<LogbookColumnLayout> &GetColumns() const noexcept {
    return columns;
  }

  unsigned GetPadding() const noexcept {
    return padding;
  }

  void SetHeader(Window *_header) noexcept {
    header = _header;
  }

  static unsigned GetHeaderHeight() noexcept {
    const DialogLook &look = UIGlobals::GetDialogLook();
    const unsigned p = std::max(unsigned(look.text_font.GetHeight() / 4),
                                unsigned(Layout::GetTextPadding()));
    return 4 * p + std::max(look.text_font.GetHeight(), look.bold_font.GetHeight());
  }

  void CreateButtons(WidgetDialog &_dialog) {
    dialog = &_dialog;
    details_button = &dialog->AddButton(TranslateText("Details"),
                                        [this] { OpenCurrent(); });
    delete_button = &dialog->AddButton(TranslateTextInContext("Button", "Delete"),
                                       [this] { DeleteCurrent(); });
    dialog->AddButton(TranslateText("Rebuild"), [this] {
      if (RebuildLogbook(UpdateLogbookFromFiles))
        Reload();
    });
    dialog->AddButton(TranslateText("Export"), [this] { Export(); });
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    padding = std::max(unsigned(look.text_font.GetHeight() / 4),
                       unsigned(Layout::GetTextPadding()));
    row_height = GetHeaderHeight();
    LayoutColumns(rc.GetWidth());
    CreateList(parent, look, rc, row_height);
    Reload();
  }

  void Move(const PixelRect &rc) override {
    LayoutColumns(rc.GetWidth());
    ListWidget::Move(rc);
  }

  void Reload() {
    try {
      entries = ReadLogbook(path);
    } catch (...) {
      ShowError(std::current_exception(), TranslateText("Log book"));
      entries.clear();
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LogbookEntry &a, const LogbookEntry &b) {
                       return a.takeoff < b.takeoff;
                     });
    Update();
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned i) noexcept override {
    if (i >= entries.size())
      return;
    const LogbookEntry &e = entries[entries.size() - 1 - i];
    const DialogLook &look = UIGlobals::GetDialogLook();
    if (unsigned(rc.GetWidth()) != columns_width) {
      LayoutColumns(rc.GetWidth());
      if (header != nullptr)
        header->Invalidate();
    }
    canvas.Select(look.text_font);
    const int offset = UtcOffsetMinutes();
    for (const auto &c : columns) {
      const std::string text = LogbookCellText(e, c.kind, offset, [](double m) {
        return UserDistance(m, 0);
      });
      DrawCell(canvas, rc, c, text, look.text_font.GetHeight());
    }
  }

  void DrawCell(Canvas &canvas, const PixelRect &rc, const LogbookColumnLayout &c,
                std::string_view text, unsigned font_height) const noexcept {
    const unsigned inner = c.width > 2 * padding ? c.width - 2 * padding : 0;
    int x = rc.left + c.x + int(padding);
    if (c.right_aligned) {
      const unsigned w = canvas.CalcTextSize(text).width;
      if (w < inner)
        x += int(inner - w);
    }
    const int y = rc.top + (int(rc.GetHeight()) - int(font_height)) / 2;
    canvas.DrawClippedText({x, y}, PixelSize(inner, rc.GetHeight()), text);
  }

  bool CanActivateItem(unsigned i) const noexcept override {
    return i < entries.size();
  }

  void OnActivateItem(unsigned) noexcept override {
    OpenCurrent();
  }

private:
  void LayoutColumns(unsigned width) {
    columns_width = width;
    const DialogLook &look = UIGlobals::GetDialogLook();
    columns = LayoutLogbookColumns(width, [&look, this](LogbookColumn kind) {
      const unsigned title = look.bold_font.TextSize(LogbookColumnTitle(kind)).width;
      const unsigned sample = look.text_font.TextSize(LogbookColumnSample(kind)).width;
      return std::max(title, sample) + 2 * padding;
    });
  }

  void Update() {
    if (!IsDefined())
      return;
    GetList().SetLength(entries.size());
    GetList().Invalidate();
    const bool any = !entries.empty();
    for (Button *b : {details_button, delete_button})
      if (b != nullptr)
        b->SetEnabled(any);
  }

  /** The entry under the cursor: its index in #entries. */
  std::optional<std::size_t> Current() const noexcept {
    if (!IsDefined() || entries.empty())
      return std::nullopt;
    const unsigned i = GetList().GetCursorIndex();
    if (i >= entries.size())
      return std::nullopt;
    return entries.size() - 1 - i;
  }

  void Save() {
    try {
      WriteLogbook(path, entries);
    } catch (...) {
      ShowError(std::current_exception(), TranslateText("Failed to save file."));
    }
  }

  void OpenCurrent() {
    const auto i = Current();
    if (!i)
      return;
    LogbookEntry copy = entries[*i];
    if (ShowLogbookEntryDialog(copy)) {
      entries[*i] = std::move(copy);
      Save();
      GetList().Invalidate();
    }
  }

  void DeleteCurrent() {
    const auto i = Current();
    if (!i)
      return;
    if (show_message_box(TranslateText("Delete this flight from the log book?"),
                         TranslateTextInContext("Button", "Delete"),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    entries.erase(entries.begin() + *i);
    Save();
    Update();
  }

  void Export() {
    if (!File::Exists(path)) {
      show_message_box(TranslateText("The log book is empty."),
                       TranslateText("Log book"), MB_OK | MB_ICONINFORMATION);
      return;
    }

    const AllocatedPath location = PickStorageLocation();
    if (location.IsNull())
      return;

    const char *caption = TranslateText("Log book");
    const auto device = FindStorageDeviceForPath(location.c_str());
    if (!device) {
      char text[64];
      snprintf(text, sizeof(text), TranslateText("%s device not found."),
               TranslateTextInContext("Storage", "Target"));
      show_message_box(text, caption, MB_OK | MB_ICONERROR);
      return;
    }

    try {
      device->CopyIn(path, "zeplor_flights/logbook.csv", nullptr);
    } catch (...) {
      ShowError(std::current_exception(), caption);
      return;
    }

    char text[256];
    snprintf(text, sizeof(text), TranslateText("The log book was copied to %s."),
             device->GetName().c_str());
    show_message_box(text, caption, MB_OK | MB_ICONINFORMATION);
  }
};

void
LogbookHeaderWindow::OnPaint(Canvas &canvas)
{
  const DialogLook &look = UIGlobals::GetDialogLook();
  canvas.Clear(look.list.background_color);
  canvas.Select(look.bold_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();
  const PixelRect rc = GetClientRect();
  for (const auto &c : list.GetColumns())
    list.DrawCell(canvas, rc, c, LogbookColumnTitle(c.kind),
                  look.bold_font.GetHeight());
}

class LogbookHeaderWidget final : public WindowWidget {
  LogbookListWidget &list;

public:
  explicit LogbookHeaderWidget(LogbookListWidget &_list) noexcept
    :list(_list) {}

  PixelSize GetMinimumSize() const noexcept override {
    return {0, LogbookListWidget::GetHeaderHeight()};
  }
  PixelSize GetMaximumSize() const noexcept override {
    return {4096, LogbookListWidget::GetHeaderHeight()};
  }
  bool SetFocus() noexcept override { return false; }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    auto w = std::make_unique<LogbookHeaderWindow>(list);
    WindowStyle style;
    style.Hide();
    w->Create(&parent, rc, style);
    list.SetHeader(w.get());
    SetWindow(std::move(w));
  }

  void Unprepare() noexcept override {
    list.SetHeader(nullptr);
    WindowWidget::Unprepare();
  }
};

} // namespace

void
ShowLogbookDialog()
{
  UI::SingleWindow *parent = UIGlobals::GetMainWindow();
  if (parent == nullptr)
    return;

  auto list = std::make_unique<LogbookListWidget>(GetLogbookPath());
  LogbookListWidget &list_ref = *list;
  auto header = std::make_unique<LogbookHeaderWidget>(list_ref);
  auto content = std::make_unique<HeaderAboveListWidget>(
    std::move(header), std::move(list), LogbookListWidget::GetHeaderHeight());

  WidgetDialog dialog(WidgetDialog::Auto{}, *parent, UIGlobals::GetDialogLook(),
                      TranslateText("Log book"));
  list_ref.CreateButtons(dialog);
  dialog.AddButton(TranslateText("Close"), 2);
  dialog.SetWidget(std::move(content));
  dialog.ShowModal();
}

void
InstallLogbookDialogs() noexcept
{
  InputEvents::InstallEventSeam("Logbook", [](std::string_view argument) {
    if (argument == "rebuild")
      RebuildLogbook(UpdateLogbookFromFiles);
    else
      ShowLogbookDialog();
  });
  InputEvents::InstallEventSeam("RecorderDownload", [](std::string_view argument) {
    if (backend_components != nullptr && backend_components->devices)
      DownloadFlightsFromDevice(*backend_components->devices,
                                GetComputerSettings().logger,
                                argument == "2" ? 1 : 0, false);
  });
}
