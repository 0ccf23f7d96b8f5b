#include "FlarmNameDatabase.hpp"

#include <algorithm>

std::vector<FlarmNameDatabase::Record>::const_iterator
FlarmNameDatabase::FindRecord(FlarmId id) const noexcept
{
  if (!id.IsDefined())
    return records.end();

  return std::find_if(records.begin(), records.end(),
                      [id](const Record &r) { return r.id == id; });
}

const char *
FlarmNameDatabase::Get(FlarmId id) const noexcept
{
  const auto i = FindRecord(id);
  return i != records.end() ? i->name.c_str() : nullptr;
}

FlarmId
FlarmNameDatabase::Find(std::string_view name) const noexcept
{
  for (const auto &r : records)
    if (r.name == name)
      return r.id;

  return FlarmId::Undefined();
}

std::size_t
FlarmNameDatabase::FindIds(std::string_view name,
                           std::span<FlarmId> dest) const noexcept
{
  std::size_t n = 0;
  for (const auto &r : records) {
    if (n >= dest.size())
      break;

    if (r.name == name)
      dest[n++] = r.id;
  }

  return n;
}

bool
FlarmNameDatabase::Set(FlarmId id, std::string_view name)
{
  if (!id.IsDefined())
    return false;

  if (name.empty()) {
    Remove(id);
    return true;
  }

  const auto i = FindRecord(id);
  if (i != records.end()) {
    records[i - records.begin()].name = name;
    return true;
  }

  records.push_back({id, name});
  return true;
}

bool
FlarmNameDatabase::Remove(FlarmId id) noexcept
{
  const auto i = FindRecord(id);
  if (i == records.end())
    return false;

  /* erase keeps the order of the others */
  records.erase(i);
  return true;
}
