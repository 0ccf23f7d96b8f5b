#include "File.hpp"
#include "Enum.hpp"
#include "Foundation/OS/FileScan.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

static std::size_t
FileNameOffset(std::string_view path) noexcept
{
  const auto slash = path.find_last_of("/\\");
  if (slash == path.npos || slash + 1 >= path.size())
    return 0;
  return slash + 1;
}

FileDataField::Item::Item(std::string_view _path)
  :path(_path), name_offset(FileNameOffset(_path)) {}

static bool
SamePath(std::string_view a, std::string_view b)
{
  const std::string sa(a), sb(b);
  return Path(sa.c_str()) == Path(sb.c_str());
}

void
FileDataField::SetFileTypes(std::initializer_list<FileType> types) noexcept
{
  file_types.clear();
  for (FileType t : types)
    if (file_types.size() < MAX_FILE_TYPES &&
        std::find(file_types.begin(), file_types.end(), t) == file_types.end())
      file_types.push_back(t);
  if (file_types.empty())
    file_types.push_back(FileType::UNKNOWN);
}

bool
FileDataField::IsFileType(FileType type) const noexcept
{
  return std::find(file_types.begin(), file_types.end(), type) !=
    file_types.end();
}

void
FileDataField::ScanDirectoryTop(const char *pattern)
{
  if (!loaded && postponed_patterns.size() < MAX_PATTERNS &&
      std::strlen(pattern) <= MAX_PATTERN_LENGTH) {
    postponed_patterns.emplace_back(pattern);
    return;
  }

  EnsureLoaded();
  ScanPattern(pattern);
}

void
FileDataField::ScanMultiplePatterns(const char *patterns)
{
  for (const char *p = patterns; *p != 0; p += std::strlen(p) + 1)
    ScanDirectoryTop(p);
}

void
FileDataField::ScanFileType(FileType type)
{
  ScanMultiplePatterns(GetFileTypePatterns(type).c_str());
}

namespace {

class AddVisitor final : public File::Visitor {
  FileDataField &field;

public:
  explicit AddVisitor(FileDataField &_field) noexcept :field(_field) {}

  void Visit(Path path, Path) override {
    field.AddFile(path.c_str());
  }
};

} // namespace

void
FileDataField::ScanPattern(const char *pattern)
{
  AddVisitor visitor(*this);
  VisitFilesOfType(file_types, pattern, visitor);

  if (postponed_sort == 0)
    Sort(1, false);
}

void
FileDataField::EnsureLoaded()
{
  if (loaded)
    return;
  loaded = true;

  const auto patterns = std::move(postponed_patterns);
  postponed_patterns.clear();
  for (const auto &p : patterns)
    ScanPattern(p.c_str());

  if (postponed_sort != 0)
    Sort(postponed_sort, postponed_sort_keep_first);

  if (has_postponed_value) {
    has_postponed_value = false;
    const std::string value = std::move(postponed_value);
    ForceValue(value);
  }
}

void
FileDataField::AddFile(std::string_view path)
{
  /* the list is bounded: files beyond it are dropped */
  if (files.size() < MAX_FILES)
    files.emplace_back(path);
}

void
FileDataField::AddNull()
{
  if (files.size() < MAX_FILES)
    files.emplace_back(std::string_view{});
}

int
FileDataField::Find(std::string_view path) const noexcept
{
  for (std::size_t i = 0; i < files.size(); ++i)
    if (SamePath(files[i].path, path))
      return int(i);
  return -1;
}

unsigned
FileDataField::GetNumFiles()
{
  EnsureLoaded();
  return unsigned(files.size());
}

const FileDataField::Item &
FileDataField::GetItem(unsigned i)
{
  EnsureLoaded();
  return files[i];
}

void
FileDataField::SetIndex(unsigned i)
{
  if (i == 0) {
    has_postponed_value = false;
    postponed_value.clear();
  } else
    EnsureLoaded();

  if (i < files.size())
    current_index = i;
}

const char *
FileDataField::GetValue() const noexcept
{
  if (!loaded && has_postponed_value)
    return postponed_value.c_str();
  if (current_index < files.size())
    return files[current_index].path.c_str();
  return "";
}

const char *
FileDataField::GetAsDisplayString() const noexcept
{
  if (!loaded && has_postponed_value)
    return postponed_value.c_str() + FileNameOffset(postponed_value);
  if (current_index < files.size())
    return files[current_index].path.c_str() +
      files[current_index].name_offset;
  return "";
}

void
FileDataField::ForceValue(std::string_view path)
{
  if (!loaded) {
    postponed_value = path;
    has_postponed_value = true;
    return;
  }

  const int i = Find(path);
  if (i >= 0)
    current_index = unsigned(i);
  else if (!path.empty() && files.size() < MAX_FILES) {
    files.emplace_back(path);
    current_index = unsigned(files.size() - 1);
  }
}

void
FileDataField::ModifyValue(std::string_view path)
{
  if (path == GetValue())
    return;

  if (loaded) {
    const int i = Find(path);
    if (i < 0)
      return;
    current_index = unsigned(i);
  } else {
    postponed_value = path;
    has_postponed_value = true;
  }
  Modified();
}

void
FileDataField::SetValueByPath(std::string_view path)
{
  EnsureLoaded();
  const unsigned old = current_index;
  const int i = Find(path);
  if (i >= 0)
    current_index = unsigned(i);
  else if (files.size() < MAX_FILES) {
    files.emplace_back(path);
    current_index = unsigned(files.size() - 1);
  } else {
    /* full: the last item gives way */
    files.back() = Item(path);
    current_index = unsigned(files.size() - 1);
  }

  if (current_index != old || i < 0)
    Modified();
}

void
FileDataField::Sort(unsigned mode, bool keep_first)
{
  if (mode == 0)
    return;

  if (!loaded) {
    postponed_sort = std::uint8_t(mode);
    postponed_sort_keep_first = keep_first;
    return;
  }

  postponed_sort = 0;
  if (files.size() <= 1)
    return;

  const std::string selected =
    current_index < files.size() ? files[current_index].path : std::string{};

  auto first = files.begin() + (keep_first ? 1 : 0);
  std::stable_sort(first, files.end(), [mode](const Item &a, const Item &b) {
    const std::string na(a.GetFileName()), nb(b.GetFileName());
    return mode == 2 ? CollateLess(nb, na) : CollateLess(na, nb);
  });

  if (!selected.empty()) {
    const int i = Find(selected);
    if (i >= 0)
      current_index = unsigned(i);
  }
}

void
FileDataField::Inc() noexcept
{
  EnsureLoaded();
  if (current_index + 1 < files.size()) {
    ++current_index;
    Modified();
  }
}

void
FileDataField::Dec() noexcept
{
  if (current_index > 0) {
    --current_index;
    Modified();
  }
}

static std::string
FormatCut(const char *format, std::string_view a, std::string_view b)
{
  char buffer[1024];
  std::snprintf(buffer, sizeof(buffer), format, std::string(a).c_str(),
                std::string(b).c_str());
  CropIncompleteUTF8(buffer);
  return buffer;
}

ComboList
FileDataField::CreateComboList(const char *) const
{
  const_cast<FileDataField *>(this)->EnsureLoaded();

  ComboList list;
  for (unsigned i = 0; i < files.size(); ++i) {
    const Item &item = files[i];
    const std::string_view name = item.GetFileName();
    std::string text;

    if (!name.empty() && !File::IsRegular(Path(item.path.c_str()))) {
      /* vanished: only the selected one stays, marked */
      if (i != current_index)
        continue;
      text = FormatCut("%s [%s]", name, TranslateText("Not found"));
    } else {
      bool duplicate = false;
      for (unsigned j = 1; j < files.size() && !duplicate; ++j)
        duplicate = j != i && files[j].GetFileName() == name;
      text = duplicate ? FormatCut("%s (%s)", name, item.path)
        : std::string(name);
    }

    if (i == current_index)
      list.current_index = int(list.size());
    list.Append(int(i), text, text);
  }
  return list;
}

void
FileDataField::SetFromCombo(int id, const char *) noexcept
{
  if (id < 0)
    return;
  SetIndex(unsigned(id));
  Modified();
}

void
MultiFileDataField::UpdateDisplayString()
{
  display_string.clear();
  for (const auto &path : current_selection) {
    if (!display_string.empty())
      display_string += ' ';
    const int i = file_datafield.Find(path);
    if (i >= 0)
      display_string += file_datafield.GetItem(unsigned(i)).GetFileName();
    else {
      display_string += path.substr(FileNameOffset(path));
      display_string += " [";
      display_string += TranslateText("Not found");
      display_string += "]";
    }
  }
}

void
MultiFileDataField::AddValue(std::string_view path)
{
  if (file_datafield.GetNumFiles() == 0)
    return;
  current_selection.emplace_back(path);
  stored_selection.emplace_back(path);
  UpdateDisplayString();
}

void
MultiFileDataField::AddValueUnique(std::string_view path)
{
  if (std::find(current_selection.begin(), current_selection.end(), path) ==
      current_selection.end())
    current_selection.emplace_back(path);
  UpdateDisplayString();
}

void
MultiFileDataField::RemoveValue(std::string_view path)
{
  const auto i = std::find(current_selection.begin(), current_selection.end(),
                           path);
  if (i != current_selection.end())
    current_selection.erase(i);
  UpdateDisplayString();
}

void
MultiFileDataField::AddDownloadedFile(std::string_view path)
{
  file_datafield.SetValueByPath(path);
  current_selection.emplace_back(path);
  UpdateDisplayString();
}

void
MultiFileDataField::RestoreSelection()
{
  current_selection = stored_selection;
  UpdateDisplayString();
}

void
MultiFileDataField::SetSelection(std::vector<std::string> paths)
{
  current_selection = std::move(paths);
  UpdateDisplayString();
}

ComboList
MultiFileDataField::CreateComboList(const char *reference) const
{
  return file_datafield.CreateComboList(reference);
}

void
MultiFileDataField::SetFromCombo(int id, const char *) noexcept
{
  if (id >= 0 && unsigned(id) < file_datafield.GetNumFiles())
    current_selection.emplace_back(file_datafield.GetItem(unsigned(id)).path);
  UpdateDisplayString();
}
