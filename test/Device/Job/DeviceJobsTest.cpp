#include "../Descriptor/SlotTestUtil.hpp"
#include "Device/Job/Declaration.hpp"
#include "Device/Job/DeviceFlows.hpp"
#include "Device/Job/DeviceJobs.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/Plane.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <cstring>

using namespace SlotTest;

namespace {

/** Answers message boxes as told and notes them as "caption|text". */
class MessageBoxes {
  decltype(show_message_box)::Scoped hook;

public:
  std::vector<std::string> shown;
  int answer = IDYES;

  MessageBoxes()
    :hook(show_message_box, [this](const char *text, const char *caption, unsigned){
      shown.push_back(std::string{caption} + "|" + text);
      return answer;
    }) {}
};

class CancelledEnvironment final : public NullOperationEnvironment {
public:
  bool IsCancelled() const noexcept override {
    return true;
  }
};

Declaration
MakeDeclaration()
{
  LoggerSettings logger{};
  logger.pilot_name = "Hanna Reitsch";
  Plane plane{};
  plane.registration = "D-1234";
  plane.competition_id = "HR";
  plane.type = "Ka 6";
  return Declaration{logger, plane};
}

class JobTest : public SlotTestBase {
protected:
  NullOperationEnvironment null_env;
  MultipleDevices devices{blackboard, nullptr, ports, Clock()};
  MessageBoxes boxes;

  void TearDown() override {
    devices.Close();
    SlotTestBase::TearDown();
  }

  SlotPort &Start(unsigned i, DeviceConfig config) {
    devices[i].SetConfig(config);
    devices[i].Open(env);
    WaitForOpen(devices[i]);
    EXPECT_EQ(devices[i].GetPortStatus(), PortStatus::Ready);
    world.ClearCalls();
    return ports.Last();
  }

  /** An LX slot with a FLARM behind it; the FLARM answers "PFLAV,R". */
  SlotPort &StartPassThrough() {
    DeviceConfig config = MakeConfig(LX);
    config.use_second_device = true;
    config.driver2_name = FLARM;
    SlotPort &port = Start(0, config);
    port.responder = [](SlotPort &p, std::string_view data){
      if (data.find("PFLAV,R") != data.npos)
        p.Receive("$PFLAV,A,2.00,8.00,\r\n");
    };
    return port;
  }

  void SeeFlarm(unsigned i) {
    auto slot = blackboard.LockSlot(i);
    slot->flarm.status.available.Update(slot->clock);
  }
};

} // namespace

TEST_F(JobTest, DeclarationThroughPassThroughSucceedsWhenEitherAccepts)
{
  const struct {
    bool lx, flarm, expected;
  } cases[] = {
    {false, true, true},
    {true, false, true},
    {false, false, false},
  };

  const Declaration declaration = MakeDeclaration();

  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "LX " << c.lx << ", FLARM " << c.flarm);
    SlotPort &port = StartPassThrough();
    EXPECT_EQ(world.alive, 2) << "the FLARM behind has a driver object too";

    world.lx_reads_gps_baud = true;
    world.lx_gps_baud = 19200;
    world.results["LX:Declare"] = c.lx;
    world.results["FLARM:Declare"] = c.flarm;

    ASSERT_TRUE(devices[0].Reserve());
    EXPECT_EQ(devices[0].Declare(declaration, nullptr, null_env), c.expected);
    devices[0].Release();

    EXPECT_EQ(world.GetCalls(), (std::vector<std::string>{
          "LX:Declare", "LX:ReadGPSPortBaudRate", "LX:EnablePassThrough",
          "FLARM:LinkTimeout", "FLARM:Declare",
        }));
    EXPECT_NE(port.GetWritten().find(Sentence("PFLAV,R")), std::string::npos);
    EXPECT_EQ(port.GetBaudRates(), (std::vector<unsigned>{19200, 9600}));
    EXPECT_EQ(port.GetBaudrate(), 9600u) << "the rate it had before";
    EXPECT_TRUE(port.IsRunning());

    devices[0].Close();
  }
}

TEST_F(JobTest, CachedGPSBaudRateWhenTheQueryFails)
{
  StartPassThrough();
  world.lx_reads_gps_baud = true;
  world.lx_gps_baud = 38400;
  RecordedFlightList flights;

  ASSERT_TRUE(devices[0].Reserve());
  EXPECT_TRUE(devices[0].ReadFlightList(flights, null_env));

  /* the next query fails: the cached rate is used */
  world.lx_gps_baud.reset();
  EXPECT_TRUE(devices[0].ReadFlightList(flights, null_env));
  devices[0].Release();

  EXPECT_EQ(ports.Last().GetBaudRates(),
            (std::vector<unsigned>{38400, 9600, 38400, 9600}));
  EXPECT_EQ(world.Count("FLARM:ReadFlightList"), 2u);
  EXPECT_EQ(world.Count("LX:ReadFlightList"), 0u);
}

TEST_F(JobTest, GenericSlotThatSawAFlarmDeclaresThroughATemporaryDriver)
{
  Start(0, MakeConfig(GENERIC));
  EXPECT_FALSE(devices[0].CanDeclare());

  SeeFlarm(0);
  EXPECT_TRUE(devices[0].CanDeclare());
  world.results["Generic:Declare"] = false;

  ASSERT_TRUE(devices[0].Reserve());
  EXPECT_TRUE(devices[0].Declare(MakeDeclaration(), nullptr, null_env));
  devices[0].Release();

  EXPECT_EQ(world.GetCalls(), (std::vector<std::string>{
        "Generic:Declare", "FLARM:Declare",
      }));
  EXPECT_EQ(world.alive, 1) << "the temporary driver is gone";
}

TEST_F(JobTest, FlightLabels)
{
  auto flight = [](unsigned month, const char *lx_name, const char *bluefly_name){
    RecordedFlightInfo f{};
    f.date = BrokenDate{2024, month, 1};
    f.start_time = BrokenTime{10, 5};
    f.end_time = BrokenTime{12, 30};
    if (*lx_name != 0)
      std::strcpy(f.driver_data.data(), lx_name);
    if (*bluefly_name != 0)
      std::strcpy(f.driver_data.data() + RecordedFlightInfo::BLUEFLY_NAME_OFFSET,
                  bluefly_name);
    return f;
  };

  RecordedFlightInfo unterminated = flight(5, "", "");
  std::fill(unterminated.driver_data.begin(), unterminated.driver_data.end(), 'F');

  const struct {
    const char *name;
    RecordedFlightInfo flight;
    const char *driver;
    const char *label;
  } cases[] = {
    {"date", flight(5, "", ""), "Fake", "2024-05-01 10:05-12:30"},
    {"month 0", flight(0, "", ""), "Fake", "10:05-12:30"},
    {"month 13", flight(13, "", ""), "Fake", "10:05-12:30"},
    {"LX file", flight(5, "45DG1234.IGC", ""), "LX", "45DG1234.IGC"},
    {"LX without file", flight(5, "", ""), "LX", "2024-05-01 10:05-12:30"},
    {"BlueFly file", flight(5, "", "FLT0001"), "BlueFly", "FLT0001"},
    {"file of another driver", flight(5, "45DG1234.IGC", ""), "Fake",
     "2024-05-01 10:05-12:30"},
    {"unterminated file name", unterminated, "LX", nullptr},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto label = FormatFlightLabel(c.flight, c.driver);
    if (c.label != nullptr)
      EXPECT_STREQ(label.c_str(), c.label);
    else
      EXPECT_EQ(std::string_view{label}, std::string(63, 'F'));
  }
}

TEST_F(JobTest, DownloadGoesToTheDeviceBehind)
{
  StartPassThrough();

  RecordedFlightInfo flight{};
  flight.date = BrokenDate{2024, 5, 1};
  flight.start_time = BrokenTime{10, 5};
  flight.end_time = BrokenTime{12, 30};

  RecordingEnvironment progress;
  ASSERT_TRUE(devices[0].Reserve());
  EXPECT_TRUE(devices[0].DownloadFlight(flight, "/tmp/temp.igc", progress));
  devices[0].Release();

  EXPECT_EQ(world.Count("FLARM:DownloadFlight /tmp/temp.igc"), 1u);
  EXPECT_EQ(progress.Get(), std::vector<std::string>{
      "text Flight download: 2024-05-01 10:05-12:30\nPort: /dev/ttyFAKE0\nDriver: FLARM"});
}

TEST_F(JobTest, TriStateResults)
{
  Start(0, MakeConfig(FAKE));
  RecordedFlightList flights;
  CancelledEnvironment cancelled;

  const struct {
    bool result;
    bool cancel;
    TriStateJobResult expected;
  } cases[] = {
    {true, false, TriStateJobResult::Success},
    {false, false, TriStateJobResult::Error},
    {false, true, TriStateJobResult::Cancelled},
  };

  for (const auto &c : cases) {
    world.results["Fake:ReadFlightList"] = c.result;
    TriStateJob<ReadFlightListJob> job{devices[0], flights};
    job.Run(c.cancel ? static_cast<OperationEnvironment &>(cancelled) : null_env);
    EXPECT_EQ(job.GetResult(), c.expected);
  }
}

TEST_F(JobTest, ListAndDownloadJobsWithoutDialog)
{
  Start(0, MakeConfig(FAKE));
  RecordedFlightList flights;
  RecordedFlightInfo flight{};

  for (const bool result : {true, false}) {
    world.results["Fake:ReadFlightList"] = result;
    world.results["Fake:DownloadFlight"] = result;
    const auto expected = result ? TriStateJobResult::Success : TriStateJobResult::Error;
    EXPECT_EQ(RunReadFlightListJob(devices[0], flights), expected);
    EXPECT_EQ(RunDownloadFlightJob(devices[0], flight, "/tmp/zeplor-job.igc"), expected);
  }
  EXPECT_EQ(world.Count("Fake:ReadFlightList"), 2u);
  EXPECT_EQ(world.Count("Fake:DownloadFlight /tmp/zeplor-job.igc"), 2u);
}

TEST_F(JobTest, FlarmDeviceType)
{
  char type[32] = "old";

  Start(0, MakeConfig(FAKE));
  EXPECT_TRUE(ReadFlarmDeviceTypeJob(devices[0], type, sizeof(type)).Run(null_env));
  EXPECT_STREQ(type, "") << "not a FLARM";

  Start(1, MakeConfig(FLARM));
  EXPECT_TRUE(ReadFlarmDeviceTypeJob(devices[1], type, sizeof(type)).Run(null_env));
  EXPECT_STREQ(type, "PowerFLARM");

  world.results["FLARM:GetDeviceType"] = false;
  EXPECT_FALSE(ReadFlarmDeviceTypeJob(devices[1], type, sizeof(type)).Run(null_env));
}

TEST_F(JobTest, NoLoggerConnectedIsShownOnce)
{
  Start(0, MakeConfig(GENERIC, "/dev/ttyA"));
  Start(1, MakeConfig("NmeaOut", "/dev/ttyB"));

  DeclareTaskToDevices(devices, MakeDeclaration(), nullptr);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Declare task|No logger connected"});
}

TEST_F(JobTest, DeclareTaskAsksEachReadyLogger)
{
  Start(0, MakeConfig(FAKE, "/dev/ttyA"));
  Start(2, MakeConfig(FLARM, "/dev/ttyC"));
  Start(3, MakeConfig(FAKE, "/dev/ttyD"));
  world.results["FLARM:Declare"] = false;

  /* a busy logger is found, but not asked */
  ASSERT_TRUE(devices[3].Reserve());

  DeclareTaskToDevices(devices, MakeDeclaration(), nullptr);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
        "Fake vario|Declare task?", "Fake vario|Task declared!",
        "FLARM|Declare task?", "FLARM|Error occurred,\nTask NOT declared!",
      }));
  EXPECT_FALSE(devices[0].IsBorrowed());
  EXPECT_FALSE(devices[2].IsBorrowed());
  EXPECT_EQ(world.Count("Fake:Declare"), 1u);
  devices[3].Release();

  /* answering no still counts as a logger found */
  boxes.shown.clear();
  boxes.answer = 0;
  DeclareTaskToDevices(devices, MakeDeclaration(), nullptr);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
        "Fake vario|Declare task?", "FLARM|Declare task?", "Fake vario|Declare task?",
      }));
  EXPECT_EQ(world.Count("Fake:Declare"), 1u);
}

TEST_F(JobTest, DownloadFlightsFromRecorderSlot)
{
  LoggerSettings logger{};

  unsigned automatic_runs = 0;
  decltype(run_automatic_flight_download)::Scoped automatic{
    run_automatic_flight_download,
    [&](DeviceDescriptor &device, unsigned recorder, OperationEnvironment &){
      ++automatic_runs;
      EXPECT_TRUE(device.IsBorrowed());
      EXPECT_EQ(recorder, 1u);
      return true;
    }};

  /* no slot named */
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 0, false));
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 0, true));
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 2, false));
  logger.recorder2_device = 11;
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 1, false));

  /* named, but no logger there */
  logger.recorder2_device = 2;
  Start(1, MakeConfig(GENERIC));
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 1, false));
  devices[1].Close();

  Start(1, MakeConfig(FAKE));
  ASSERT_TRUE(devices[1].Reserve());
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 1, false));
  EXPECT_FALSE(DownloadFlightsFromDevice(devices, logger, 1, true));
  devices[1].Release();

  EXPECT_EQ(boxes.shown, (std::vector<std::string>{
        "Download flight|No device is set for this recorder in the logger settings.",
        "Download flight|No device is set for this recorder in the logger settings.",
        "Download flight|No device is set for this recorder in the logger settings.",
        "Download flight|Device is not connected",
        "Download flight|Device is occupied",
      })) << "nothing shown in automatic mode";

  EXPECT_TRUE(DownloadFlightsFromDevice(devices, logger, 1, true));
  EXPECT_EQ(automatic_runs, 1u);
  EXPECT_FALSE(devices[1].IsBorrowed());
  EXPECT_EQ(world.Count("Fake:EnableNMEA"), 1u) << "enabled again after the flow";
}

TEST(Declaration, TurnPointsFromZones)
{
  using Shape = DeclarationZone::Shape;
  using TP = Declaration::TurnPoint::Shape;

  Waypoint waypoint{GeoPoint{Angle::Degrees(9.94), Angle::Degrees(50.5)}};
  waypoint.name = "Wasserkuppe";

  const struct {
    Shape zone;
    TP shape;
    double sector_degrees;
    unsigned inner_radius;
  } cases[] = {
    {Shape::Line, TP::Line, 90, 0},
    {Shape::Cylinder, TP::Cylinder, 180, 0},
    {Shape::MatCylinder, TP::Cylinder, 180, 0},
    {Shape::Sector, TP::Sector, 45, 0},
    {Shape::AnnularSector, TP::Sector, 45, 0},
    {Shape::FaiSector, TP::Sector, 30, 0},
    {Shape::BgaStartSector, TP::Sector, 30, 0},
    {Shape::SymmetricQuadrant, TP::Sector, 30, 0},
    {Shape::Keyhole, TP::Keyhole, 30, 500},
    {Shape::BgaFixedCourse, TP::Keyhole, 30, 500},
    {Shape::BgaEnhancedOption, TP::Keyhole, 30, 500},
    {Shape::CustomKeyhole, TP::Keyhole, 30, 500},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.zone));
    DeclarationZone zone;
    zone.shape = c.zone;
    zone.radius = 10000.9;
    /* a sector across north: 350° to 80° is 90° wide */
    zone.start_radial = Angle::Degrees(350);
    zone.end_radial = Angle::Degrees(80);
    zone.sector_angle = Angle::Degrees(30);
    zone.inner_radius = 500.7;

    const Declaration::TurnPoint tp{waypoint, zone, true};
    EXPECT_EQ(tp.shape, c.shape);
    EXPECT_EQ(tp.radius, 10000u);
    EXPECT_NEAR(tp.sector_angle.Degrees(), c.sector_degrees, 1e-6);
    EXPECT_EQ(tp.inner_radius, c.inner_radius);
    EXPECT_TRUE(tp.is_area);
    EXPECT_EQ(tp.waypoint.name, "Wasserkuppe");
  }

  /* the line's angle is the rounded quarter turn */
  DeclarationZone line;
  line.shape = Shape::Line;
  EXPECT_EQ(Declaration::TurnPoint(waypoint, line, false).sector_angle.Radians(),
            1.5707963268);
}

TEST(Declaration, CrewGliderAndTaskType)
{
  Declaration d = MakeDeclaration();
  EXPECT_STREQ(d.pilot_name.c_str(), "Hanna Reitsch");
  EXPECT_STREQ(d.aircraft_registration.c_str(), "D-1234");
  EXPECT_STREQ(d.aircraft_type.c_str(), "Ka 6");
  EXPECT_STREQ(d.competition_id.c_str(), "HR");
  EXPECT_EQ(d.Size(), 0u);
  EXPECT_FALSE(d.timed_task);

  d.SetTaskType(TaskFactoryType::Aat, 10800);
  EXPECT_TRUE(d.timed_task);
  EXPECT_EQ(d.min_time, 10800u);

  d.SetTaskType(TaskFactoryType::Racing, 10800);
  EXPECT_FALSE(d.timed_task);
  EXPECT_EQ(d.min_time, 0u);
}
