#include "Device/FLARM/FlarmColors.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "FlarmTestUtil.hpp"
#include "FlightData/Profile/ProfileMap.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace FlarmTest;

namespace {

constexpr FlarmId ID{0xDD1234};

FlarmNetRecord
NetRecord(FlarmId id, const char *callsign, const char *registration = "",
          const char *airfield = "")
{
  FlarmNetRecord r{};
  r.id = id;
  r.pilot = "Net Pilot";
  r.plane_type = "Net Type";
  r.registration = registration;
  r.airfield = airfield;
  r.callsign = callsign;
  r.frequency = RadioFrequency::Parse("122.800");
  return r;
}

FlarmMessagingRecord
CallsignMessage(FlarmId id, std::string_view cs)
{
  FlarmMessagingRecord m{id};
  m.generation = 0;
  m.callsign = cs;
  return m;
}

} // namespace

TEST(FlarmDetails, CallsignPreference)
{
  FlarmDatabases db;
  EXPECT_FALSE(FlarmDetails::LookupCallsign(db, ID));

  db.flarmnet.Insert(NetRecord(ID, "NET"));
  EXPECT_EQ(FlarmDetails::LookupCallsign(db, ID), "NET");

  db.messaging.Update(CallsignMessage(ID, "MSG"));
  EXPECT_EQ(FlarmDetails::LookupCallsign(db, ID), "MSG");

  FlarmDetails::SetName(db, ID, "User");
  EXPECT_EQ(FlarmDetails::LookupCallsign(db, ID), "User");

  /* removing the user name shows the messaging call sign again */
  FlarmDetails::SetName(db, ID, "");
  EXPECT_EQ(FlarmDetails::LookupCallsign(db, ID), "MSG");

  /* "undefined" falls through to FLARMnet */
  db.messaging.Update(CallsignMessage(ID, "undefined"));
  EXPECT_EQ(FlarmDetails::LookupCallsign(db, ID), "NET");

  /* an empty FLARMnet call sign is still an answer; id 0 never is */
  db.flarmnet.Insert(NetRecord(FlarmId(0x77), ""));
  EXPECT_EQ(FlarmDetails::LookupCallsign(db, FlarmId(0x77)), "");
  EXPECT_FALSE(FlarmDetails::LookupCallsign(db, FlarmId(0)));
}

TEST(FlarmDetails, Record)
{
  FlarmDatabases db;
  EXPECT_EQ(FlarmDetails::LookupRecord(db, ID).source,
            FlarmDetailsRecord::Source::UNRESOLVED);

  /* FLARMnet: an airfield that only repeats the registration is dropped */
  db.flarmnet.Insert(NetRecord(ID, "NET", "D-1234", "D-1234"));
  db.flarmnet.Insert(NetRecord(FlarmId(0x55), "AB", "D-5555", "EDKA"));
  auto r = FlarmDetails::LookupRecord(db, ID);
  EXPECT_EQ(r.source, FlarmDetailsRecord::Source::FLARMNET);
  EXPECT_EQ(r.callsign, "NET");
  EXPECT_EQ(r.pilot, "Net Pilot");
  EXPECT_EQ(r.registration, "D-1234");
  EXPECT_TRUE(r.airfield.empty());
  EXPECT_EQ(r.frequency.GetKiloHertz(), 122800u);
  EXPECT_EQ(FlarmDetails::LookupRecord(db, FlarmId(0x55)).airfield, "EDKA");

  /* messaging wins, its empty fields included */
  FlarmMessagingRecord m{ID};
  m.pilot = "Msg Pilot";
  db.messaging.Insert(m);
  r = FlarmDetails::LookupRecord(db, ID);
  EXPECT_EQ(r.source, FlarmDetailsRecord::Source::FLARM_MESSAGING);
  EXPECT_EQ(r.pilot, "Msg Pilot");
  EXPECT_TRUE(r.registration.empty());
  EXPECT_TRUE(r.airfield.empty());
  EXPECT_FALSE(r.frequency.IsDefined());
  EXPECT_EQ(r.callsign, "NET");

  FlarmDetails::SetName(db, ID, "User");
  EXPECT_EQ(FlarmDetails::LookupRecord(db, ID).callsign, "User");

  EXPECT_STREQ(GetFlarmDetailsSourceName(FlarmDetailsRecord::Source::FLARMNET), "FLARMnet");
  EXPECT_STREQ(GetFlarmDetailsSourceName(FlarmDetailsRecord::Source(3)), "Unknown");
}

TEST(FlarmDetails, IdsByName)
{
  FlarmDatabases db;
  FlarmDetails::SetName(db, FlarmId(0x30), "Club");
  FlarmDetails::SetName(db, FlarmId(0x10), "Club");
  db.flarmnet.Insert(NetRecord(FlarmId(0x20), "Club"));
  db.flarmnet.Insert(NetRecord(FlarmId(0x5), "Club"));
  db.flarmnet.Insert(NetRecord(FlarmId(0x40), "AB"));

  FlarmId ids[8];
  EXPECT_EQ(FlarmDetails::FindIdsByName(db, "Club", std::span{ids, 2}), 2u);
  EXPECT_EQ(ids[0], FlarmId(0x30));
  EXPECT_EQ(ids[1], FlarmId(0x10));

  /* user names in record order, then FLARMnet in id order */
  ASSERT_EQ(FlarmDetails::FindIdsByName(db, "Club", ids), 4u);
  EXPECT_EQ(ids[2], FlarmId(0x5));
  EXPECT_EQ(ids[3], FlarmId(0x20));

  EXPECT_EQ(FlarmDetails::LookupId(db, "Club"), FlarmId(0x30));
  EXPECT_EQ(FlarmDetails::LookupId(db, "AB"), FlarmId(0x40));
  EXPECT_EQ(FlarmDetails::LookupId(db, "club"), FlarmId(0));
}

TEST(FlarmColors, ProfileKeys)
{
  ProfileMap profile;
  profile.Set("FriendsGreen", "DD1234,DD5678,");
  profile.Set("FriendsBlue", "DD5678");
  profile.Set("FriendsYellow", "xyz,A1,,0,B2");
  profile.Set("FriendsMagenta", "");

  FlarmDatabases db;
  LoadFlarmColors(profile, db);
  EXPECT_EQ(LookupFlarmColor(db, FlarmId(0xDD1234)), FlarmColor::GREEN);
  EXPECT_EQ(LookupFlarmColor(db, FlarmId(0xDD5678)), FlarmColor::BLUE);
  EXPECT_EQ(LookupFlarmColor(db, FlarmId(0xA1)), FlarmColor::YELLOW);
  EXPECT_EQ(LookupFlarmColor(db, FlarmId(0xB2)), FlarmColor::YELLOW);
  EXPECT_EQ(LookupFlarmColor(db, FlarmId(0xC3)), FlarmColor::NONE);
  EXPECT_EQ(db.colors.size(), 4u);

  SetFlarmColor(db, FlarmId(0xA1), FlarmColor::NONE);
  SetFlarmColor(db, FlarmId(0xC3), FlarmColor::MAGENTA);

  ProfileMap saved;
  SaveFlarmColors(saved, db);
  EXPECT_STREQ(saved.Get("FriendsGreen"), "DD1234,");
  EXPECT_STREQ(saved.Get("FriendsBlue"), "DD5678,");
  EXPECT_STREQ(saved.Get("FriendsYellow"), "B2,");
  EXPECT_STREQ(saved.Get("FriendsMagenta"), "C3,");

  /* what was saved loads the same colours */
  FlarmDatabases again;
  LoadFlarmColors(saved, again);
  EXPECT_EQ(again.colors, db.colors);
}

TEST(FlarmColors, TeamMate)
{
  FlarmDatabases db;
  db.team_mate = ID;
  EXPECT_EQ(LookupFlarmColor(db, ID), FlarmColor::GREEN);
  SetFlarmColor(db, ID, FlarmColor::BLUE);
  EXPECT_EQ(LookupFlarmColor(db, ID), FlarmColor::BLUE);
  EXPECT_EQ(LookupFlarmColor(db, FlarmId(0)), FlarmColor::NONE);

  /* the team mate is not a colour of its own: not saved */
  ProfileMap saved;
  SetFlarmColor(db, ID, FlarmColor::NONE);
  SaveFlarmColors(saved, db);
  EXPECT_STREQ(saved.Get("FriendsGreen"), "");
}

namespace {

class FlarmGlobalTest : public DataDirTest {};

} // namespace

TEST_F(FlarmGlobalTest, WithoutDatabases)
{
  EXPECT_FALSE(FlarmDetails::LookupCallsign(ID));
  EXPECT_EQ(FlarmDetails::LookupRecord(ID).source,
            FlarmDetailsRecord::Source::UNRESOLVED);
  EXPECT_EQ(FlarmDetails::LookupId("x"), FlarmId(0));
  FlarmId ids[2];
  EXPECT_EQ(FlarmDetails::FindIdsByName("x", ids), 0u);
  EXPECT_EQ(LookupFlarmColor(ID), FlarmColor::NONE);
  SetFlarmTeamMate(ID);
  SaveFlarmColors();
  EXPECT_FALSE(Profile::Exists("FriendsGreen"));
  EXPECT_EQ(GetFlarmDatabases(), nullptr);

  /* changing a name or a colour loads them */
  SetFlarmColor(ID, FlarmColor::YELLOW);
  ASSERT_NE(GetFlarmDatabases(), nullptr);
  EXPECT_EQ(LookupFlarmColor(ID), FlarmColor::YELLOW);
}

TEST_F(FlarmGlobalTest, ReloadKeepsSessionState)
{
  std::atomic<int> suspended{0}, resumed{0};
  decltype(suspend_merge_thread)::Scoped s{suspend_merge_thread, [&] { ++suspended; }};
  decltype(resume_merge_thread)::Scoped r{resume_merge_thread, [&] {
    EXPECT_EQ(suspended, resumed + 1);
    ++resumed;
  }};

  Profile::GetMap().Set("FriendsBlue", "A1,");
  EnsureFlarmDatabasesLoaded();
  /* nothing to replace at the first load */
  EXPECT_EQ(suspended, 0);

  const auto old = GetFlarmDatabases();
  SetFlarmColor(ID, FlarmColor::MAGENTA);
  SetFlarmTeamMate(FlarmId(0xB2));
  UpdateFlarmMessaging(*old, CallsignMessage(ID, "MSG"),
                       std::chrono::steady_clock::time_point{});
  ASSERT_TRUE(old->messaging.IsChanged());

  LoadFlarmDatabases();
  EXPECT_EQ(suspended, 1);
  EXPECT_EQ(resumed, 1);

  const auto db = GetFlarmDatabases();
  ASSERT_NE(db, old);
  EXPECT_EQ(LookupFlarmColor(ID), FlarmColor::MAGENTA);
  EXPECT_EQ(LookupFlarmColor(FlarmId(0xA1)), FlarmColor::BLUE);
  EXPECT_EQ(LookupFlarmColor(FlarmId(0xB2)), FlarmColor::GREEN);
  /* the unsaved messaging record went to the file and came back */
  EXPECT_EQ(FlarmDetails::LookupCallsign(ID), "MSG");

  /* the old instance lives on for whoever still holds it */
  EXPECT_EQ(FlarmDetails::LookupCallsign(*old, ID), "MSG");

  SaveFlarmColors();
  EXPECT_STREQ(Profile::Get("FriendsMagenta"), "DD1234,");
}

/* Lookups on two threads while this one changes names and colours, as the
   merge thread and a receive thread do while the pilot edits; run under
   ThreadSanitizer to see races. */
TEST_F(FlarmGlobalTest, ConcurrentLookups)
{
  EnsureFlarmDatabasesLoaded();
  const auto db = GetFlarmDatabases();
  for (unsigned i = 0; i < 50; ++i)
    db->flarmnet.Insert(NetRecord(FlarmId(0x1000 + i), "NET"));

  std::atomic<bool> stop{false};
  std::atomic<unsigned> found{0};

  const auto reader = [&] {
    do {
      for (unsigned i = 0; i < 100; ++i) {
        const FlarmId id(0x1000 + i);
        if (const auto cs = FlarmDetails::LookupCallsign(id); cs && !cs->empty())
          ++found;
        (void)FlarmDetails::LookupRecord(id);
        (void)LookupFlarmColor(id);
      }
      FlarmId ids[4];
      (void)FlarmDetails::FindIdsByName("Pilot", ids);
    } while (!stop);
  };

  const auto receiver = [&] {
    unsigned n = 0;
    do {
      UpdateFlarmMessaging(*db, CallsignMessage(FlarmId(0x1000 + n++ % 100), "R"),
                           std::chrono::steady_clock::time_point{});
    } while (!stop);
  };

  std::thread t1(reader), t2(reader), t3(receiver);

  for (unsigned i = 0; i < 2000; ++i) {
    const FlarmId id(0x1000 + i % 300);
    FlarmDetails::SetName(id, i % 3 == 0 ? "" : "Pilot");
    SetFlarmColor(id, FlarmColor(i % 5));
  }

  stop = true;
  t1.join();
  t2.join();
  t3.join();

  EXPECT_GT(found.load(), 0u);
  EXPECT_GT(db->names.size(), 100u);
}
