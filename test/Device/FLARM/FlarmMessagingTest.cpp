#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmMessagingDatabase.hpp"
#include "FlarmTestUtil.hpp"

#include <gtest/gtest.h>

using namespace FlarmTest;
using namespace std::chrono_literals;

namespace {

constexpr FlarmId ID{0xDD1234};

FlarmMessagingRecord
Message(std::string FlarmMessagingRecord::*field, std::string_view value,
        FlarmId id = ID)
{
  FlarmMessagingRecord m{id};
  m.generation = 0;
  m.*field = value;
  return m;
}

FlarmMessagingRecord
Registration(std::string_view v)
{
  return Message(&FlarmMessagingRecord::registration, v);
}

FlarmMessagingRecord
Pilot(std::string_view v)
{
  return Message(&FlarmMessagingRecord::pilot, v);
}

FlarmMessagingRecord
PlaneType(std::string_view v)
{
  return Message(&FlarmMessagingRecord::plane_type, v);
}

FlarmMessagingRecord
Callsign(std::string_view v)
{
  return Message(&FlarmMessagingRecord::callsign, v);
}

FlarmMessagingRecord
Frequency(const char *mhz)
{
  FlarmMessagingRecord m{ID};
  m.generation = 0;
  m.frequency = RadioFrequency::Parse(mhz);
  return m;
}

FlarmMessagingRecord
Get(const FlarmMessagingDatabase &db, FlarmId id = ID)
{
  const auto r = db.Find(id);
  EXPECT_TRUE(r);
  return r.value_or(FlarmMessagingRecord{});
}

} // namespace

TEST(FlarmMessaging, Generations)
{
  {
    /* a full round, then the registration again: generation 2, nothing
       is stale */
    FlarmMessagingDatabase db;
    db.Update(Registration("D-1234"));
    db.Update(Pilot("Anna"));
    db.Update(PlaneType("ASK 21"));
    db.Update(Callsign("AB"));
    EXPECT_EQ(Get(db).generation, 1);

    db.Update(Registration("D-5678"));
    const auto r = Get(db);
    EXPECT_EQ(r.generation, 2);
    EXPECT_EQ(r.registration, "D-5678");
    EXPECT_EQ(r.pilot, "Anna");
    EXPECT_EQ(r.plane_type, "ASK 21");
    EXPECT_EQ(r.callsign, "AB");
    EXPECT_EQ(r.registration_generation, 2);
    EXPECT_EQ(r.pilot_generation, 1);
  }

  {
    /* a round without plane type and call sign makes the stored ones
       stale */
    FlarmMessagingDatabase db;
    FlarmMessagingRecord stored{ID};
    stored.plane_type = "Discus";
    stored.callsign = "XY";
    ASSERT_TRUE(db.Insert(stored));

    db.Update(Registration("D-1234"));
    db.Update(Pilot("Anna"));
    EXPECT_EQ(Get(db).plane_type, "Discus");
    db.Update(Registration("D-1234"));
    const auto r = Get(db);
    EXPECT_EQ(r.generation, 2);
    EXPECT_EQ(r.registration, "D-1234");
    EXPECT_EQ(r.pilot, "Anna");
    EXPECT_TRUE(r.plane_type.empty());
    EXPECT_TRUE(r.callsign.empty());
  }

  {
    /* the generation wraps from 255 to 1, never 0 */
    FlarmMessagingDatabase db;
    for (unsigned i = 0; i < 255; ++i)
      db.Update(Registration("D-1234"));
    EXPECT_EQ(Get(db).generation, 255);
    db.Update(Registration("D-1234"));
    EXPECT_EQ(Get(db).generation, 1);
    EXPECT_EQ(Get(db).registration_generation, 1);
    db.Update(Registration("D-1234"));
    EXPECT_EQ(Get(db).generation, 2);
  }
}

TEST(FlarmMessaging, UpdateValues)
{
  FlarmMessagingDatabase db;
  db.Update(Callsign("AB"));
  db.Update(Pilot("Anna"));
  db.MarkSaved();

  /* "undefined" and blanks empty a field */
  db.Update(Callsign("undefined"));
  EXPECT_TRUE(Get(db).callsign.empty());
  db.Update(Pilot("   "));
  EXPECT_TRUE(Get(db).pilot.empty());
  EXPECT_TRUE(db.IsChanged());
  db.MarkSaved();

  /* a frequency changes only the frequency, which is not saved */
  db.Update(Frequency("123.450"));
  EXPECT_EQ(Get(db).frequency.GetKiloHertz(), 123450u);
  EXPECT_FALSE(db.IsChanged());

  /* an invalid frequency with a text: the text counts */
  auto m = Pilot("Bob");
  m.frequency = RadioFrequency::FromRaw(12);
  db.Update(m);
  EXPECT_EQ(Get(db).pilot, "Bob");
  EXPECT_EQ(Get(db).frequency.GetKiloHertz(), 123450u);

  /* the first non-empty text in the order registration, pilot, type,
     call sign */
  auto both = Pilot("Carl");
  both.registration = "D-9";
  db.Update(both);
  EXPECT_EQ(Get(db).registration, "D-9");
  EXPECT_EQ(Get(db).pilot, "Bob");

  /* texts that are not UTF-8 never get in; control bytes become blanks */
  db.Update(Pilot("Bj\xf6rn"));
  EXPECT_EQ(Get(db).pilot, "Bob");
  db.Update(Pilot(std::string("A\0B\n", 4)));
  EXPECT_EQ(Get(db).pilot, "A B ");

  /* id 0 and messages without a field */
  db.Update(Message(&FlarmMessagingRecord::pilot, "X", FlarmId{}));
  EXPECT_FALSE(db.Find(FlarmId{}));
  db.Update(FlarmMessagingRecord{FlarmId(0x42)});
  EXPECT_TRUE(db.Find(FlarmId(0x42)));
  EXPECT_EQ(db.size(), 2u);
}

TEST(FlarmMessaging, ReadFile)
{
  FlarmMessagingDatabase db;
  const unsigned n = WithReader(
    "id,pilot,plane_type,registration,callsign\n"
    "DD1234,Anna,ASK 21,D-1234,AB\n"
    "0,Zero,x,y,z\n"
    "DD5678,\"Muster, Max\",\"LS \"\"8\"\"\",D-5678,undefined\n"
    "A1,only,four,fields\n"
    "\n"
    "DD1234,Second,x,y,z\n"
    "B2,Bj\xf6rn,x,y,\n"
    "C3,tab\there,x,y,z\n",
    [&](BufferedReader &r) { return ReadFlarmMessagingFile(r, db, "msg.csv"); });

  /* the four-field row and id 0 are skipped, the rows after them read */
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(db.size(), 4u);

  auto r = Get(db, FlarmId(0xDD1234));
  EXPECT_EQ(r.pilot, "Anna");
  EXPECT_EQ(r.plane_type, "ASK 21");
  EXPECT_EQ(r.registration, "D-1234");
  EXPECT_EQ(r.callsign, "AB");
  EXPECT_EQ(r.generation, 1);
  EXPECT_EQ(r.registration_generation, 0);

  r = Get(db, FlarmId(0xDD5678));
  EXPECT_EQ(r.pilot, "Muster, Max");
  EXPECT_EQ(r.plane_type, "LS \"8\"");
  EXPECT_TRUE(r.callsign.empty());

  /* damaged texts from an old file are cleaned like received ones */
  EXPECT_TRUE(Get(db, FlarmId(0xB2)).pilot.empty());
  EXPECT_EQ(Get(db, FlarmId(0xC3)).pilot, "tab here");

  FlarmMessagingDatabase empty;
  EXPECT_EQ(WithReader("", [&](BufferedReader &r) {
    return ReadFlarmMessagingFile(r, empty, "x");
  }), 0u);
}

TEST(FlarmMessaging, WriteReadsBack)
{
  FlarmMessagingDatabase db;
  db.Update(Pilot("Muster, \"Max\""));
  db.Update(Callsign("A\r\nB"));
  db.Update(Message(&FlarmMessagingRecord::registration, "D-1", FlarmId(0x0A1B2C)));
  db.Update(Message(&FlarmMessagingRecord::plane_type, "Ka 8", FlarmId(0x5)));
  db.Update(Frequency("122.500"));

  std::uint64_t hash = 0;
  const std::string csv = Written([&](BufferedOutputStream &out) {
    hash = db.WriteCSV(out);
  });

  EXPECT_EQ(csv,
            "id,pilot,plane_type,registration,callsign\n"
            "5,,Ka 8,,\n"
            "A1B2C,,,D-1,\n"
            "DD1234,\"Muster, \"\"Max\"\"\",,,A  B\n");

  EXPECT_TRUE(db.IsChanged());
  db.MarkSaved(hash);
  EXPECT_FALSE(db.IsChanged());

  FlarmMessagingDatabase back;
  EXPECT_EQ(WithReader(csv, [&](BufferedReader &r) {
    return ReadFlarmMessagingFile(r, back, "back.csv");
  }), 3u);

  for (FlarmId id : {FlarmId(0x5), FlarmId(0x0A1B2C), ID}) {
    const auto a = Get(db, id), b = Get(back, id);
    EXPECT_EQ(a.pilot, b.pilot);
    EXPECT_EQ(a.plane_type, b.plane_type);
    EXPECT_EQ(a.registration, b.registration);
    EXPECT_EQ(a.callsign, b.callsign);
  }

  /* frequencies are not stored, so the reloaded state equals the saved */
  back.MarkSaved(hash);
  EXPECT_FALSE(back.IsChanged());
}

namespace {

class FlarmMessagingSaveTest : public DataDirTest {
protected:
  std::shared_ptr<FlarmDatabases> db;

  void SetUp() override {
    DataDirTest::SetUp();
    EnsureFlarmDatabasesLoaded();
    db = GetFlarmDatabases();
    ASSERT_NE(db, nullptr);
  }

  void TearDown() override {
    db.reset();
    DataDirTest::TearDown();
  }

  std::string SavedFile() const {
    return ReadFile(FlarmDir() / "flarm-msg-data.csv");
  }
};

/* a steady-clock time, seconds after its zero point */
std::chrono::steady_clock::time_point
At(std::chrono::seconds s)
{
  return std::chrono::steady_clock::time_point{} + s;
}

} // namespace

TEST_F(FlarmMessagingSaveTest, OneSavePerFiveMinutes)
{
  /* the first change saves at once: the last save is at the clock's zero */
  UpdateFlarmMessaging(*db, Pilot("P1"), At(1000s));
  EXPECT_NE(SavedFile().find("DD1234,P1,"), std::string::npos);

  /* a frequency changes nothing that is saved: no save, and the time of
     the last save stays */
  UpdateFlarmMessaging(*db, Frequency("123.450"), At(1310s));
  EXPECT_NE(SavedFile().find("DD1234,P1,"), std::string::npos);
  UpdateFlarmMessaging(*db, Pilot("P2"), At(1320s));
  EXPECT_NE(SavedFile().find("DD1234,P2,"), std::string::npos);

  /* more changes within five minutes wait */
  UpdateFlarmMessaging(*db, Pilot("P3"), At(1330s));
  UpdateFlarmMessaging(*db, Callsign("C"), At(1619s));
  EXPECT_NE(SavedFile().find("DD1234,P2,"), std::string::npos);
  EXPECT_TRUE(db->messaging.IsChanged());

  /* the next change after five minutes saves everything */
  UpdateFlarmMessaging(*db, Registration("D-1"), At(1620s));
  EXPECT_EQ(SavedFile(),
            "id,pilot,plane_type,registration,callsign\n"
            "DD1234,P3,,D-1,C\n");
  EXPECT_FALSE(db->messaging.IsChanged());

  /* at exit the file is written in any case */
  UpdateFlarmMessaging(*db, Callsign("D"), At(1402s));
  SaveFlarmMessagingAtExit();
  EXPECT_NE(SavedFile().find(",D\n"), std::string::npos);

  /* and read back as a new instance */
  LoadFlarmDatabases();
  const auto again = GetFlarmDatabases();
  ASSERT_NE(again, db);
  EXPECT_EQ(Get(again->messaging).callsign, "D");
  EXPECT_FALSE(again->messaging.IsChanged());
  EXPECT_NE(NewLog().find("1 FLARM messaging records found"), std::string::npos);
}

TEST_F(FlarmMessagingSaveTest, FailedSaveKeepsChanges)
{
  /* the data directory cannot take a "flarm" folder */
  fs::remove_all(FlarmDir());
  WriteFile(FlarmDir(), "not a folder");

  UpdateFlarmMessaging(*db, Pilot("P1"), At(1000s));
  EXPECT_TRUE(db->messaging.IsChanged());

  fs::remove(data / "flarm");
  UpdateFlarmMessaging(*db, Pilot("P2"), At(1300s));
  EXPECT_FALSE(db->messaging.IsChanged());
  EXPECT_NE(SavedFile().find("DD1234,P2,"), std::string::npos);
}
