#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Interface/DriverRegistry.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Util/RadioFrequency.hpp"

#include "../FakePort.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

class PlainDevice final : public AbstractDevice {};

/** A reference to a type this library only declares; never read. */
template<typename T>
T &
Opaque() noexcept
{
  alignas(std::max_align_t) static std::byte storage[64];
  return *reinterpret_cast<T *>(storage);
}

} // namespace

TEST(DriverInterfaceTest, AbstractDeviceAcceptsSettingsAndRefusesTransfers)
{
  PlainDevice device;
  NullOperationEnvironment env;
  NMEAInfo info;
  info.Reset();
  const GeoPoint location = GeoPoint::Invalid();

  EXPECT_TRUE(device.EnableNMEA(env));
  EXPECT_TRUE(device.PutMacCready(1.5, env));
  EXPECT_TRUE(device.PutBugs(0.9, env));
  EXPECT_TRUE(device.PutBallast(0.5, 1.2, env));
  EXPECT_TRUE(device.PutCrewMass(90, env));
  EXPECT_TRUE(device.PutEmptyMass(250, env));
  EXPECT_TRUE(device.PutMaxTakeoffMass(525, env));
  EXPECT_TRUE(device.PutPolar(Opaque<const GlidePolar>(), env));
  EXPECT_TRUE(device.PutTarget(location, "Home", std::nullopt, env));
  EXPECT_TRUE(device.PutQNH(AtmosphericPressure::Standard(), env));
  EXPECT_TRUE(device.PutElevation(-12, env));
  EXPECT_TRUE(device.RequestElevation(env));
  EXPECT_TRUE(device.PutVolume(7, env));
  EXPECT_TRUE(device.PutPilotEvent(env));
  EXPECT_TRUE(device.PutActiveFrequency(RadioFrequency::FromKiloHertz(123500), "", env));
  EXPECT_TRUE(device.PutStandbyFrequency(RadioFrequency::Null(), "Tower", env));
  EXPECT_TRUE(device.ExchangeRadioFrequencies(env, info));
  EXPECT_TRUE(device.PutTransponderCode(07000, env));
  EXPECT_TRUE(device.EnablePassThrough(env));

  EXPECT_FALSE(device.Declare(Opaque<const Declaration>(), nullptr, env));
  EXPECT_FALSE(device.ReadFlightList(Opaque<RecordedFlightList>(), env));
  EXPECT_FALSE(device.DownloadFlight(Opaque<const RecordedFlightInfo>(),
                                     Path{"/tmp/flight.igc"}, env));

  EXPECT_FALSE(device.ParseNMEA("$GPRMC,", info));
  const std::byte bytes[] = {std::byte{0x02}, std::byte{0x7e}};
  EXPECT_FALSE(device.DataReceived(bytes, info));

  device.LinkTimeout();
  device.OnSysTicker();
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.Reset();
  device.OnSensorUpdate(basic);
  device.OnCalculatedUpdate(basic, calculated);
}

TEST(DriverInterfaceTest, BuiltInRegistry)
{
  const DriverRegistryEntry &generic = FindDriverByName("Generic");
  EXPECT_STREQ(generic.name, "Generic");
  EXPECT_EQ(generic.flags, 0u);
  ASSERT_NE(generic.create_on_port, nullptr);

  /* unknown names, case variants and the empty name give "Generic" */
  for (const char *name : {"NoSuchDriver", "generic", "nmeaout", ""})
    EXPECT_EQ(&FindDriverByName(name), &generic) << name;

  /* "NmeaOut" has an entry, but no driver object */
  const DriverRegistryEntry &nmea_out = FindDriverByName("NmeaOut");
  EXPECT_STREQ(nmea_out.name, "NmeaOut");
  EXPECT_TRUE(nmea_out.IsNMEAOut());
  EXPECT_EQ(nmea_out.create_on_port, nullptr);

  /* the generic driver understands nothing itself */
  NullDataHandler handler;
  FakePort port{handler};
  DeviceConfig config;
  const auto device = generic.create_on_port(config, port);
  ASSERT_NE(device, nullptr);
  NMEAInfo info;
  info.Reset();
  EXPECT_FALSE(device->ParseNMEA("$PFLAU,0,0,0,1,0,,0,,", info));
  NullOperationEnvironment env;
  EXPECT_TRUE(device->EnableNMEA(env));
}

TEST(DriverInterfaceTest, InstalledRegistry)
{
  static constexpr DriverRegistryEntry lx{
    "LX", "LXNAV",
    DriverRegistryEntry::DECLARE | DriverRegistryEntry::LOGGER |
    DriverRegistryEntry::PASS_THROUGH,
    nullptr,
  };
  static constexpr DriverRegistryEntry own_generic{"Generic", "Generic", 0, nullptr};
  static constexpr DriverRegistryEntry lx_again{"LX", "second", 0, nullptr};

  static constexpr const DriverRegistryEntry *table[] = {
    &lx, &own_generic, &lx_again, nullptr,
  };
  static constexpr const DriverRegistryEntry *no_generic[] = {&lx, nullptr};

  {
    decltype(find_driver_by_name)::Scoped fake{
      find_driver_by_name,
      [](std::string_view name) -> const DriverRegistryEntry & {
        return FindDriverInTable(table, name);
      }};

    const DriverRegistryEntry &found = FindDriverByName("LX");
    EXPECT_EQ(&found, &lx);
    EXPECT_TRUE(found.CanDeclare());
    EXPECT_TRUE(found.IsLogger());
    EXPECT_TRUE(found.HasPassThrough());
    EXPECT_FALSE(found.IsNMEAOut());
    EXPECT_FALSE(found.UsesRawData());

    EXPECT_EQ(&FindDriverByName("Vega"), &own_generic);
    /* the built-in rows are not part of an installed table */
    EXPECT_EQ(&FindDriverByName("NmeaOut"), &own_generic);
  }

  /* a table without "Generic" still never yields nothing */
  EXPECT_STREQ(FindDriverInTable(no_generic, "Vega").name, "Generic");
  EXPECT_STREQ(FindDriverInTable(nullptr, "LX").name, "Generic");

  /* the default is back */
  EXPECT_STREQ(FindDriverByName("NmeaOut").name, "NmeaOut");
}
