#include "TrackingTestUtil.hpp"
#include "support/FakeDnsServer.hpp"
#include "NetTracking/SkyLines/Client.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Net/Cares/Channel.hpp"

#include <string>

using namespace TrackingTest;
using namespace SkyLinesTracking;

namespace {

struct Recorder : Handler {
  EventLoop *break_loop_on_ack = nullptr;
  unsigned ready = 0;
  std::vector<unsigned> acks;
  std::vector<std::string> errors;

  void OnSkyLinesReady() noexcept override {
    ++ready;
  }

  void OnAck(unsigned id) noexcept override {
    acks.push_back(id);
    if (break_loop_on_ack != nullptr)
      break_loop_on_ack->Break();
  }

  void OnSkyLinesError(std::exception_ptr e) noexcept override {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception &x) {
      errors.emplace_back(x.what());
    }
  }
};

std::vector<std::byte>
MakeAck(unsigned id)
{
  auto p = MakeServerPacket(Type::ACK, 24);
  Put16(p.data() + 16, id);
  Seal(p);
  return p;
}

struct SkyLinesClientTest : ::testing::Test {
  EventLoop loop;
  Cares::Channel channel{loop};
  UdpPeer peer;
  Recorder handler;
  Client client{loop, 0, &handler};
};

} // namespace

TEST_F(SkyLinesClientTest, NumericHostOpensAndSendsSealedPackets)
{
  EXPECT_FALSE(client.IsBusy());
  /* closing a client that was never opened does nothing */
  client.Close();

  client.SetKey(0xabcdef);
  /* c-ares answers a numeric host inside the lookup's start */
  client.Open(channel, "127.0.0.1", peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return client.IsOpen(); }));
  EXPECT_EQ(handler.ready, 1u);

  NMEAInfo basic;
  basic.Reset();
  basic.location = GeoPoint::FromDegrees(7, 51);
  basic.location_available.Update(1);
  client.SendFix(basic);
  client.SendThermalRequest();

  const auto fix = peer.Receive();
  ASSERT_TRUE(fix);
  EXPECT_EQ(fix->size(), 48u);
  EXPECT_TRUE(HasValidCRC(*fix));
  EXPECT_EQ(Get16(*fix, 6), 3u);
  EXPECT_EQ(Get64(*fix, 8), 0xabcdefu);
  EXPECT_EQ(std::int32_t(Get32(*fix, 24)), 51000000);

  const auto request = peer.Receive();
  ASSERT_TRUE(request);
  EXPECT_EQ(Get16(*request, 6), 12u);

  client.Close();
  EXPECT_FALSE(client.IsBusy());
  client.SendThermalRequest();
  EXPECT_FALSE(peer.Receive(200ms));
}

TEST_F(SkyLinesClientTest, QueuedDatagramsAreHandledInOneEvent)
{
  client.Open(channel, "127.0.0.1", peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return client.IsOpen(); }));
  client.SendThermalRequest();
  ASSERT_TRUE(peer.Receive());

  for (unsigned id = 1; id <= 3; ++id)
    peer.SendToLastSender(MakeAck(id));

  /* the first ack ends the loop run: the other two came in the same
     readable event */
  handler.break_loop_on_ack = &loop;
  ASSERT_TRUE(RunUntil(loop, [&]{ return !handler.acks.empty(); }));
  EXPECT_EQ(handler.acks, (std::vector<unsigned>{1, 2, 3}));
}

TEST_F(SkyLinesClientTest, DatagramFromAnotherPortIsIgnored)
{
  client.Open(channel, "127.0.0.1", peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return client.IsOpen(); }));
  client.SendThermalRequest();
  ASSERT_TRUE(peer.Receive());

  /* a valid packet from another port of the same host */
  const auto ack = MakeAck(9);
  const SocketAddress to = peer.GetLastSender();
  {
    UniqueSocketDescriptor fd;
    ASSERT_TRUE(fd.Create(AF_INET, SOCK_DGRAM, 0));
    ASSERT_TRUE(fd.Bind(StaticSocketAddress::IPv4Loopback(0)));
    ASSERT_EQ(::sendto(fd.Get(), ack.data(), ack.size(), 0, to.GetAddress(),
                       to.GetSize()), ssize_t(ack.size()));
  }
  /* then the server's own: only that one counts */
  peer.SendToLastSender(MakeAck(10));
  ASSERT_TRUE(RunUntil(loop, [&]{ return !handler.acks.empty(); }));
  RunUntil(loop, []{ return false; }, 100ms);
  EXPECT_EQ(handler.acks, std::vector<unsigned>{10});
}

TEST_F(SkyLinesClientTest, HostNameThroughTheResolver)
{
  FakeDnsServer dns{loop};
  ASSERT_EQ(ares_set_servers_ports_csv(channel.Get(), dns.GetServers().c_str()),
            ARES_SUCCESS);
  dns.AddV4("tracking.test", {127, 0, 0, 1});

  client.Open(channel, "tracking.test", peer.GetPort());
  EXPECT_TRUE(client.IsBusy());
  ASSERT_TRUE(RunUntil(loop, [&]{ return client.IsOpen(); }));
  client.SendThermalRequest();
  EXPECT_TRUE(peer.Receive());

  /* an unknown name: the error reaches the handler, the client stays
     closed */
  client.Open(channel, "unknown.test", peer.GetPort());
  ASSERT_TRUE(RunUntil(loop, [&]{ return !handler.errors.empty(); }));
  EXPECT_FALSE(client.IsBusy());
}
