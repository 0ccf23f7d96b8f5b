#include "SaveOperations.hpp"

#include "Forms/RowForm/RowFormWidget.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/DataField/File.hpp"
#include "Forms/DataField/Time.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

std::string
StoredPath(Path path)
{
  if (path.empty())
    return {};

  if (const AllocatedPath contracted = ContractLocalPath(path);
      !contracted.IsNull())
    return contracted.c_str();
  return path.c_str();
}

static bool
StoreIfDifferent(const char *key, const std::string &value)
{
  const char *old = Profile::Get(key, "");
  if (value == old)
    return false;

  Profile::Set(key, value);
  return true;
}

bool
SaveFileValue(Path selected, const char *key)
{
  return StoreIfDifferent(key, StoredPath(selected));
}

bool
SaveFileListValue(std::span<const Path> files, const char *key)
{
  std::string value;
  for (Path p : files) {
    const std::string stored = StoredPath(p);
    if (stored.empty())
      continue;
    if (!value.empty())
      value += '|';
    value += stored;
  }

  return StoreIfDifferent(key, value);
}

bool
SaveFileValue(const RowFormWidget &form, unsigned row, const char *key)
{
  const auto &df =
    static_cast<const FileDataField &>(form.GetDataField(row));
  const char *value = df.GetValue();
  return SaveFileValue(Path(value != nullptr ? value : ""), key);
}

bool
SaveFileListValue(const RowFormWidget &form, unsigned row, const char *key)
{
  const auto &df =
    static_cast<const MultiFileDataField &>(form.GetDataField(row));
  std::vector<Path> paths;
  for (const std::string &p : df.GetPathFiles())
    paths.emplace_back(p.c_str());
  return SaveFileListValue(paths, key);
}

WndProperty *
AddMultipleFiles(RowFormWidget &form, const char *caption, const char *help,
                 const char *key, FileType type)
{
  auto df = std::make_unique<MultiFileDataField>();
  df->SetFileType(type);
  FileDataField &candidates = df->GetFileDataField();
  candidates.ScanFileType(type);

  const auto stored = Profile::GetMultiplePaths(key);
  /* the field keeps a selection only among candidates: without any
     file of the type here, the stored ones would be dropped, and the
     next Save() would erase the configured list */
  if (!stored.empty() && candidates.GetNumFiles() == 0)
    for (const auto &path : stored)
      candidates.AddFile(path.c_str());

  for (const auto &path : stored)
    df->AddValue(path.c_str());

  return form.Add(caption, help, std::move(df));
}

bool
SaveStringValue(const RowFormWidget &form, unsigned row, const char *key,
                std::string &field)
{
  std::string value;
  form.SaveValue(row, value);
  if (value == field)
    return false;

  field = value;
  Profile::Set(key, field);
  return true;
}

bool
SaveEnumField(const RowFormWidget &form, unsigned row, std::uint8_t &field)
{
  const unsigned value = form.GetValueEnum(row);
  if (value == field)
    return false;

  field = std::uint8_t(value);
  return true;
}

bool
SaveEnumValue(const RowFormWidget &form, unsigned row, const char *key,
              std::uint8_t &field)
{
  if (!SaveEnumField(form, row, field))
    return false;

  Profile::SetUnsigned(key, field);
  return true;
}

bool
DurationDiffers(double field_seconds, long row_seconds) noexcept
{
  /* the default rounding mode rounds halves to even */
  return std::lrint(field_seconds) != row_seconds;
}

bool
SaveDurationValue(const RowFormWidget &form, unsigned row, const char *key,
                  double &seconds)
{
  const long value = form.GetValueDuration(row).count();
  if (!DurationDiffers(seconds, value))
    return false;

  Profile::SetInteger(key, int(value));
  seconds = double(value);
  return true;
}

void
SetDurationValueRaw(RowFormWidget &form, unsigned row, long seconds) noexcept
{
  auto &df = static_cast<DataFieldTime &>(form.GetDataField(row));
  df.SetValue(std::chrono::seconds{seconds});
  form.GetControl(row).RefreshDisplay();
}
