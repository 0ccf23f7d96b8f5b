#include "FlarmColors.hpp"
#include "FlarmDatabases.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr std::array<const char *, 4> KEYS{
  "FriendsGreen", "FriendsBlue", "FriendsYellow", "FriendsMagenta",
};

/* caller holds the lock */
void
SetColorLocked(FlarmDatabases &db, FlarmId id, FlarmColor color)
{
  if (color == FlarmColor::NONE)
    db.colors.erase(id);
  else
    db.colors.insert_or_assign(id, color);
}

} // namespace

FlarmColor
LookupFlarmColor(const FlarmDatabases &db, FlarmId id) noexcept
{
  std::shared_lock lock{db.mutex};

  if (const auto i = db.colors.find(id);
      i != db.colors.end() && i->second != FlarmColor::NONE)
    return i->second;

  if (id.IsDefined() && id == db.team_mate)
    return FlarmColor::GREEN;

  return FlarmColor::NONE;
}

FlarmColor
LookupFlarmColor(FlarmId id) noexcept
{
  const auto db = GetFlarmDatabases();
  return db != nullptr ? LookupFlarmColor(*db, id) : FlarmColor::NONE;
}

void
SetFlarmColor(FlarmDatabases &db, FlarmId id, FlarmColor color)
{
  std::unique_lock lock{db.mutex};
  SetColorLocked(db, id, color);
}

void
SetFlarmColor(FlarmId id, FlarmColor color)
{
  EnsureFlarmDatabasesLoaded();
  if (const auto db = GetFlarmDatabases())
    SetFlarmColor(*db, id, color);
}

void
LoadFlarmColors(const ProfileMap &profile, FlarmDatabases &db)
{
  std::unique_lock lock{db.mutex};

  for (std::size_t i = 0; i < KEYS.size(); ++i) {
    const char *p = profile.Get(KEYS[i]);
    if (p == nullptr)
      continue;

    const auto color = static_cast<FlarmColor>(i + 1);
    while (true) {
      char *endptr;
      const FlarmId id = FlarmId::Parse(p, &endptr);
      if (id.IsDefined())
        SetColorLocked(db, id, color);

      p = std::strchr(endptr, ',');
      if (p == nullptr)
        break;
      ++p;
    }
  }
}

void
SaveFlarmColors(ProfileMap &profile, const FlarmDatabases &db)
{
  std::array<std::string, KEYS.size()> texts;

  {
    std::shared_lock lock{db.mutex};
    for (const auto &[id, color] : db.colors) {
      const unsigned c = static_cast<unsigned>(color);
      if (c < 1 || c > KEYS.size())
        continue;

      auto &text = texts[c - 1];
      text += id.Format();
      text += ',';
    }
  }

  for (std::size_t i = 0; i < KEYS.size(); ++i)
    profile.Set(KEYS[i], texts[i]);
}

void
SaveFlarmColors()
{
  if (const auto db = GetFlarmDatabases())
    SaveFlarmColors(Profile::GetMap(), *db);
}
