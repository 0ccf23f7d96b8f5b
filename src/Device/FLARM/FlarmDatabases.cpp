#include "FlarmDatabases.hpp"
#include "FlarmColors.hpp"
#include "FlarmNameFile.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <exception>

using namespace std::chrono_literals;

namespace {

constexpr const char *NAMES_FILE = "zeplor-flarm.txt";
constexpr const char *MESSAGING_FILE = "flarm-msg-data.csv";

constexpr std::chrono::steady_clock::duration MESSAGING_SAVE_INTERVAL = 300s;

/* guards #instance; never held while reading files */
std::mutex instance_mutex;
std::shared_ptr<FlarmDatabases> instance;

/** serialises loads (first use and reload) */
std::mutex load_mutex;

void
ReadNamesFile(FlarmDatabases &db)
{
  LogString("OpenFLARMDetails");

  const auto path = FindDataFile(FileType::FLARMDATA, NAMES_FILE);
  if (path.IsNull() || !File::Exists(path))
    return;

  try {
    FileReader file(path);
    BufferedReader reader(file);
    ReadFlarmNameFile(reader, db.names, path.c_str());
  } catch (...) {
    LogError(std::current_exception());
    db.names_file_unreadable = true;
  }
}

void
ReadMessagingFile(FlarmDatabases &db)
{
  LogString("OpenFLARMMessages");

  const auto path = FindDataFile(FileType::FLARMDATA, MESSAGING_FILE);
  if (!path.IsNull() && File::Exists(path)) {
    try {
      FileReader file(path);
      BufferedReader reader(file);
      const unsigned n = ReadFlarmMessagingFile(reader, db.messaging,
                                                path.c_str());
      if (n > 0)
        LogPrintf("%u FLARM messaging records found", n);
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  db.messaging.MarkSaved();
}

void
ReadFlarmNet(FlarmDatabases &db, const ProfileMap &profile)
{
  AllocatedPath path;
  try {
    path = profile.GetPath("FlarmFile");
  } catch (...) {
    LogError(std::current_exception());
    return;
  }

  if (path.IsNull())
    return;

  const unsigned n = LoadFlarmNetFile(path, db.flarmnet);
  if (n > 0)
    LogPrintf("FLARMnet IDs found: %u", n);
}

void
Publish(std::shared_ptr<FlarmDatabases> db) noexcept
{
  std::shared_ptr<FlarmDatabases> old;
  {
    const std::lock_guard lock{instance_mutex};
    old = std::exchange(instance, std::move(db));
  }
  /* the old instance dies here or with its last user, outside the lock */
}

} // namespace

std::shared_ptr<FlarmDatabases>
GetFlarmDatabases() noexcept
{
  const std::lock_guard lock{instance_mutex};
  return instance;
}

std::shared_ptr<FlarmDatabases>
ReadFlarmDatabases(const ProfileMap &profile)
{
  auto db = std::make_shared<FlarmDatabases>();
  ReadNamesFile(*db);
  ReadMessagingFile(*db);
  ReadFlarmNet(*db, profile);
  LoadFlarmColors(profile, *db);
  return db;
}

void
LoadFlarmDatabases()
{
  const std::lock_guard load_lock{load_mutex};

  const auto old = GetFlarmDatabases();
  if (old != nullptr && old->messaging.IsChanged()) {
    /* what arrived since the last save would be lost by the reload */
    try {
      const std::lock_guard save_lock{old->messaging_save_mutex};
      SaveFlarmMessagingFile(old->messaging);
    } catch (...) {
      LogError(std::current_exception());
    }
  }

  auto db = ReadFlarmDatabases(Profile::GetMap());

  if (old == nullptr) {
    /* nobody reads an instance that does not exist yet */
    Publish(std::move(db));
    return;
  }

  {
    std::shared_lock lock{old->mutex};
    db->colors = old->colors;
    db->team_mate = old->team_mate;
  }

  suspend_merge_thread();
  Publish(std::move(db));
  resume_merge_thread();
}

void
EnsureFlarmDatabasesLoaded()
{
  if (GetFlarmDatabases() != nullptr)
    return;

  const std::lock_guard load_lock{load_mutex};
  if (GetFlarmDatabases() != nullptr)
    return;

  Publish(ReadFlarmDatabases(Profile::GetMap()));
}

void
UnloadFlarmDatabases() noexcept
{
  Publish(nullptr);
}

void
SaveFlarmNames() noexcept
{
  const auto db = GetFlarmDatabases();
  if (db == nullptr)
    return;

  try {
    if (db->names_file_unreadable)
      throw std::runtime_error("The FLARM names file could not be read; "
                               "not overwritten");

    const auto path = GetLocalFilePath(FileType::FLARMDATA, NAMES_FILE);
    FileOutputStream file(path);
    BufferedOutputStream out(file);
    {
      std::shared_lock lock{db->mutex};
      WriteFlarmNameFile(out, db->names);
    }
    out.Flush();
    file.Commit();
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
SaveFlarmMessagingIfChanged(FlarmDatabases &db,
                            std::chrono::steady_clock::time_point now) noexcept
{
  const std::lock_guard lock{db.messaging_save_mutex};

  if (now - db.last_messaging_save < MESSAGING_SAVE_INTERVAL ||
      !db.messaging.IsChanged())
    return;

  try {
    SaveFlarmMessagingFile(db.messaging);
  } catch (...) {
    LogError(std::current_exception());
  }

  /* also after a failure: retrying on every message would hammer a
     broken disk */
  db.last_messaging_save = now;
}

void
UpdateFlarmMessaging(FlarmDatabases &db, const FlarmMessagingRecord &message,
                     std::chrono::steady_clock::time_point now) noexcept
{
  try {
    db.messaging.Update(message);
  } catch (...) {
    LogError(std::current_exception());
    return;
  }

  SaveFlarmMessagingIfChanged(db, now);
}

void
UpdateFlarmMessaging(const FlarmMessagingRecord &message) noexcept
{
  if (const auto db = GetFlarmDatabases())
    UpdateFlarmMessaging(*db, message, std::chrono::steady_clock::now());
}

void
SaveFlarmMessagingAtExit() noexcept
{
  const auto db = GetFlarmDatabases();
  if (db == nullptr)
    return;

  try {
    const std::lock_guard lock{db->messaging_save_mutex};
    SaveFlarmMessagingFile(db->messaging);
  } catch (...) {
    LogError(std::current_exception());
  }
}

void
SetFlarmTeamMate(FlarmId id) noexcept
{
  if (const auto db = GetFlarmDatabases()) {
    std::unique_lock lock{db->mutex};
    db->team_mate = id;
  }
}
