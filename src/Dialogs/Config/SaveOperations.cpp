#include "SaveOperations.hpp"

#include "Forms/RowForm/RowFormWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/DataPath.hpp"

#include <cmath>
#include <cstdio>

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
