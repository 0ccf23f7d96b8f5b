#include "FlarmDetails.hpp"
#include "Foundation/OS/Translation.hpp"
#include "FlarmDatabases.hpp"
#include "Foundation/Util/StringStrip.hpp"
#include "Foundation/Util/UTF8.hpp"

const char *
GetFlarmDetailsSourceName(FlarmDetailsRecord::Source source) noexcept
{
  switch (source) {
  case FlarmDetailsRecord::Source::UNRESOLVED:
    return N_("Unresolved");
  case FlarmDetailsRecord::Source::FLARM_MESSAGING:
    return N_("Flarm Messaging");
  case FlarmDetailsRecord::Source::FLARMNET:
    return "FLARMnet";
  }

  return N_("Unknown");
}

namespace {

/* caller holds db.mutex (shared) */
std::optional<std::string>
LookupCallsignLocked(const FlarmDatabases &db, FlarmId id,
                     const std::optional<FlarmMessagingRecord> &messaging)
{
  if (!id.IsDefined())
    return std::nullopt;

  if (const char *name = db.names.Get(id))
    return std::string{name};

  if (messaging) {
    const std::string &cs = messaging->callsign;
    if (!cs.empty() && cs != "undefined" && !StripString(cs).empty() &&
        ValidateUTF8View(cs))
      return cs;
  }

  if (const auto *record = db.flarmnet.Find(id))
    return std::string{record->callsign};

  return std::nullopt;
}

} // namespace

namespace FlarmDetails {

std::optional<std::string>
LookupCallsign(const FlarmDatabases &db, FlarmId id)
{
  if (!id.IsDefined())
    return std::nullopt;

  const auto messaging = db.messaging.Find(id);
  std::shared_lock lock{db.mutex};
  return LookupCallsignLocked(db, id, messaging);
}

std::optional<std::string>
LookupCallsign(FlarmId id)
{
  const auto db = GetFlarmDatabases();
  if (db == nullptr)
    return std::nullopt;
  return LookupCallsign(*db, id);
}

FlarmDetailsRecord
LookupRecord(const FlarmDatabases &db, FlarmId id)
{
  FlarmDetailsRecord result;
  if (!id.IsDefined())
    return result;

  const auto messaging = db.messaging.Find(id);
  std::shared_lock lock{db.mutex};

  if (auto cs = LookupCallsignLocked(db, id, messaging))
    result.callsign = std::move(*cs);

  if (messaging) {
    result.source = FlarmDetailsRecord::Source::FLARM_MESSAGING;
    result.pilot = messaging->pilot;
    result.plane_type = messaging->plane_type;
    result.registration = messaging->registration;
    if (messaging->frequency.IsValid())
      result.frequency = messaging->frequency;
  } else if (const auto *record = db.flarmnet.Find(id)) {
    result.source = FlarmDetailsRecord::Source::FLARMNET;
    if (!record->pilot.empty())
      result.pilot = record->pilot;
    if (!record->plane_type.empty())
      result.plane_type = record->plane_type;
    if (!record->registration.empty())
      result.registration = record->registration;
    /* many entries repeat the registration in the airfield column */
    if (!record->airfield.empty() &&
        (record->registration.empty() ||
         std::string_view{record->airfield} != record->registration))
      result.airfield = record->airfield;
    if (record->frequency.IsValid())
      result.frequency = record->frequency;
  }

  if (const char *name = db.names.Get(id))
    result.callsign = name;

  return result;
}

FlarmDetailsRecord
LookupRecord(FlarmId id)
{
  const auto db = GetFlarmDatabases();
  if (db == nullptr)
    return {};
  return LookupRecord(*db, id);
}

FlarmId
LookupId(const FlarmDatabases &db, std::string_view name) noexcept
{
  std::shared_lock lock{db.mutex};

  if (const FlarmId id = db.names.Find(name); id.IsDefined())
    return id;

  return db.flarmnet.FindByCallSign(name).value_or(FlarmId::Undefined());
}

FlarmId
LookupId(std::string_view name) noexcept
{
  const auto db = GetFlarmDatabases();
  return db != nullptr ? LookupId(*db, name) : FlarmId::Undefined();
}

std::size_t
FindIdsByName(const FlarmDatabases &db, std::string_view name,
              std::span<FlarmId> dest) noexcept
{
  std::shared_lock lock{db.mutex};
  const std::size_t n = db.names.FindIds(name, dest);
  return n + db.flarmnet.FindIdsByCallSign(name, dest.subspan(n));
}

std::size_t
FindIdsByName(std::string_view name, std::span<FlarmId> dest) noexcept
{
  const auto db = GetFlarmDatabases();
  return db != nullptr ? FindIdsByName(*db, name, dest) : 0;
}

bool
SetName(FlarmDatabases &db, FlarmId id, std::string_view name)
{
  std::unique_lock lock{db.mutex};
  return db.names.Set(id, name);
}

bool
SetName(FlarmId id, std::string_view name)
{
  EnsureFlarmDatabasesLoaded();
  const auto db = GetFlarmDatabases();
  return db != nullptr && SetName(*db, id, name);
}

} // namespace FlarmDetails
