/* value loaders and savers of RowFormWidget */

#include "RowFormWidget.hpp"
#include "Forms/DataField/AngleDataField.hpp"
#include "Forms/DataField/Boolean.hpp"
#include "Forms/DataField/Number.hpp"
#include "Forms/DataField/RoughTimeDataField.hpp"
#include "Forms/DataField/String.hpp"
#include "Forms/DataField/Time.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

template<typename T>
static T &
Field(const RowFormWidget &form, unsigned i) noexcept
{
  auto *df = dynamic_cast<T *>(&form.GetDataField(i));
  assert(df != nullptr);
  return *df;
}

bool
RowFormWidget::GetValueBoolean(unsigned i) const noexcept
{
  return Field<DataFieldBoolean>(*this, i).GetValue();
}

int
RowFormWidget::GetValueInteger(unsigned i) const noexcept
{
  return Field<DataFieldInteger>(*this, i).GetValue();
}

double
RowFormWidget::GetValueFloat(unsigned i) const noexcept
{
  return Field<DataFieldFloat>(*this, i).GetValue();
}

unsigned
RowFormWidget::GetValueEnum(unsigned i) const noexcept
{
  return Field<DataFieldEnum>(*this, i).GetValue();
}

Angle
RowFormWidget::GetValueAngle(unsigned i) const noexcept
{
  return Field<AngleDataField>(*this, i).GetValue();
}

std::chrono::seconds
RowFormWidget::GetValueDuration(unsigned i) const noexcept
{
  return Field<DataFieldTime>(*this, i).GetValue();
}

void
RowFormWidget::LoadValue(unsigned i, const char *text) noexcept
{
  Field<DataFieldString>(*this, i).SetValue(text != nullptr ? text : "");
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValue(unsigned i, bool value) noexcept
{
  Field<DataFieldBoolean>(*this, i).SetValue(value);
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValue(unsigned i, int value) noexcept
{
  Field<DataFieldInteger>(*this, i).SetValue(value);
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValue(unsigned i, double value) noexcept
{
  Field<DataFieldFloat>(*this, i).SetValue(value);
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValue(unsigned i, double system_value,
                         UnitGroup group) noexcept
{
  GetControl(i).SetValueUserUnit(system_value, group);
}

void
RowFormWidget::LoadValue(unsigned i, std::chrono::seconds value) noexcept
{
  Field<DataFieldTime>(*this, i).SetValue(value);
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValue(unsigned i, Angle value) noexcept
{
  Field<AngleDataField>(*this, i).SetValue(AngleDataField::Import(value));
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValueRoughTime(unsigned i, std::uint16_t minutes) noexcept
{
  Field<RoughTimeDataField>(*this, i).SetValue(minutes);
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValueEnum(unsigned i, unsigned id) noexcept
{
  Field<DataFieldEnum>(*this, i).SetValue(id);
  GetControl(i).RefreshDisplay();
}

void
RowFormWidget::LoadValueEnum(unsigned i, const char *name) noexcept
{
  if (Field<DataFieldEnum>(*this, i).SetValueByName(name))
    GetControl(i).RefreshDisplay();
}

bool
RowFormWidget::SaveValueBoolean(unsigned i, bool &value,
                                bool negated) const noexcept
{
  bool v = GetValueBoolean(i);
  if (negated)
    v = !v;
  if (v == value)
    return false;
  value = v;
  return true;
}

bool
RowFormWidget::SaveValueBooleanToProfile(unsigned i, const char *key,
                                         bool &value, bool negated) const
{
  if (!SaveValueBoolean(i, value, negated))
    return false;
  Profile::GetMap().SetBool(key, value);
  return true;
}

bool
RowFormWidget::SaveValueEnumToProfile(unsigned i, const char *key,
                                      unsigned &value) const
{
  if (!SaveValueEnum(i, value))
    return false;
  Profile::GetMap().SetUnsigned(key, value);
  return true;
}

bool
RowFormWidget::SaveValueInteger(unsigned i, int &value) const noexcept
{
  const int v = GetValueInteger(i);
  if (v == value)
    return false;
  value = v;
  return true;
}

bool
RowFormWidget::SaveValueUnsigned(unsigned i, unsigned &value) const noexcept
{
  const int v = GetValueInteger(i);
  if (v < 0 || unsigned(v) == value)
    return false;
  value = unsigned(v);
  return true;
}

bool
RowFormWidget::SaveValueEnum(unsigned i, unsigned &value) const noexcept
{
  const unsigned v = GetValueEnum(i);
  if (v == value)
    return false;
  value = v;
  return true;
}

bool
RowFormWidget::SaveValueDouble(unsigned i, double &value) const noexcept
{
  const double v = GetValueFloat(i);
  if (v == value && !std::isnan(v))
    return false;
  value = v;
  return true;
}

bool
UserUnitDiffers(double row_value, double step, double stored_system_value,
                Unit unit) noexcept
{
  const double stored = Units::ToUserUnit(stored_system_value, unit);
  return std::fabs(row_value - stored) >= step / 100;
}

bool
RowFormWidget::SaveValueUserUnit(unsigned i, double &system_value,
                                 UnitGroup group) const noexcept
{
  const auto &df = Field<DataFieldFloat>(*this, i);
  const Unit unit = Units::GetUserUnitByGroup(group);
  /* a unit round trip must not rewrite an unchanged setting */
  if (!UserUnitDiffers(df.GetValue(), df.GetStep(), system_value, unit))
    return false;
  system_value = Units::ToSysUnit(df.GetValue(), unit);
  return true;
}

bool
RowFormWidget::SaveValueUserUnitToProfile(unsigned i, const char *key,
                                          double &system_value,
                                          UnitGroup group) const
{
  if (!SaveValueUserUnit(i, system_value, group))
    return false;
  Profile::GetMap().SetDouble(key, system_value);
  return true;
}

bool
RowFormWidget::SaveValueDuration(unsigned i,
                                 std::chrono::seconds &value) const noexcept
{
  const auto v = GetValueDuration(i);
  if (v == value)
    return false;
  value = v;
  return true;
}

bool
RowFormWidget::SaveValueDurationToProfile(unsigned i, const char *key,
                                          std::chrono::seconds &value) const
{
  if (!SaveValueDuration(i, value))
    return false;
  Profile::GetMap().SetUnsigned(key, unsigned(std::max<std::int64_t>(value.count(), 0)));
  return true;
}

bool
RowFormWidget::SaveValueDurationToProfile(unsigned i, const char *key,
                                          unsigned &seconds) const
{
  std::chrono::seconds value{seconds};
  if (!SaveValueDuration(i, value))
    return false;
  seconds = unsigned(std::max<std::int64_t>(value.count(), 0));
  Profile::GetMap().SetUnsigned(key, seconds);
  return true;
}

bool
RowFormWidget::SaveValueRoughTime(unsigned i,
                                  std::uint16_t &minutes) const noexcept
{
  const std::uint16_t v = Field<RoughTimeDataField>(*this, i).GetValue();
  if (v == minutes)
    return false;
  minutes = v;
  return true;
}

bool
RowFormWidget::SaveValueAngle(unsigned i, Angle &value) const noexcept
{
  const unsigned degrees = Field<AngleDataField>(*this, i).GetIntegerValue();
  if (degrees == AngleDataField::Import(value))
    return false;
  value = Angle::Degrees(double(degrees));
  return true;
}

bool
RowFormWidget::SaveValueText(unsigned i, char *buffer,
                             std::size_t size) const noexcept
{
  const char *text = GetDataField(i).GetAsString();
  if (text == nullptr || size == 0)
    return false;

  char copy[1024];
  CopyTruncateString(copy, std::min(size, sizeof(copy)), text);
  if (std::strcmp(copy, buffer) == 0)
    return false;

  std::strcpy(buffer, copy);
  return true;
}

bool
RowFormWidget::SaveValueTextToProfile(unsigned i, const char *key,
                                      char *buffer, std::size_t size) const
{
  if (!SaveValueText(i, buffer, size))
    return false;
  Profile::GetMap().SetString(key, buffer);
  return true;
}

bool
RowFormWidget::SaveValue(unsigned i, std::string &value) const noexcept
{
  const char *text = GetDataField(i).GetAsString();
  if (text == nullptr || value == text)
    return false;

  try {
    value = text;
  } catch (const std::bad_alloc &) {
    LogString("SaveValue: allocation failed storing string value");
    return false;
  }
  return true;
}
