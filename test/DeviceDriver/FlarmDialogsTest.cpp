#include "DriverTestUtil.hpp"
#include "Peer/DevicePeer.hpp"
#include "DeviceDriver/FLARM/FlarmDevice.hpp"
#include "DeviceDriver/FLARM/FlarmProgressBar.hpp"
#include "DeviceDriver/FLARM/FlarmSetup.hpp"
#include "DeviceDriver/GDL90Dialogs.hpp"
#include "FlightData/FLARM/FlarmData.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

using namespace DriverTest;

namespace {

struct FlarmModelFixture : DriverFixture {
  FlarmModelFixture() :DriverFixture("FLARM") {}

  FlarmDevice &Flarm() {
    return dynamic_cast<FlarmDevice &>(*device);
  }

  FlarmIdentityRecord Identity(const char *devtype, const char *cap) {
    ParseSentence(std::string{"PFLAC,A,DEVTYPE,"} + devtype);
    ParseSentence(std::string{"PFLAC,A,CAP,"} + cap);
    ParseSentence("PFLAC,A,RADIOID,2,DD1234");
    FlarmIdentityRecord identity;
    identity.Load(Flarm());
    return identity;
  }
};

std::vector<std::string>
Texts(const FlarmSettingRow &row)
{
  std::vector<std::string> texts;
  for (const auto &c : row.choices)
    texts.push_back(c.text);
  return texts;
}

FlarmSettingRow *
FindRow(std::vector<FlarmSettingRow> &rows, std::string_view setting)
{
  for (auto &row : rows)
    if (row.setting != nullptr && setting == row.setting)
      return &row;
  return nullptr;
}

} // namespace

TEST(FlarmDialogs, ManageRows)
{
  FlarmModelFixture f;
  const auto identity = f.Identity("PowerFLARM-Core", "XPDR");
  EXPECT_EQ(identity.radio_id, 0xDD1234u);
  EXPECT_TRUE(identity.IsPowerFlarm());
  EXPECT_TRUE(identity.HasTransponderReceiver());

  FlarmVersion version;
  version.Clear();
  FlarmState state;
  state.Clear();
  auto rows = GetManageFlarmRows(identity, version, state);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].label, "Hardware type");
  EXPECT_EQ(rows[1].value, "DD1234");

  version.available.Update(1);
  version.hardware = "1.0";
  version.software = "";
  version.obstacle_database = "OB";
  state.available.Update(1);
  state.flight_state = 1;
  state.recorder_state = 2;
  rows = GetManageFlarmRows(identity, version, state);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_STREQ(rows[2].label, "Hardware version");
  EXPECT_STREQ(rows[3].label, "Obstacle database");
  EXPECT_EQ(rows[4].value, "In flight");
  EXPECT_EQ(rows[5].value, "Baro only");
}

TEST(FlarmDialogs, SetupClassicAndPowerFlarm)
{
  FlarmModelFixture classic;
  FlarmSetupModel c{classic.Identity("LX06", "OBST")};
  EXPECT_EQ(c.GetRequestNames().size(), 6u);
  auto &rows = c.GetRows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_STREQ(rows[0].label, "Baud rate");
  EXPECT_EQ(Texts(rows[0]), (std::vector<std::string>{"4800", "9600", "19200", "38400", "57600"}));
  EXPECT_EQ(rows[1].kind, FlarmSettingRow::Kind::PLACEHOLDER);
  EXPECT_EQ(rows[2].choices.front().text, "0 m/s");
  EXPECT_EQ(rows[2].choices.size(), 21u);
  EXPECT_EQ(rows[3].choices.size(), 15u);

  /* a stored 255 has no entry; defaults for what did not come */
  classic.ParseSentence("PFLAC,A,THRE,255");
  c.Load(classic.Flarm());
  EXPECT_EQ(rows[2].value, 255u);
  EXPECT_TRUE(std::none_of(rows[2].choices.begin(), rows[2].choices.end(),
                           [](const auto &ch) { return ch.id == 255; }));
  EXPECT_EQ(rows[0].value, 2u);
  EXPECT_EQ(rows[4].value, 2u);
  EXPECT_TRUE(c.GetChanges().empty());

  /* only what changed is sent */
  rows[3].value = 1;
  rows[5].value = 1;
  const auto changes = c.GetChanges();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], (FlarmSettingChange{"ACFT", "1"}));
  EXPECT_EQ(changes[1], (FlarmSettingChange{"PRIV", "1"}));
  classic.TakeWritten();
  EXPECT_TRUE(SendFlarmChanges(classic.Flarm(), changes, classic.env));
  EXPECT_EQ(classic.TakeWritten(),
            "\n" + DevicePeer::Nmea("PFLAC,S,ACFT,1") + "\n" + DevicePeer::Nmea("PFLAC,S,PRIV,1"));

  FlarmModelFixture power;
  FlarmSetupModel p{power.Identity("PowerFLARM-Core", "")};
  EXPECT_EQ(p.GetRequestNames().size(), 8u);
  auto &prows = p.GetRows();
  EXPECT_STREQ(prows[0].label, "Baud rate port 1");
  EXPECT_STREQ(prows[1].label, "Baud rate port 2");
  EXPECT_EQ(prows[0].choices.size(), 7u);
  EXPECT_EQ(prows[2].choices.front().text, "Automatic");
  p.Load(power.Flarm());
  EXPECT_EQ(prows[2].value, 255u);
  prows[1].value = 6;
  EXPECT_EQ(p.GetChanges(), (std::vector<FlarmSettingChange>{{"BAUD2", "6"}}));
}

TEST(FlarmDialogs, RangeSetup)
{
  FlarmModelFixture power;
  FlarmRangeSetupModel p{power.Identity("PowerFLARM-Core", "OBST")};
  auto &rows = p.GetRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[1].label, "Vertical Range");
  p.Load(power.Flarm());
  EXPECT_EQ(rows[0].value, 65535u);
  EXPECT_EQ(rows[1].value, 500u);
  rows[1].value = 700;
  EXPECT_EQ(p.GetChanges(), (std::vector<FlarmSettingChange>{{"VRANGE", "700"}}));

  FlarmModelFixture xpdr;
  FlarmRangeSetupModel x{xpdr.Identity("PowerFLARM-Core", "TIS;XPDR")};
  auto &xrows = x.GetRows();
  ASSERT_EQ(xrows.size(), 6u);
  EXPECT_EQ(x.GetRequestNames().size(), 6u);
  xpdr.ParseSentence("PFLAC,A,ADSBRANGE,10000");
  x.Load(xpdr.Flarm());
  EXPECT_EQ(FindRow(xrows, "PCASRANGE")->value, 7408u);
  EXPECT_EQ(FindRow(xrows, "PCASVRANGE")->value, 610u);
  FindRow(xrows, "ADSBRANGE")->value = 20000;
  EXPECT_EQ(x.GetChanges(), (std::vector<FlarmSettingChange>{{"ADSBRANGE", "20000"}}));

  FlarmModelFixture classic;
  FlarmRangeSetupModel c{classic.Identity("LX06", "")};
  ASSERT_EQ(c.GetRows().size(), 1u);
  EXPECT_EQ(c.GetRows()[0].max, 25500);
}

TEST(FlarmDialogs, RangeStatisticsActions)
{
  std::vector<std::string> boxes;
  decltype(show_message_box)::Scoped boxes_hook{
    show_message_box, [&](const char *text, const char *, unsigned) {
      boxes.emplace_back(text);
      return IDYES;
    }};

  FlarmModelFixture f;
  FlarmRangeStatistics stats;
  f.port.Schedule(std::chrono::milliseconds{5},
                  DevicePeer::Nmea("PFLAN,A,RANGE,STATS,9") + DevicePeer::Nmea("PFLAN,A,RANGE"));
  /* the answer to the request that follows */
  f.port.Schedule(std::chrono::milliseconds{100},
                  DevicePeer::Nmea("PFLAC,A,RANGE,3000"));
  auto refresh = RefreshFlarmRangeStatistics(f.Flarm(), stats, f.env);
  EXPECT_TRUE(refresh.received);
  EXPECT_EQ(stats.stats, 9u);
  EXPECT_EQ(refresh.configured_range, 3000u);
  EXPECT_TRUE(boxes.empty());

  /* a unit that does not confirm the reset, then sends nothing */
  f.port.virtual_wait = true;
  EXPECT_TRUE(ResetFlarmRangeStatistics(f.Flarm(), stats, refresh, f.env));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "The FLARM did not confirm the reset.");
  EXPECT_EQ(boxes[2], "The FLARM did not send its range statistics.");
  EXPECT_FALSE(refresh.received);
  EXPECT_FALSE(stats.stats);
}

TEST(FlarmDialogs, ScenariosAndProgress)
{
  EXPECT_EQ(flarm_scenarios[3].number, 4u);
  EXPECT_STREQ(flarm_scenarios[3].title, "Obstacle");

  FlarmProgress progress;
  progress.operation = "Update";
  progress.info = "";
  progress.progress = 42;
  EXPECT_EQ(FormatFlarmProgress(progress), "FLARM Update (42%)");
  progress.info = "firmware";
  EXPECT_EQ(FormatFlarmProgress(progress), "FLARM Update: firmware (42%)");
}

TEST(GDL90Dialogs, SavedRanges)
{
  GDL90Settings s;
  EXPECT_FALSE(UpdateGDL90Settings(s, 20000.4, 2000, true));
  EXPECT_TRUE(UpdateGDL90Settings(s, 100000, 500, false));
  EXPECT_EQ(s.horizontal_range, 40000);
  EXPECT_EQ(s.vertical_range, 1000);
  EXPECT_FALSE(s.use_system_utc_date);
  EXPECT_TRUE(UpdateGDL90Settings(s, 12345.6, 3000, false));
  EXPECT_EQ(s.horizontal_range, 12346);

  StratuxSettings t;
  EXPECT_FALSE(UpdateStratuxSettings(t, 20000, 2000));
  EXPECT_TRUE(UpdateStratuxSettings(t, 5000, 9000));
  EXPECT_EQ(t.vertical_range, 4000);
}
