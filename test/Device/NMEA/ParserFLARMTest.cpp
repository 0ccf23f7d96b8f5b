#include "ParserTestUtil.hpp"
#include "Device/FLARM/FlarmSentences.hpp"
#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/LineSplitter.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include "../FLARM/FlarmTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using ParserTest::ParserFixture;
using ParserTest::Sentence;

/** Collects the status messages posted while it lives. */
class StatusMessages {
  decltype(add_status_message)::Scoped scoped;

public:
  std::vector<std::pair<std::string, std::string>> messages;

  StatusMessages()
    :scoped(add_status_message, [this](const char *text, const char *data) {
      messages.emplace_back(text, data != nullptr ? data : "(null)");
    }) {}
};

std::optional<FlarmMessagingRecord>
PFLAM(const char *body)
{
  NmeaFieldReader line(body);
  return ParsePFLAM(line);
}

std::string
Hex(std::string_view bytes)
{
  std::string s;
  char buffer[4];
  for (unsigned char ch : bytes) {
    snprintf(buffer, sizeof(buffer), "%02X", ch);
    s += buffer;
  }
  return s;
}

} // namespace

TEST(FlarmSentences, Dispatch)
{
  for (const char *body : {"PFLAU,0,0,0,1,0,,0,,,", "PFLAA,0,1,2,3",
                           "PFLAE,X", "PFLAV,X", "PFLAJ,X", "PFLAQ,",
                           "PFLAM,X"}) {
    SCOPED_TRACE(body);
    ParserFixture f;
    /* handled even when a field check ignores the contents */
    EXPECT_TRUE(f.Parse(body));
  }

  /* other FLARM sentences are someone else's */
  ParserFixture f;
  EXPECT_FALSE(f.Parse("PFLAC,R,ID"));
  EXPECT_FALSE(f.parser.ParseLine("$PFLAU,0,0,0,1,0,,0,,,*00", f.info));
  EXPECT_FALSE(f.Flarm().status.available);
}

TEST(FlarmSentences, PFLAU)
{
  {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("PFLAU,3,1,2,1,2,-30,A,-50,800,DD1234"));
    const auto &s = f.Flarm().status;
    EXPECT_TRUE(s.available);
    EXPECT_EQ(s.rx, 3);
    EXPECT_TRUE(s.tx);
    EXPECT_EQ(s.gps_status, 2);
    EXPECT_EQ(s.alarm_level, 2);
    EXPECT_TRUE(s.relative_bearing_available);
    EXPECT_EQ(s.relative_bearing, -30);
    EXPECT_EQ(s.alarm_type, 0xA);
    EXPECT_TRUE(s.relative_vertical_available);
    EXPECT_EQ(s.relative_vertical, -50);
    EXPECT_EQ(s.relative_distance, 800u);
    EXPECT_TRUE(s.target_available);
    EXPECT_EQ(s.target_id, FlarmId(0xDD1234));
  }

  {
    /* no bearing and no vertical: no target, whatever the id says */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("PFLAU,1,1,2,1,0,,0,,-5,DD1234"));
    const auto &s = f.Flarm().status;
    EXPECT_TRUE(s.available);
    EXPECT_FALSE(s.relative_bearing_available);
    EXPECT_FALSE(s.relative_vertical_available);
    EXPECT_FALSE(s.target_available);
    EXPECT_FALSE(s.target_id.IsDefined());
    EXPECT_EQ(s.relative_distance, 0u);
  }

  {
    /* all empty still counts as a status */
    ParserFixture f;
    ASSERT_TRUE(f.Parse("PFLAU,,,,,,,,,,"));
    EXPECT_TRUE(f.Flarm().status.available);
    EXPECT_EQ(f.Flarm().status.rx, 0);
  }
}

TEST(FlarmSentences, PFLAAFields)
{
  ParserFixture f;
  ASSERT_TRUE(f.Parse("PFLAA,2,-1234.5,567,-12.5,2,DD1234,45,1.5,25.3,-0.7,1,0,6,-58.9"));
  const auto &list = f.Flarm().traffic;
  ASSERT_EQ(list.count, 1u);
  EXPECT_TRUE(list.modified);
  EXPECT_TRUE(list.new_traffic);

  const FlarmTraffic &t = list.list[0];
  EXPECT_EQ(t.id, FlarmId(0xDD1234));
  EXPECT_TRUE(t.valid);
  EXPECT_EQ(t.alarm_level, 2);
  EXPECT_DOUBLE_EQ(t.relative_north, -1234.5);
  EXPECT_DOUBLE_EQ(t.relative_east, 567);
  /* rounded half away from zero */
  EXPECT_EQ(t.relative_altitude, -13);
  EXPECT_EQ(t.id_type, 3);
  EXPECT_EQ(t.track, std::lround(M_PI / 4 * 4096));
  EXPECT_TRUE(t.track_received);
  EXPECT_DOUBLE_EQ(t.turn_rate, 1.5);
  EXPECT_EQ(t.speed, std::lround(25.3 * 64));
  EXPECT_DOUBLE_EQ(t.climb_rate, -0.7);
  EXPECT_EQ(t.type, 1);
  EXPECT_FALSE(t.no_track);
  EXPECT_EQ(t.source, 6);
  EXPECT_TRUE(t.source_available);
  EXPECT_EQ(t.rssi, -58);
  EXPECT_TRUE(t.rssi_available);
  EXPECT_FALSE(t.stealth);
  EXPECT_TRUE(t.name.empty());
  EXPECT_FALSE(t.location_available);
}

TEST(FlarmSentences, PFLAAEastFieldAndBearing)
{
  /* a whole-metre east of 0 is a real bearing (due north or south); only
     an empty field leaves the bearing unknown, and 0 stays stored */
  const struct {
    const char *body;
    bool bearing_unknown;
    double east;
  } cases[] = {
    {"PFLAA,0,2939,0,0,2,123456,180,,50,0.0,8", false, 0},
    {"PFLAA,0,-500,0,0,2,123457,0,,50,0.0,1", false, 0},
    {"PFLAA,0,-500,,0,2,123458,0,,50,0.0,1", true, 0},
    {"PFLAA,0,100,-20,0,2,123459,0,,50,0.0,1", false, -20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(c.body));
    const auto &list = f.Flarm().traffic;
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.list[0].bearing_unknown, c.bearing_unknown);
    EXPECT_DOUBLE_EQ(list.list[0].relative_east, c.east);
  }
}

TEST(FlarmSentences, PFLAAValueRules)
{
  const struct {
    const char *body;
    void (*check)(const FlarmTraffic &);
  } cases[] = {
    /* an empty climb field: stealth */
    {"PFLAA,0,10,10,0,2,A1,90,0,20,,1",
     [](const FlarmTraffic &t) {
       EXPECT_TRUE(t.stealth);
       EXPECT_FALSE(t.climb_rate_received);
       EXPECT_EQ(t.climb_rate, 0);
     }},
    /* 2000 m/s is limited to 1023 m/s */
    {"PFLAA,0,10,10,0,2,A1,90,0,2000,1,1",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.speed, 1023 * 64); }},
    /* a speed that is not positive is 0, but was received */
    {"PFLAA,0,10,10,0,2,A1,90,0,-3,1,1",
     [](const FlarmTraffic &t) {
       EXPECT_EQ(t.speed, 0);
       EXPECT_TRUE(t.speed_received);
     }},
    /* id type 3 is unknown */
    {"PFLAA,0,10,10,0,3,A1,90,0,20,1,1",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.id_type, 0); }},
    {"PFLAA,0,10,10,0,0,A1,90,0,20,1,1",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.id_type, 1); }},
    /* aircraft type 14 and above 15 */
    {"PFLAA,0,10,10,0,2,A1,90,0,20,1,E",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.type, 0); }},
    {"PFLAA,0,10,10,0,2,A1,90,0,20,1,F",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.type, 15); }},
    {"PFLAA,0,10,10,0,2,A1,90,0,20,1,10",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.type, 0); }},
    /* no east: 0; no track: stealth */
    {"PFLAA,0,10,,0,2,A1,,0,20,1,1",
     [](const FlarmTraffic &t) {
       EXPECT_EQ(t.relative_east, 0);
       EXPECT_EQ(t.track, 0);
       EXPECT_FALSE(t.track_received);
       EXPECT_TRUE(t.stealth);
     }},
    /* source 2 is not a source; without the no-track flag neither source
       nor RSSI is read */
    {"PFLAA,0,10,10,0,2,A1,90,0,20,1,1,1,2,-40",
     [](const FlarmTraffic &t) {
       EXPECT_TRUE(t.no_track);
       EXPECT_EQ(t.source, 0);
       EXPECT_FALSE(t.source_available);
       EXPECT_TRUE(t.rssi_available);
     }},
    {"PFLAA,0,10,10,0,2,A1,90,0,20,1,1,,1,-40",
     [](const FlarmTraffic &t) {
       EXPECT_FALSE(t.source_available);
       EXPECT_FALSE(t.rssi_available);
     }},
    /* a vertical beyond 16 bits saturates */
    {"PFLAA,0,10,10,99999,2,A1,90,0,20,1,1",
     [](const FlarmTraffic &t) { EXPECT_EQ(t.relative_altitude, 32767); }},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(c.body));
    ASSERT_EQ(f.Flarm().traffic.count, 1u);
    EXPECT_EQ(f.Flarm().traffic.list[0].id, FlarmId(0xA1));
    c.check(f.Flarm().traffic.list[0]);
  }

  /* a missing required field drops the sentence, the list is renewed */
  for (const char *body : {"PFLAA,0,,10,0,2,A1", "PFLAA,0,10,10,,2,A1",
                           "PFLAA,0,nan,10,0,2,A1"}) {
    SCOPED_TRACE(body);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(body));
    EXPECT_EQ(f.Flarm().traffic.count, 0u);
    EXPECT_TRUE(f.Flarm().traffic.modified);
    EXPECT_FALSE(f.Flarm().traffic.new_traffic);
  }
}

TEST(FlarmSentences, PFLAAList)
{
  ParserFixture f;
  auto &list = f.info.flarm.traffic;

  ASSERT_TRUE(f.Parse("PFLAA,0,100,200,30,2,DD1234,90,0,20,1,1"));
  ASSERT_EQ(list.count, 1u);

  /* what others filled in stays; the location is marked unknown */
  list.list[0].name = "Anna";
  list.list[0].location = GeoPoint::FromDegrees(7, 51);
  list.list[0].location_available = true;
  list.list[0].altitude_available = true;
  list.list[0].climb_rate_avg30s = 1.25;

  f.info.clock = 1001;
  ASSERT_TRUE(f.Parse("PFLAA,1,-50,-60,-40,2,DD1234,180,0,30,-2,1"));
  ASSERT_EQ(list.count, 1u);
  const FlarmTraffic &t = list.list[0];
  EXPECT_EQ(t.name, "Anna");
  EXPECT_NEAR(t.location.latitude.Degrees(), 51, 1e-9);
  EXPECT_FALSE(t.location_available);
  EXPECT_FALSE(t.altitude_available);
  EXPECT_EQ(t.climb_rate_avg30s, 1.25);
  EXPECT_EQ(t.alarm_level, 1);
  EXPECT_EQ(t.relative_north, -50);
  EXPECT_EQ(t.relative_altitude, -40);
  EXPECT_EQ(t.climb_rate, -2);
  EXPECT_EQ(t.valid, Validity(1001));
  EXPECT_EQ(list.new_traffic, Validity(1000));

  /* the list holds 89 aircraft; the 90th is dropped */
  for (unsigned i = 1; i < TrafficList::MAX_COUNT; ++i) {
    char body[80];
    snprintf(body, sizeof(body), "PFLAA,0,10,10,0,2,%X,90,0,20,1,1", 0x100 + i);
    ASSERT_TRUE(f.Parse(body));
  }
  ASSERT_EQ(list.count, TrafficList::MAX_COUNT);

  f.info.clock = 1002;
  ASSERT_TRUE(f.Parse("PFLAA,0,10,10,0,2,ABCDEF,90,0,20,1,1"));
  EXPECT_EQ(list.count, TrafficList::MAX_COUNT);
  EXPECT_EQ(list.FindTraffic(FlarmId(0xABCDEF)), nullptr);
  EXPECT_EQ(list.modified, Validity(1002));
  EXPECT_EQ(list.new_traffic, Validity(1001));

  /* a known aircraft is still updated in a full list */
  ASSERT_TRUE(f.Parse("PFLAA,0,77,10,0,2,DD1234,90,0,20,1,1"));
  EXPECT_EQ(list.FindTraffic(FlarmId(0xDD1234))->relative_north, 77);

  /* a count beyond the array is cut before the search */
  list.count = 1000;
  ASSERT_TRUE(f.Parse("PFLAA,0,10,10,0,2,ABCDEF,90,0,20,1,1"));
  EXPECT_EQ(list.count, TrafficList::MAX_COUNT);
}

TEST(FlarmSentences, PFLAAFilter)
{
  const FlarmTrafficFilter filter{1000, 200};
  const struct {
    const char *fields;
    bool kept;
  } cases[] = {
    {"0,600,800,0,2,A1", true},     // 1000 m exactly
    {"0,600,801,0,2,A1", false},
    {"0,10,10,200.4,2,A1", true},   // rounds to 200
    {"0,10,10,-200.5,2,A1", false}, // rounds to -201
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.fields);
    TrafficList list;
    list.Clear();
    NmeaFieldReader line(c.fields);
    ParsePFLAA(line, list, 10, &filter);
    EXPECT_EQ(list.count, c.kept ? 1u : 0u);
    EXPECT_TRUE(list.modified);
  }

  /* a limit of 0 disables the filter */
  const FlarmTrafficFilter off{0, 200};
  TrafficList list;
  list.Clear();
  NmeaFieldReader line("0,5000,0,0,2,A1");
  ParsePFLAA(line, list, 10, &off);
  EXPECT_EQ(list.count, 1u);
}

TEST(FlarmSentences, PFLAE)
{
  const struct {
    const char *body;
    const char *data; // null: no status message
    unsigned severity, code;
    const char *message;
  } cases[] = {
    {"PFLAE,A,2,33", "Reduced functionality - GPS antenna", 2, 0x33, ""},
    {"PFLAE,A,3,11,Firmware too old", "Fatal problem - Firmware too old", 3, 0x11, "Firmware too old"},
    {"PFLAE,A,1,2B", "Information - EEPROM error", 1, 0x2B, ""},
    {"PFLAE,A,7,FE", "Unknown - Unknown", 7, 0xFE, ""},
    {"PFLAE,A,2,120", "Reduced functionality - Device is operated outside the designated region. The device does not work.", 2, 0x120, ""},
    {"PFLAE,A,0,0", nullptr, 0, 0, ""},
    {"PFLAE,A,,", nullptr, 0, 0, ""},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    StatusMessages status;
    ParserFixture f;
    ASSERT_TRUE(f.Parse(c.body));
    const auto &e = f.Flarm().error;
    EXPECT_TRUE(e.available);
    EXPECT_EQ(e.severity, c.severity);
    EXPECT_EQ(e.error_code, c.code);
    EXPECT_EQ(e.message, c.message);

    if (c.data == nullptr) {
      EXPECT_TRUE(status.messages.empty());
    } else {
      ASSERT_EQ(status.messages.size(), 1u);
      EXPECT_EQ(status.messages[0].first, "FLARM: ");
      EXPECT_EQ(status.messages[0].second, c.data);
    }
  }

  {
    /* only answers count */
    StatusMessages status;
    ParserFixture f;
    ASSERT_TRUE(f.Parse("PFLAE,R,2,33"));
    EXPECT_FALSE(f.Flarm().error.available);
    EXPECT_TRUE(status.messages.empty());
  }

  {
    /* a long message is cut to 40 bytes at a whole character */
    ParserFixture f;
    const std::string text = std::string(39, 'x') + "\xc3\xa4yz";
    ASSERT_TRUE(f.Parse("PFLAE,A,0,0," + text));
    EXPECT_EQ(f.Flarm().error.message, std::string(39, 'x'));

    /* a message that is not UTF-8 is not kept */
    ASSERT_TRUE(f.Parse("PFLAE,A,0,0,bad\xff"));
    EXPECT_TRUE(f.Flarm().error.message.empty());
  }
}

TEST(FlarmSentences, PFLAV)
{
  ParserFixture f;
  ASSERT_TRUE(f.Parse("PFLAV,A,1.00,7.09\xc3\xa4,20130308_Trial_ADAC_Bonn"));
  const auto &v = f.Flarm().version;
  EXPECT_TRUE(v.available);
  EXPECT_EQ(v.hardware, "1.00");
  /* cut to 6 bytes first, then the non-ASCII bytes go */
  EXPECT_EQ(v.software, "7.09");
  EXPECT_EQ(v.obstacle_database, "20130308_Trial_ADA");

  ParserFixture g;
  ASSERT_TRUE(g.Parse("PFLAV,R,1.00,7.09,x"));
  EXPECT_FALSE(g.Flarm().version.available);
}

TEST(FlarmSentences, PFLAJ)
{
  const struct {
    const char *body;
    bool stored;
    unsigned flight, recorder;
  } cases[] = {
    {"PFLAJ,A,1,2", true, 1, 2},
    {"PFLAJ,A,0,0", true, 0, 0},
    {"PFLAJ,A,2,1", false, 0, 0},
    {"PFLAJ,A,1,3", false, 0, 0},
    {"PFLAJ,A,1,", false, 0, 0},
    {"PFLAJ,A,,1", false, 0, 0},
    {"PFLAJ,R,1,1", false, 0, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(c.body));
    const auto &s = f.Flarm().state;
    EXPECT_EQ(bool(s.available), c.stored);
    if (c.stored) {
      EXPECT_EQ(s.flight_state, c.flight);
      EXPECT_EQ(s.recorder_state, c.recorder);
    }
  }
}

TEST(FlarmSentences, PFLAQ)
{
  const struct {
    const char *body;
    bool stored;
    const char *operation, *info;
    int progress;
  } cases[] = {
    {"PFLAQ,op,45", true, "op", "", 45},
    {"PFLAQ,IGCREADOUT,flight.igc,50", true, "IGCREADOUT", "flight.igc", 50},
    {"PFLAQ,OBSTUPDATE,x,0", true, "OBSTUPDATE", "x", 0},
    {"PFLAQ,op,,100", true, "op", "", 100},
    {"PFLAQ,OPERATIONLONG,-0", true, "OPERATIONL", "", 0},
    {"PFLAQ,op,101", false, "", "", 0},
    {"PFLAQ,op,-1", false, "", "", 0},
    {"PFLAQ,op,4x5", false, "", "", 0},
    {"PFLAQ,op,+45", false, "", "", 0},
    {"PFLAQ,op, 45", false, "", "", 0},
    {"PFLAQ,op,info,101", false, "", "", 0},
    {"PFLAQ,op,info,abc", false, "", "", 0},
    {"PFLAQ,,info,50", false, "", "", 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(c.body));
    const auto &p = f.Flarm().progress;
    EXPECT_EQ(bool(p.available), c.stored);
    if (c.stored) {
      EXPECT_EQ(p.operation, c.operation);
      EXPECT_EQ(p.info, c.info);
      EXPECT_EQ(p.progress, c.progress);
    }
  }
}

TEST(FlarmSentences, PFLAMDecoding)
{
  {
    const auto m = PFLAM(("U,DD1234,PNAME," + Hex("Anna Muster")).c_str());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, FlarmId(0xDD1234));
    EXPECT_EQ(m->pilot, "Anna Muster");
    EXPECT_TRUE(m->registration.empty());
    EXPECT_FALSE(m->frequency.IsDefined());
  }

  const struct {
    std::string body;
    std::string FlarmMessagingRecord::*field;
    const char *value; // null: the sentence is ignored
  } cases[] = {
    {"U,DD1234,AREG," + Hex("D-1234"), &FlarmMessagingRecord::registration, "D-1234"},
    {"U,DD1234,ATYPE," + Hex("ASK 21"), &FlarmMessagingRecord::plane_type, "ASK 21"},
    {"U,DD1234,ACALL," + Hex("AB"), &FlarmMessagingRecord::callsign, "AB"},
    {"U,DD1234,acall," + Hex("AB"), &FlarmMessagingRecord::callsign, ""},
    /* 17 bytes (34 digits) are allowed, 35 digits are not */
    {"U,DD1234,PNAME," + Hex(std::string(17, 'x')), &FlarmMessagingRecord::pilot, "xxxxxxxxxxxxxxxxx"},
    {"U,DD1234,PNAME," + Hex(std::string(17, 'x')) + "4", &FlarmMessagingRecord::pilot, nullptr},
    /* an odd number of digits and non-digits */
    {"U,DD1234,PNAME,416", &FlarmMessagingRecord::pilot, nullptr},
    {"U,DD1234,PNAME,41XY", &FlarmMessagingRecord::pilot, nullptr},
    /* control bytes become blanks */
    {"U,DD1234,PNAME," + Hex(std::string("A\0B\r\nC\x1f", 7)), &FlarmMessagingRecord::pilot, "A B  C "},
    /* text that is not UTF-8 is not stored at all */
    {"U,DD1234,PNAME," + Hex("Bj\xf6rn"), &FlarmMessagingRecord::pilot, nullptr},
    {"U,DD1234,PNAME," + Hex("Bj\xc3\xb6rn"), &FlarmMessagingRecord::pilot, "Bj\xc3\xb6rn"},
    {"U,DD1234,ACALL," + Hex("\xc3"), &FlarmMessagingRecord::callsign, nullptr},
    /* only messages from others */
    {"R,DD1234,PNAME," + Hex("Anna"), &FlarmMessagingRecord::pilot, nullptr},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.body);
    const auto m = PFLAM(c.body.c_str());
    if (c.value == nullptr) {
      EXPECT_FALSE(m);
      continue;
    }

    ASSERT_TRUE(m);
    EXPECT_EQ((*m).*c.field, c.value);
  }

  {
    const auto m = PFLAM("U,DD1234,VHF,123.450");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->frequency.GetKiloHertz(), 123450u);
    EXPECT_TRUE(PFLAM("U,DD1234,VHF,123.4500"));
    EXPECT_FALSE(PFLAM("U,DD1234,VHF,123.45000"));
    /* off the grid: no frequency, but the id still counts */
    const auto off = PFLAM("U,DD1234,VHF,150.000");
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->frequency.IsDefined());
  }
}

namespace {

class FlarmMessagingSentenceTest : public FlarmTest::DataDirTest {};

} // namespace

TEST_F(FlarmMessagingSentenceTest, ReachesDatabase)
{
  ParserFixture f;
  /* before the databases exist the message goes nowhere */
  ASSERT_TRUE(f.Parse("PFLAM,U,DD1234,PNAME," + Hex("Anna")));

  EnsureFlarmDatabasesLoaded();
  const auto db = GetFlarmDatabases();
  ASSERT_NE(db, nullptr);
  EXPECT_FALSE(db->messaging.Find(FlarmId(0xDD1234)));

  ASSERT_TRUE(f.Parse("PFLAM,U,DD1234,PNAME," + Hex("Anna")));
  ASSERT_TRUE(f.Parse("PFLAM,U,DD1234,ACALL," + Hex("A\nB")));
  ASSERT_TRUE(f.Parse("PFLAM,U,DD1234,AREG," + Hex("D-\xff")));
  const auto r = db->messaging.Find(FlarmId(0xDD1234));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pilot, "Anna");
  EXPECT_EQ(r->callsign, "A B");
  EXPECT_TRUE(r->registration.empty());
}

namespace {

/* Feeds a capture through the splitter into the parser. */
class CaptureReplay final : public PortLineSplitter {
public:
  NmeaSentenceParser parser;
  NMEAInfo info;
  unsigned flarm_lines = 0, flarm_handled = 0;

  CaptureReplay() {
    info.Reset();
    info.clock = 1000;
  }

  bool LineReceived(const char *line) noexcept override {
    const std::string_view l{line};
    const bool is_flarm = l.starts_with("$PFLA") &&
      std::string_view{"EVAUJQM"}.find(l.size() > 5 ? l[5] : 'X') != l.npos;
    if (is_flarm && VerifyNmeaChecksum(l))
      ++flarm_lines;

    if (parser.ParseLine(line, info) && is_flarm)
      ++flarm_handled;
    return true;
  }

  void ReplayFile(const char *name) {
    std::ifstream in(std::string{ZEPLOR_SHARED_DATA_DIR} + "/nmea/" + name,
                     std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::string data{std::istreambuf_iterator<char>(in), {}};
    DataReceived(std::as_bytes(std::span{data.data(), data.size()}));
  }
};

} // namespace

TEST(FlarmSentences, RealCaptures)
{
  {
    CaptureReplay r;
    r.ReplayFile("PowerMouse_Simulation_S1.txt");
    EXPECT_EQ(r.flarm_handled, r.flarm_lines);
    EXPECT_GE(r.flarm_lines, 50u);
    const auto &list = r.info.flarm.traffic;
    ASSERT_EQ(list.count, 1u);
    const FlarmTraffic &t = list.list[0];
    EXPECT_EQ(t.id, FlarmId(0x123456));
    EXPECT_EQ(t.id_type, 3);
    /* only the turn rate is missing */
    EXPECT_FALSE(t.stealth);
    EXPECT_FALSE(t.turn_rate_received);
    EXPECT_EQ(t.speed, 50 * 64);
    EXPECT_EQ(t.type, 8);
    EXPECT_TRUE(r.info.flarm.status.available);
  }

  {
    CaptureReplay r;
    r.ReplayFile("serial_log_contact_B88965.txt");
    EXPECT_EQ(r.flarm_handled, r.flarm_lines);
    EXPECT_GT(r.flarm_lines, 50u);
    EXPECT_TRUE(r.info.flarm.status.available);
    EXPECT_FALSE(r.info.flarm.traffic.IsEmpty());
    EXPECT_NE(r.info.flarm.traffic.FindTraffic(FlarmId(0xB88965)), nullptr);
  }

  {
    /* self-test errors and the version answer of a real unit */
    StatusMessages status;
    CaptureReplay r;
    r.ReplayFile("LX7007Pro.txt");
    EXPECT_EQ(r.flarm_handled, r.flarm_lines);
    const auto &v = r.info.flarm.version;
    ASSERT_TRUE(v.available);
    EXPECT_EQ(v.hardware, "1.00");
    EXPECT_EQ(v.software, "7.09");
    EXPECT_EQ(v.obstacle_database, "20130308_Trial_ADA");
    ASSERT_FALSE(status.messages.empty());
    EXPECT_EQ(status.messages[0].first, "FLARM: ");
    EXPECT_EQ(status.messages[0].second, "Fatal problem - Firmware expired");
  }
}
