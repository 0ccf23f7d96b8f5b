#include "DownloadFilePicker.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "DownloadFilePickerWidget.hpp"
#include "CountryTable.hpp"
#include "Storage/Download/DownloadManager.hpp"
#include "Storage/Download/ProgressDownload.hpp"
#include "Storage/Repository/FileRepository.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Controls/Frame.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/List/ListWidget.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Geodata/Waypoint/WaypointNameTree.hpp"
#include "Toolkit/Controls/CheckBox.hpp"
#include "Toolkit/Controls/FileListItemRenderer.hpp"
#include "Toolkit/Controls/ListControl.hpp"
#include "Toolkit/Controls/ListItemRenderer.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Toolkit/Window/Notify.hpp"

#include <SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace {

std::vector<std::string> selected_areas;
std::string search_text;
bool filter_loaded = false;

std::string
ToLower(std::string_view s)
{
  std::string r{s};
  for (char &c : r)
    c = ToLowerASCII(c);
  return r;
}

std::string
ToUpper(std::string_view s)
{
  std::string r{s};
  for (char &c : r)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return r;
}

void
Normalise(std::vector<std::string> &areas)
{
  for (auto &a : areas)
    a = ToLower(a);
  std::erase_if(areas, [](const std::string &a){ return a.empty(); });
  std::sort(areas.begin(), areas.end());
  areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
}

std::vector<std::string>
SplitCommas(std::string_view s)
{
  std::vector<std::string> items;
  while (true) {
    const auto comma = s.find(',');
    items.emplace_back(s.substr(0, comma));
    if (comma == s.npos)
      break;
    s.remove_prefix(comma + 1);
  }
  return items;
}

/** @p device occurs in @p name as a whole part, bounded by the ends,
    "-" or ".". */
bool
NameHasDevicePart(std::string_view name, std::string_view device) noexcept
{
  if (device.empty())
    return false;

  for (std::size_t pos = name.find(device); pos != name.npos;
       pos = name.find(device, pos + 1)) {
    const std::size_t end = pos + device.size();
    const bool left = pos == 0 || name[pos - 1] == '-' || name[pos - 1] == '.';
    const bool right = end == name.size() || name[end] == '-' || name[end] == '.';
    if (left && right)
      return true;
  }
  return false;
}

} // namespace

namespace DownloadFilter {

void
Load()
{
  if (filter_loaded)
    return;
  filter_loaded = true;

  auto areas = SplitCommas(Profile::Get("DownloadAreaFilter", ""));
  Normalise(areas);
  selected_areas = std::move(areas);
}

const std::vector<std::string> &
GetAreas() noexcept
{
  return selected_areas;
}

void
SetAreas(std::vector<std::string> areas)
{
  Normalise(areas);
  selected_areas = std::move(areas);
  filter_loaded = true;
}

std::string
GetSummary(std::size_t size)
{
  if (selected_areas.empty())
    return TranslateText("All");

  std::string summary;
  for (const auto &code : selected_areas) {
    std::string next = summary;
    if (!next.empty())
      next += ", ";
    next += AreaDisplayName(code);
    if (next.size() + 1 > size)
      break;
    summary = std::move(next);
  }
  return summary;
}

bool
MatchesArea(const AvailableFile &file) noexcept
{
  if (selected_areas.empty() || *file.GetArea() == 0)
    return true;

  const std::string area = ToLower(file.GetArea());
  return std::binary_search(selected_areas.begin(), selected_areas.end(), area);
}

bool
MatchesSearch(const AvailableFile &file) noexcept
try {
  if (search_text.empty())
    return true;

  const std::string pattern = NormaliseWaypointName(search_text);
  if (pattern.empty())
    return true;

  return NormaliseWaypointName(file.name).find(pattern) != std::string::npos ||
    NormaliseWaypointName(file.description).find(pattern) != std::string::npos;
} catch (...) {
  return true;
}

const std::string &
GetSearchText() noexcept
{
  return search_text;
}

void
SetSearchText(std::string_view text)
{
  search_text = text;
}

void
Reset() noexcept
{
  selected_areas.clear();
  search_text.clear();
  filter_loaded = false;
}

} // namespace DownloadFilter

std::string
AreaDisplayName(std::string_view code)
{
  const std::string lower = ToLower(code);
  std::string c{code};
  if (lower == "uk")
    c = "GB";
  else if (lower == "deu")
    c = "DE";
  else if (lower == "usa")
    c = "US";

  if (const Country *country = FindCountry(c))
    return TranslateText(country->name);

  std::string upper = ToUpper(c);
  if (upper.size() > 15)
    upper.resize(15);
  return upper;
}

std::vector<const AvailableFile *>
FilterDownloadFiles(const FileRepository &repository, FileType type,
                    const DownloadDeviceFilter *device)
{
  const bool area_filter = DownloadTypeHasAreaFilter(type);
  std::vector<const AvailableFile *> files;
  for (const auto &file : repository.files) {
    if (file.type != type)
      continue;
    if (area_filter && (!DownloadFilter::MatchesArea(file) ||
                        !DownloadFilter::MatchesSearch(file)))
      continue;
    if (device != nullptr && device->enabled &&
        !NameHasDevicePart(file.name, device->name))
      continue;
    files.push_back(&file);
  }
  return files;
}

std::string
DownloadLocalName(const AvailableFile &file)
{
  std::string_view segment{file.uri};
  if (const auto q = segment.find('?'); q != segment.npos)
    segment = segment.substr(0, q);
  if (const auto slash = segment.rfind('/'); slash != segment.npos)
    segment.remove_prefix(slash + 1);

  if (segment.size() > file.name.size() && segment.starts_with(file.name) &&
      segment[file.name.size()] == '.')
    return std::string{segment};
  return file.name;
}

namespace {

/** The "Countries" list: one check row per code. */
class DownloadAreaListWidget final : public MultiSelectListWidget {
  std::vector<std::string> codes;
  TextRowRenderer row_renderer;
  unsigned row_height = 0;

public:
  DownloadAreaListWidget(std::vector<std::string> _codes,
                         const std::vector<std::string> &marked)
    :codes(std::move(_codes)) {
    SetSelectionSize(codes.size());
    for (unsigned i = 0; i < codes.size(); ++i)
      SetSelected(i, std::binary_search(marked.begin(), marked.end(), codes[i]));
  }

  std::vector<std::string> GetMarked() const {
    std::vector<std::string> marked;
    for (unsigned i = 0; i < codes.size(); ++i)
      if (IsSelected(i))
        marked.push_back(codes[i]);
    return marked;
  }

  void UnmarkAll() noexcept {
    for (unsigned i = 0; i < codes.size(); ++i)
      SetSelected(i, false);
    if (IsDefined())
      GetList().Invalidate();
  }

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override {
    const DialogLook &look = UIGlobals::GetDialogLook();
    row_height = row_renderer.CalculateLayout(look.text_font);
    CreateList(parent, look, rc, row_height).SetLength(codes.size());
    MultiSelectListWidget::Prepare(parent, rc);
  }

  unsigned GetRowHeight() const noexcept override {
    return row_height;
  }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override {
    if (index < codes.size())
      DrawCheckRow(canvas, rc, AreaDisplayName(codes[index]), IsSelected(index));
  }
};

} // namespace

bool
DownloadFilter::EditAreas()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return false;

  Load();

  std::vector<std::string> codes = selected_areas;
  FileRepository repository;
  LoadRepository(repository);
  for (const auto &file : repository.files)
    if (*file.GetArea() != 0)
      codes.push_back(file.GetArea());
  Normalise(codes);

  TWidgetDialog<DownloadAreaListWidget>
    dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
           TranslateText("Countries"));
  auto &widget = dialog.CreateWidget(std::move(codes), selected_areas);
  dialog.AddButton(TranslateText("OK"), 2);
  dialog.AddButton(TranslateText("All"), [&widget]{ widget.UnmarkAll(); });
  dialog.AddButton(TranslateText("Cancel"), 3);

  if (dialog.ShowModal() != 2)
    return false;

  SetAreas(widget.GetMarked());

  std::string stored;
  for (const auto &a : selected_areas) {
    if (!stored.empty())
      stored += ',';
    stored += a;
  }
  Profile::Set("DownloadAreaFilter", stored);
  return true;
}

void
DownloadFilePickerWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  if (area_filter) {
    DownloadFilter::Load();
    WndProperty *countries =
      AddText(TranslateText("Countries"),
              TranslateText("Show only the files of these countries - the same selection for maps, waypoints and airspaces, kept in the profile.  Files that concern every country stay listed."),
              DownloadFilter::GetSummary().c_str());
    countries_row = int(GetRowCount()) - 1;
    countries->SetEditCallback([this](const char *, DataField &df, const char *) {
      if (!DownloadFilter::EditAreas())
        return false;
      static_cast<DataFieldString &>(df).SetValue(DownloadFilter::GetSummary());
      Refilter();
      return true;
    });

    AddText(TranslateText("Search"),
            TranslateText("Show only the files whose name or description contains this text."),
            DownloadFilter::GetSearchText().c_str(), this);
    search_row = int(GetRowCount()) - 1;
  }

  if (device != nullptr) {
    char caption[64];
    std::snprintf(caption, sizeof(caption), TranslateText("Only %s"),
                  device->name.c_str());
    AddBoolean(caption,
               TranslateText("Show only the files made for this device, as their name says."),
               device->enabled, this);
    device_row = int(GetRowCount()) - 1;
  }

  const DialogLook &look = GetLook();
  WindowStyle style;
  style.Hide();
  style.TabStop();
  style.Border();
  auto window = std::make_unique<ListControl>(GetPanel(), look,
                                              PixelRect{0, 0, 100, 100}, style,
                                              row_renderer.CalculateLayout(look.text_font,
                                                                           look.small_font));
  list = window.get();
  list->SetItemRenderer(this);
  list->SetCursorHandler(this);
  list->SetTouchMode(UIGlobals::IsTouchInputMode());
  AddRemaining(std::move(window));

  Refilter();
  Net::DownloadManager::AddListener(*this);
  Net::DownloadManager::Enumerate(*this);
  RefreshRepositoryOnFirstShow();
}

void
DownloadFilePickerWidget::Refilter() noexcept
{
  {
    const std::lock_guard lock{mutex};
    repository_reload = false;
    index_failed = false;
  }

  std::vector<std::string> selected_names;
  for (unsigned i = 0; i < files.size(); ++i)
    if (i < selected.size() && selected[i])
      selected_names.push_back(files[i].name);

  repository.Clear();
  try {
    LoadRepository(repository);
  } catch (...) {
    LogError(std::current_exception());
  }
  repository_empty = repository.empty();

  files.clear();
  try {
    for (const auto *f : FilterDownloadFiles(repository, type, device))
      files.push_back(*f);
  } catch (...) {
    LogError(std::current_exception());
  }

  selected.assign(files.size(), 0);
  for (unsigned i = 0; i < files.size(); ++i)
    selected[i] = std::find(selected_names.begin(), selected_names.end(),
                            files[i].name) != selected_names.end();

  if (list != nullptr) {
    list->SetLength(std::max<std::size_t>(files.size(), 1));
    list->Invalidate();
  }
  UpdateButtons();
}

void
DownloadFilePickerWidget::OnPaintItem(Canvas &canvas, const PixelRect &rc,
                                      unsigned index) noexcept
{
  if (files.empty()) {
    if (repository_empty) {
      row_renderer.DrawFirstRow(canvas, rc, TranslateText("None"));
      row_renderer.DrawSecondRow(canvas, rc, TranslateText("Press here to download"));
    } else {
      row_renderer.DrawFirstRow(canvas, rc, TranslateText("No file matches the filter."));
    }
    return;
  }

  if (index >= files.size())
    return;

  const AvailableFile &file = files[index];
  const int padding = int(Layout::GetTextPadding());
  const int side = std::max(rc.GetHeight() - 2 * padding, 0);
  const PixelRect box{rc.left + padding, rc.top + padding,
                      rc.left + padding + side, rc.top + padding + side};
  DrawCheckBox(canvas, GetLook(), box, selected[index] != 0,
               list != nullptr && list->HasFocus(), false, true);

  PixelRect text_rc = rc;
  text_rc.left = box.right + padding;
  row_renderer.DrawFirstRow(canvas, text_rc, file.name);
  if (!file.description.empty())
    row_renderer.DrawSecondRow(canvas, text_rc, file.description);

  const std::string date = FormatFileListDate(file.update);
  if (!date.empty())
    row_renderer.DrawRightFirstRow(canvas, text_rc, date);
}

void
DownloadFilePickerWidget::Download()
{
  if (files.empty()) {
    if (repository_empty)
      RequestRepositoryDownload(true, true, true);
    return;
  }

  std::vector<const AvailableFile *> chosen;
  for (unsigned i = 0; i < files.size(); ++i)
    if (selected[i])
      chosen.push_back(&files[i]);
  if (chosen.empty() && list != nullptr && list->GetCursorIndex() < files.size())
    chosen.push_back(&files[list->GetCursorIndex()]);

  struct Pending {
    const AvailableFile *file;
    std::string target;
  };
  std::vector<Pending> pending;

  const char *error_caption = TranslateText("Error");
  for (const auto *file : chosen) {
    try {
      const std::string name = DownloadLocalName(*file);
      if (!Path{name.c_str()}.IsValidFilename())
        throw std::runtime_error(TranslateText("Invalid download filename"));

      std::string target = name;
      if (const char *directory = GetFileTypeSubdirectory(type)) {
        const auto dir = LocalPath(directory);
        Directory::CreateRecursive(dir);
        if (!Directory::Exists(dir))
          throw std::runtime_error(TranslateText("Directory does not exist and could not be created."));
        target = std::string{directory} + "/" + name;
      }
      pending.push_back({file, std::move(target)});
    } catch (...) {
      ShowError(std::current_exception(), error_caption);
    }
  }

  std::vector<std::string> paths;
  for (const auto &p : pending) {
    try {
      auto path = DownloadWithProgressDialog(TranslateText("Download"),
                                             p.file->uri.c_str(),
                                             p.target.c_str(), p.file->type,
                                             p.file->HasSha256()
                                             ? &p.file->sha256 : nullptr);
      if (path.IsNull())
        break;
      paths.emplace_back(path.c_str());
    } catch (...) {
      ShowError(std::current_exception(), error_caption);
    }
  }

  if (!paths.empty()) {
    downloaded = std::move(paths);
    dialog.SetModalResult(2);
  }
}

void
DownloadFilePickerWidget::OnDownloadNotification() noexcept
{
  std::exception_ptr error;
  bool failed, reload;
  {
    const std::lock_guard lock{mutex};
    error = std::exchange(index_error, {});
    failed = std::exchange(index_failed, false);
    reload = std::exchange(repository_reload, false);
  }

  if (error)
    ShowError(error, TranslateText("Failed to download the repository index."));
  else if (failed)
    show_message_box(TranslateText("Failed to download the repository index."),
                     TranslateText("Error"), MB_OK | MB_ICONERROR);

  if (reload)
    Refilter();
}

std::vector<std::string>
ShowDownloadFilePicker(FileType type, DownloadDeviceFilter *device)
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return {};

  TWidgetDialog<DownloadFilePickerWidget>
    dialog(WidgetDialog::Full{}, *main, UIGlobals::GetDialogLook(),
           TranslateText("Download"));
  auto &widget = dialog.CreateWidget(dialog, type, device);
  widget.CreateButtons();
  dialog.AddButton(TranslateText("Close"), 3);
  dialog.ShowModal();
  return std::move(widget.downloaded);
}
