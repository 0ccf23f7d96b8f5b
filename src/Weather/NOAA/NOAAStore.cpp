#include "NOAAStore.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstring>
#include <string>

bool
IsValidStationCode(const char *code) noexcept
{
  for (unsigned i = 0; i < 4; ++i) {
    const char c = code[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9')))
      return false;
  }
  return code[4] == 0;
}

const char *
CheckNewStationCode(const char *code) noexcept
{
  if (strlen(code) != 4)
    return N_("Please enter the FOUR letter code of the desired station.");
  if (!IsValidStationCode(code))
    return N_("Please enter four letters or digits only (ICAO station code).");
  return nullptr;
}

NOAAStore::Item &
NOAAStore::AddStation(const char *code) noexcept
{
  Item &item = stations.emplace_back();
  unsigned i = 0;
  for (; i < 4 && code[i] != 0; ++i) {
    char c = code[i];
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
    item.code[i] = c;
  }
  item.code[i] = 0;
  item.metar.content[0] = item.metar.decoded[0] = 0;
  item.taf.content[0] = 0;
  item.parsed_metar.ClearFlags();
  return item;
}

void
NOAAStore::Remove(const Item &item) noexcept
{
  stations.remove_if([&item](const Item &i) { return &i == &item; });
}

NOAAStore::Item *
NOAAStore::Find(const Item *item) noexcept
{
  for (Item &i : stations)
    if (&i == item)
      return &i;
  return nullptr;
}

NOAAStore::Item *
NOAAStore::FindCode(const char *code) noexcept
{
  for (Item &i : stations)
    if (std::string_view{i.code} == code)
      return &i;
  return nullptr;
}

std::string
NOAAStore::MakeProfileValue() const
{
  std::string value;
  for (const Item &i : stations) {
    value += i.code;
    value += ',';
  }
  return value;
}

void
NOAAStore::LoadFromValue(std::string_view value) noexcept
{
  while (!value.empty()) {
    const auto comma = value.find(',');
    const std::string_view piece = value.substr(0, comma);
    if (piece.size() == 4) {
      char code[5];
      piece.copy(code, 4);
      code[4] = 0;
      if (IsValidStationCode(code))
        AddStation(code);
    }
    if (comma == value.npos)
      break;
    value.remove_prefix(comma + 1);
  }
}

void
NOAAStore::SaveToProfile() const
{
  Profile::Set("WeatherStations", MakeProfileValue());
  Profile::Save();
}

void
NOAAStore::LoadFromProfile() noexcept
{
  if (const char *value = Profile::Get("WeatherStations"))
    LoadFromValue(value);
}

static NOAAStore *noaa_store;

NOAAStore *
GetNOAAStore() noexcept
{
  return noaa_store;
}

void
SetNOAAStore(NOAAStore *store) noexcept
{
  noaa_store = store;
}
