#include "Labels.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/List/ListPicker.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cstdlib>
#include <cstring>

static void
Put(char buffer[64], const std::string &text) noexcept
{
  CopyTruncateString(buffer, 64, text);
}

static const char *
Auto() noexcept
{
  return TranslateText("AUTO:");
}

void
FormatUtcHourLabel(char buffer[64], bool automatic, unsigned hour,
                   const char *relative) noexcept
{
  if (relative == nullptr)
    relative = "";
  if (automatic)
    Put(buffer, fmt::sprintf("%s %02u:00 UTC (%s)", Auto(), hour, relative));
  else
    Put(buffer, fmt::sprintf("%02u:00 UTC (%s)", hour, relative));
}

void
FormatLocalTimeLabel(char buffer[64], bool automatic, bool valid,
                     unsigned hour, unsigned minute,
                     const char *relative) noexcept
{
  if (relative == nullptr)
    relative = "";
  if (!valid)
    Put(buffer, Auto());
  else if (automatic)
    Put(buffer, fmt::sprintf("%s %02u:%02u (%s)", Auto(), hour, minute,
                             relative));
  else
    Put(buffer, fmt::sprintf("%02u:%02u (%s)", hour, minute, relative));
}

void
FormatRelativeTime(char *buffer, std::size_t size, int minutes) noexcept
{
  if (buffer == nullptr || size == 0)
    return;
  const int a = std::abs(minutes);
  CopyTruncateString(buffer, size,
                     fmt::format("{}{}:{:02d}", minutes < 0 ? "-" : "+",
                                 a / 60, a % 60));
}

void
AppendNoDataMark(char dst[64], const char *text, bool has_data) noexcept
{
  if (text == nullptr || *text == 0) {
    dst[0] = 0;
    return;
  }
  if (has_data)
    Put(dst, text);
  else
    Put(dst, fmt::sprintf("%s  %s", text, TranslateText("[no data]")));
}

void
FormatLevelLabel(char buffer[64], const char *format, unsigned hpa,
                 int metres) noexcept
{
  Put(buffer, fmt::sprintf(format, hpa, metres));
}

void
FormatTwoTexts(char buffer[64], const char *format, const char *text1,
               const char *text2) noexcept
{
  Put(buffer, fmt::sprintf(format, text1 != nullptr ? text1 : "",
                           text2 != nullptr ? text2 : ""));
}

std::pair<int, unsigned>
ShowWeatherComboPicker(const char *caption, DataFieldEnum &field,
                       bool with_now, const char *extra_button,
                       bool select_auto)
{
  const char *auto_text = TranslateTextInContext("Weather control", "Auto");
  if (auto_text == nullptr || *auto_text == 0)
    auto_text = "Auto";

  ComboList list;
  list.Append(-1, "Auto", auto_text);
  const unsigned extra = with_now ? 2 : 1;
  if (with_now)
    list.Append(-2, "Now", TranslateText("Now"));
  for (std::size_t i = 0; i < field.Count(); ++i) {
    const auto &e = field[i];
    list.Append(int(e.id), e.name, e.GetDisplayString(),
                e.help ? std::string_view{*e.help} : std::string_view{});
  }
  list.current_index = select_auto ? 0 : int(extra + field.GetSelectedIndex());

  const int i = ComboPicker(caption, list, nullptr, false, extra_button);
  if (i == -2 && extra_button != nullptr)
    return {4, 0};
  if (i < 0 || std::size_t(i) >= list.size())
    return {0, 0};
  if (i == 0)
    return {1, 0};
  if (with_now && i == 1)
    return {2, 0};
  return {3, unsigned(i) - extra};
}

void
SetSingleChoiceRow(WndProperty *row, const char *text, bool enabled)
{
  if (row == nullptr)
    return;
  auto *df = dynamic_cast<DataFieldEnum *>(row->GetDataField());
  if (df != nullptr) {
    df->ClearChoices();
    df->AddChoice(0, text != nullptr ? text : "");
    df->SetValue(0);
  }
  row->SetEnabled(enabled);
  row->RefreshDisplay();
}
