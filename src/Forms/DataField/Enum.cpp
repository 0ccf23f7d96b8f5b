#include "Enum.hpp"
#include "Foundation/OS/Translation.hpp"

#include <algorithm>
#include <cstring>
#include <locale>

bool
DataFieldEnum::AddChoice(unsigned id, const char *name,
                         const char *display_string, const char *help)
{
  if (name == nullptr)
    return false;

  Entry &e = entries.emplace_back();
  e.id = id;
  e.name = name;
  if (display_string != nullptr)
    e.display_string = display_string;
  if (help != nullptr)
    e.help = help;
  return true;
}

unsigned
DataFieldEnum::AppendChoice(const char *name, const char *display_string,
                            const char *help)
{
  const unsigned id = unsigned(entries.size());
  AddChoice(id, name, display_string, help);
  return id;
}

void
DataFieldEnum::AddChoices(const StaticEnumChoice *list)
{
  for (; list->display_string != nullptr; ++list) {
    if (*list->display_string == 0)
      continue;
    AddChoice(list->id, TranslateText(list->display_string), nullptr,
              list->help != nullptr ? TranslateText(list->help) : nullptr);
  }
}

void
DataFieldEnum::AddChoices(const char *const *names)
{
  for (unsigned id = 0; names[id] != nullptr; ++id)
    if (*names[id] != 0)
      AddChoice(id, names[id]);
}

int
DataFieldEnum::FindById(unsigned id) const noexcept
{
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].id == id)
      return int(i);
  return -1;
}

int
DataFieldEnum::FindByName(const char *name) const noexcept
{
  if (name == nullptr)
    return -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name)
      return int(i);
  return -1;
}

void
DataFieldEnum::Select(std::size_t i, bool notify) noexcept
{
  if (i == selected)
    return;
  selected = i;
  if (notify)
    Modified();
}

unsigned
DataFieldEnum::GetValue() const noexcept
{
  return selected < entries.size() ? entries[selected].id : 0;
}

void
DataFieldEnum::SetValue(unsigned id) noexcept
{
  if (int i = FindById(id); i >= 0)
    Select(std::size_t(i), false);
}

bool
DataFieldEnum::SetValueByName(const char *name) noexcept
{
  const int i = FindByName(name);
  if (i < 0)
    return false;
  Select(std::size_t(i), false);
  return true;
}

bool
DataFieldEnum::ModifyValue(unsigned id) noexcept
{
  const int i = FindById(id);
  if (i < 0)
    return false;
  Select(std::size_t(i), true);
  return true;
}

bool
DataFieldEnum::ModifyValueByName(const char *name) noexcept
{
  const int i = FindByName(name);
  if (i < 0)
    return false;
  Select(std::size_t(i), true);
  return true;
}

unsigned
DataFieldEnum::SetStringAutoAdd(const char *name)
{
  if (name == nullptr || *name == 0)
    return 0xFFFFFFFF;

  int i = FindByName(name);
  if (i < 0) {
    AppendChoice(name);
    i = int(entries.size() - 1);
  }
  Select(std::size_t(i), false);
  return entries[std::size_t(i)].id;
}

static const std::locale &
UserLocale() noexcept
{
  static const std::locale locale = []() noexcept {
    try {
      return std::locale("");
    } catch (...) {
      return std::locale::classic();
    }
  }();
  return locale;
}

bool
CollateLess(const std::string &a, const std::string &b) noexcept
{
  const auto &collate = std::use_facet<std::collate<char>>(UserLocale());
  return collate.compare(a.data(), a.data() + a.size(),
                         b.data(), b.data() + b.size()) < 0;
}

void
DataFieldEnum::Sort(std::size_t first)
{
  if (first >= entries.size())
    return;

  /* the selection follows its entry */
  const bool has_selection = selected < entries.size();
  const unsigned selected_id = has_selection ? entries[selected].id : 0;
  const std::string selected_name = has_selection
    ? entries[selected].name : std::string();

  std::stable_sort(entries.begin() + std::ptrdiff_t(first), entries.end(),
                   [](const Entry &a, const Entry &b) {
                     return CollateLess(a.GetDisplayString(),
                                        b.GetDisplayString());
                   });

  if (has_selection)
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].id == selected_id && entries[i].name == selected_name) {
        selected = i;
        break;
      }
}

void
DataFieldEnum::Inc() noexcept
{
  if (selected + 1 < entries.size())
    Select(selected + 1, true);
}

void
DataFieldEnum::Dec() noexcept
{
  if (selected > 0 && selected < entries.size() + 1)
    Select(selected - 1, true);
}

const char *
DataFieldEnum::GetAsString() const noexcept
{
  return selected < entries.size() ? entries[selected].name.c_str() : "";
}

const char *
DataFieldEnum::GetAsDisplayString() const noexcept
{
  return selected < entries.size()
    ? entries[selected].GetDisplayString().c_str()
    : "";
}

ComboList
DataFieldEnum::CreateComboList(const char *) const
{
  ComboList list;
  for (const Entry &e : entries)
    list.Append(int(e.id), e.name, e.GetDisplayString(),
                e.help ? std::string_view(*e.help) : std::string_view());
  list.current_index = int(selected);
  return list;
}

void
DataFieldEnum::SetFromCombo(int id, const char *) noexcept
{
  ModifyValue(unsigned(id));
}
