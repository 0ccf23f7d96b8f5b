#include "Foundation/OS/DefaultRoute.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DefaultRoute, RouteTables)
{
  const std::string v4 =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "wlan0\t0002A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
    "eth9\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
    "tun0\t00000000\t00000000\t0201\t0\t0\t50\t00000000\t0\t0\t0\n";
  EXPECT_EQ(ParseIPv4DefaultRoutes(v4), (std::vector<std::string>{"wlan0"}));
  EXPECT_TRUE(ParseIPv4DefaultRoutes("Iface\tDestination\n").empty());

  const std::string v6 =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n"
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  EXPECT_EQ(ParseIPv6DefaultRoutes(v6), (std::vector<std::string>{"eth0"}));

  /* the loop-back interface never counts */
  EXPECT_FALSE(IsInterfaceUsable("lo"));
  EXPECT_FALSE(IsInterfaceUsable("no-such-if0"));
  EXPECT_FALSE(HasUsableDefaultRoute([](const char *){ return false; }));
}
