#include "Edit.hpp"
#include "Editors.hpp"
#include "Date.hpp"
#include "GeoPointDataField.hpp"
#include "Number.hpp"
#include "RoughTimeDataField.hpp"
#include "String.hpp"
#include "Forms/Dialog/MessageBox.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void
DataFieldEditors::DefaultShowHelp(const char *caption, const char *text)
{
  ShowMessageBox(text, caption, MB_OK);
}

unsigned
CountDecimalDigits(unsigned long long n) noexcept
{
  unsigned digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

static bool
EditString(const char *caption, DataFieldString &df)
{
  char buffer[512];
  CopyTruncateString(buffer, sizeof(buffer), df.GetValue());

  DataFieldEditors::AllowedCharacters allowed;
  if (df.GetType() == DataField::Type::Prefix)
    allowed = static_cast<PrefixDataField &>(df).GetAllowedCharactersFunction();

  if (!DataFieldEditors::text_entry(caption, buffer, sizeof(buffer), allowed))
    return false;

  df.ModifyValue(buffer);
  return true;
}

static bool
EditInteger(const char *caption, DataFieldInteger &df)
{
  const int min = df.GetMin(), max = df.GetMax();
  const bool sign = min < 0;
  const unsigned long long magnitude = sign
    ? std::max(std::llabs((long long)max), -(long long)min)
    : (unsigned long long)std::max(max, 0);
  const unsigned digits = CountDecimalDigits(magnitude);

  int value = df.GetValue();
  if (!DataFieldEditors::number_entry(caption, value, digits, sign))
    return false;

  /* through the clamping setter: a typed number never leaves the range */
  df.SetAsInteger(value);
  return true;
}

bool
EditDataFieldByType(const char *caption, DataField &df,
                    const char *help_text)
{
  using Type = DataField::Type;

  if (df.GetType() == Type::File)
    return DataFieldEditors::file_picker(caption, df, help_text, true);

  if (df.GetType() == Type::MultiFile)
    return DataFieldEditors::multi_file_picker(caption, df, help_text);

  if (df.SupportsCombolist())
    return DataFieldEditors::combo_picker(caption, df, help_text);

  switch (df.GetType()) {
  case Type::String:
  case Type::Prefix:
    return EditString(caption, static_cast<DataFieldString &>(df));

  case Type::Integer:
    return EditInteger(caption, static_cast<DataFieldInteger &>(df));

  case Type::RoughTime: {
    auto &rt = static_cast<RoughTimeDataField &>(df);
    std::uint16_t value = rt.GetValue();
    if (!DataFieldEditors::time_entry(caption, value, rt.GetUTCOffset(), true))
      return false;
    rt.ModifyValue(value);
    return true;
  }

  case Type::GeoPoint: {
    auto &gp = static_cast<GeoPointDataField &>(df);
    GeoPoint value = gp.GetValue();
    if (!DataFieldEditors::geo_point_entry(caption, value,
                                           gp.GetCoordinateFormat()))
      return false;
    gp.ModifyValue(value);
    return true;
  }

  case Type::Date: {
    auto &d = static_cast<DataFieldDate &>(df);
    BrokenDate value = d.GetValue();
    if (!DataFieldEditors::date_entry(caption, value, true))
      return false;
    /* notified like every other edit, so that listeners see the change */
    d.ModifyValue(value);
    return true;
  }

  default:
    return false;
  }
}

bool
EditFloatAsWholeNumber(const char *caption, DataFieldFloat &df)
{
  const double v = df.GetValue();
  int value = v > 0 ? int(std::lround(std::min(v, 2e9))) : 0;

  const double top = std::max(v, df.GetMax());
  const unsigned digits = std::clamp(
    CountDecimalDigits(top > 0 ? (unsigned long long)std::min(top, 1e18) : 0),
    1u, 8u);

  if (!DataFieldEditors::number_entry(caption, value, digits, false))
    return false;

  df.SetAsFloat(double(value));
  return true;
}
