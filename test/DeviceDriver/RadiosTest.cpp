// The airband radios: their frames byte for byte, what they read from
// the radio, and their commands over a pseudo-terminal.

#include "DriverTestUtil.hpp"
#include "Peer/Pty.hpp"
#include "DeviceDriver/Radio/RadioFrames.hpp"
#include "Device/Port/SerialPort.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

using namespace DriverTest;
using namespace std::chrono_literals;

namespace {

std::string
Bytes(std::initializer_list<int> bytes)
{
  std::string s;
  for (int b : bytes)
    s.push_back(char(b));
  return s;
}

template<typename C>
std::string
Bytes(const C &c)
{
  return std::string(c.begin(), c.end());
}

bool
Feed(DriverFixture &f, std::string_view bytes)
{
  return f.device->DataReceived(
    std::as_bytes(std::span{bytes.data(), bytes.size()}), f.info);
}

RadioFrequency
Khz(unsigned khz)
{
  return RadioFrequency::FromRaw(std::uint16_t(khz - 100000));
}

/** A radio driver on a pty; the bytes from the radio reach the driver's
    DataReceived() under a lock, as in a device slot. */
struct PtyRadio final : DataHandler {
  DevicePeer::Pty pty;
  SerialPort port{nullptr, *this};
  DeviceConfig config;
  std::unique_ptr<Device> device;
  std::mutex mutex;
  NMEAInfo info;
  QuietOperationEnvironment env;

  explicit PtyRadio(const char *driver) {
    info.Reset();
    config.Clear();
    config.driver_name = driver;
    {
      const std::lock_guard lock{mutex};
      device = FindDriverInRegistry(driver).create_on_port(config, port);
    }
    port.Open(pty.GetSlavePath(), 9600);
    port.StartRxThread();
  }

  ~PtyRadio() noexcept override {
    port.StopRxThread();
  }

  bool DataReceived(std::span<const std::byte> src) noexcept override {
    const std::lock_guard lock{mutex};
    if (device != nullptr)
      device->DataReceived(src, info);
    return true;
  }

  NMEAInfo GetInfo() {
    const std::lock_guard lock{mutex};
    return info;
  }
};

} // namespace

TEST(KRT2, FrameEncoding)
{
  EXPECT_EQ(Bytes(KRT2::EncodeFrequency('U', Khz(122500), "OTTO")),
            Bytes({0x02, 'U', 0x7a, 0x64}) + "OTTO    " + Bytes({0x1e}));
  /* control characters are dropped, the name is cut to 8 */
  EXPECT_EQ(Bytes(KRT2::EncodeFrequency('R', Khz(118005), "A\tBCDEFGHIJ")),
            Bytes({0x02, 'R', 0x76, 0x01}) + "ABCDEFGH" + Bytes({0x77}));
  EXPECT_EQ(Bytes(KRT2::EncodeFrequency('U', Khz(136990), nullptr)),
            Bytes({0x02, 'U', 136, 198}) + "        " + Bytes({136 ^ 198}));
}

TEST(KRT2, Receive)
{
  const std::string otto =
    Bytes({0x02, 'U', 0x7a, 0x64}) + "OTTO    " + Bytes({0x1e});

  {
    DriverFixture f{"KRT2"};
    EXPECT_TRUE(Feed(f, otto));
    EXPECT_EQ(f.info.settings.active_frequency.GetRaw(), 22500);
    EXPECT_EQ(f.info.settings.active_frequency_name, "OTTO   ");
    EXPECT_TRUE(f.info.settings.active_frequency_available);
    EXPECT_TRUE(f.info.alive);
  }
  {
    /* a wrong check drops the frame */
    DriverFixture f{"KRT2"};
    std::string bad = otto;
    bad.back() = 0x1f;
    Feed(f, bad);
    EXPECT_FALSE(f.info.settings.active_frequency_available);
  }
  {
    /* 118.020 is no channel; split over chunks with noise before it */
    DriverFixture f{"KRT2"};
    const std::string frame =
      Bytes({0x02, 'R', 118, 4}) + "TWR     " + Bytes({118 ^ 4});
    Feed(f, Bytes({0x33, 0x02}));
    Feed(f, frame.substr(1, 5));
    EXPECT_FALSE(f.info.settings.standby_frequency_available);
    Feed(f, frame.substr(6));
    EXPECT_TRUE(f.info.settings.standby_frequency_available);
    EXPECT_FALSE(f.info.settings.standby_frequency.IsDefined());
    EXPECT_EQ(f.info.settings.standby_frequency_name, "TWR    ");
  }
  {
    /* ignored frames of their own length, then a swap */
    DriverFixture f{"KRT2"};
    Feed(f, otto);
    Feed(f, Bytes({0x02, 'A', 0x02, 0x02, 0x02, 0x02}) +
         Bytes({0x02, 'Z'}) + std::string(12, 0x02) +
         Bytes({0x02, 'C'}));
    EXPECT_FALSE(f.info.settings.active_frequency.IsDefined());
    EXPECT_EQ(f.info.settings.standby_frequency.GetRaw(), 22500);
    EXPECT_EQ(f.info.settings.standby_frequency_name, "OTTO   ");
    EXPECT_TRUE(f.info.settings.swap_frequencies);
  }
  {
    /* 'S' is answered with 0x01 */
    DriverFixture f{"KRT2"};
    Feed(f, "S");
    EXPECT_EQ(f.TakeWritten(), Bytes({0x01}));
  }
  {
    /* a long stream of noise does not block the buffer */
    DriverFixture f{"KRT2"};
    Feed(f, std::string(1000, 0x02));
    Feed(f, otto);
    EXPECT_EQ(f.info.settings.active_frequency.GetRaw(), 22500);
  }
}

TEST(KRT2, PutFrequencyOverPty)
{
  PtyRadio r{"KRT2"};
  auto put = std::async(std::launch::async, [&]{
    return r.device->PutActiveFrequency(Khz(122500), "OTTO", r.env);
  });
  /* the first attempt gets a reject, the second an acknowledge */
  const std::string frame =
    Bytes({0x02, 'U', 0x7a, 0x64}) + "OTTO    " + Bytes({0x1e});
  EXPECT_EQ(r.pty.Receive(13), frame);
  r.pty.Send(Bytes({0x15}));
  EXPECT_EQ(r.pty.Receive(13), frame);
  r.pty.Send(Bytes({0x06}));
  EXPECT_TRUE(put.get());

  /* a silent radio: three attempts, then false */
  auto silent = std::async(std::launch::async, [&]{
    return r.device->PutStandbyFrequency(Khz(118000), "", r.env);
  });
  EXPECT_FALSE(silent.get());
  EXPECT_EQ(r.pty.Receive(39, 500).size(), 39u);

  /* the radio's report reaches the record */
  r.pty.Send(Bytes({0x02, 'R', 121, 100}) + "INFO    " + Bytes({121 ^ 100}));
  for (int i = 0; i < 200 && !r.GetInfo().settings.standby_frequency_available;
       ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(r.GetInfo().settings.standby_frequency.GetRaw(), 21500);
}

TEST(ATR833, Frames)
{
  const std::uint8_t active[] = {0x7a, 0x64};
  EXPECT_EQ(Bytes(ATR833::EncodeFrame(0x13, active)),
            Bytes({0x02, 0x72, 0x13, 0x7a, 0x64, 0x7f}));
  /* a 0x02 in the payload is doubled and leaves the check alone */
  const std::uint8_t with_stx[] = {0x02, 0x10};
  EXPECT_EQ(Bytes(ATR833::EncodeFrame(0x15, with_stx)),
            Bytes({0x02, 0x72, 0x15, 0x02, 0x02, 0x10, 0x72 ^ 0x15 ^ 0x10}));
  EXPECT_EQ(Bytes(ATR833::EncodeFrame(0x10, {})),
            Bytes({0x02, 0x72, 0x10, 0x62}));

  DriverFixture f{"ATR833"};
  f.device->PutActiveFrequency(Khz(122500), "", f.env);
  EXPECT_EQ(f.TakeWritten(), Bytes({0x02, 0x72, 0x13, 0x7a, 0x64, 0x7f}));
  f.device->PutStandbyFrequency(Khz(118005), "", f.env);
  EXPECT_EQ(f.TakeWritten(),
            Bytes({0x02, 0x72, 0x12, 0x76, 0x01, 0x72 ^ 0x12 ^ 0x76 ^ 0x01}));
  f.device->ExchangeRadioFrequencies(f.env, f.info);
  EXPECT_EQ(f.TakeWritten(), Bytes({0x02, 0x72, 0x11, 0x63}));
  f.device->EnableNMEA(f.env);
  EXPECT_EQ(f.TakeWritten(), Bytes({0x02, 0x72, 0x10, 0x62,
                                    0x02, 0x72, 0x82, 0xf0}));
}

TEST(ATR833, RoundTrips)
{
  /* the send and the receive check agree for payloads of 2 and 12 bytes
     without a 0x02 */
  {
    DriverFixture f{"ATR833"};
    const std::uint8_t payload[] = {0x7a, 0x64};
    Feed(f, Bytes(ATR833::EncodeFrame(0x13, payload)));
    EXPECT_EQ(f.info.settings.active_frequency.GetRaw(), 22500);
  }
  {
    DriverFixture f{"ATR833"};
    const std::uint8_t payload[] = {121, 100, 118, 1, 9, 9, 9, 9, 9, 9, 9, 9};
    Feed(f, Bytes({0x55}) + Bytes(ATR833::EncodeFrame(0x42, payload)));
    EXPECT_EQ(f.info.settings.active_frequency.GetRaw(), 21500);
    EXPECT_EQ(f.info.settings.standby_frequency.GetRaw(), 18005);
    EXPECT_TRUE(f.info.alive);
  }
  {
    /* odd payload: the receive check adds 0x02 once more than the send
       check, so the sent form of a 1-byte frame is not accepted */
    DriverFixture f{"ATR833"};
    const std::uint8_t payload[] = {0x13};
    const auto frame = ATR833::EncodeFrame(0x06, payload);
    EXPECT_EQ(frame.back(), 0x72 ^ 0x06 ^ 0x13);
    std::string received = Bytes(frame);
    received.back() = char(0x72 ^ 0x06 ^ 0x13 ^ 0x02);
    /* the accepted ack is followed by a valid frame that must still be
       read */
    const std::uint8_t standby[] = {118, 1};
    Feed(f, received + Bytes(ATR833::EncodeFrame(0x12, standby)));
    EXPECT_EQ(f.info.settings.standby_frequency.GetRaw(), 18005);
  }
  {
    /* a wrong check, an undoubled 0x02 inside a frame, an invalid
       channel */
    DriverFixture f{"ATR833"};
    Feed(f, Bytes({0x02, 0x72, 0x13, 0x7a, 0x64, 0x7e}));
    EXPECT_FALSE(f.info.settings.active_frequency_available);
    const std::uint8_t good[] = {0x7a, 0x64};
    Feed(f, Bytes({0x02, 0x72, 0x13, 0x7a}) +
         Bytes(ATR833::EncodeFrame(0x13, good)));
    EXPECT_EQ(f.info.settings.active_frequency.GetRaw(), 22500);
    const std::uint8_t off_raster[] = {118, 4};
    Feed(f, Bytes(ATR833::EncodeFrame(0x12, off_raster)));
    EXPECT_FALSE(f.info.settings.standby_frequency_available);
  }
}

TEST(AR62xx, Codes)
{
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(AR62xx::Crc(check), 0xfee8);

  struct Case { unsigned khz; std::uint16_t code; };
  for (const auto c : {
         Case{118000, 0x0000}, Case{121500, 0x0230}, Case{121525, 0x0234},
         Case{118005, 0x0001}, Case{122990, 0x031f}, Case{136975, 0x0bdc},
         Case{123455, 0x0369},
       }) {
    SCOPED_TRACE(c.khz);
    EXPECT_EQ(AR62xx::EncodeFrequency(c.khz), c.code);
    EXPECT_EQ(AR62xx::DecodeFrequency(c.code), c.khz);
  }

  /* every channel of the band comes back unchanged */
  for (unsigned khz = 118000; khz <= 136990; khz += 5) {
    if (RadioFrequency::IsValidKiloHertz(khz)) {
      ASSERT_EQ(AR62xx::DecodeFrequency(AR62xx::EncodeFrequency(khz)), khz);
    }
  }

  EXPECT_EQ(Bytes(AR62xx::EncodeSetFrequencies(121500, 118000)),
            Bytes({0xa5, 0x14, 0x05, 0x16, 0x02, 0x30, 0x00, 0x00,
                   0x73, 0xf7}));
}

TEST(AR62xx, ReportedFrequenciesAreSentBack)
{
  DriverFixture f{"AR62xx"};
  /* the radio reports 121.525 active and 118.005 standby */
  std::array<std::uint8_t, 10> report{0xa5, 0x14, 0x05, 0x96,
                                      0x02, 0x34, 0x00, 0x01, 0, 0};
  const auto crc = AR62xx::Crc(std::span{report}.first(8));
  report[8] = std::uint8_t(crc >> 8);
  report[9] = std::uint8_t(crc);
  Feed(f, Bytes({0x14, 0x00}) + Bytes(report));
  EXPECT_TRUE(f.info.alive);
  /* the driver keeps them to itself */
  EXPECT_FALSE(f.info.settings.active_frequency_available);

  f.device->PutStandbyFrequency(Khz(122500), "", f.env);
  EXPECT_EQ(f.TakeWritten(), Bytes(AR62xx::EncodeSetFrequencies(121525,
                                                                 122500)));
  f.device->PutActiveFrequency(Khz(118000), "", f.env);
  EXPECT_EQ(f.TakeWritten(), Bytes(AR62xx::EncodeSetFrequencies(118000,
                                                                 118005)));

  /* a frame with a wrong check is ignored, one with check 0 passes */
  DriverFixture g{"AR62xx"};
  auto bad = report;
  bad[9] ^= 1;
  Feed(g, Bytes(bad));
  g.device->PutActiveFrequency(Khz(118000), "", g.env);
  EXPECT_EQ(g.TakeWritten(), Bytes(AR62xx::EncodeSetFrequencies(118000, 0)));
  const auto other = AR62xx::EncodeSetFrequencies(122500, 122500);
  Feed(g, Bytes(other));
  auto unchecked = report;
  unchecked[8] = unchecked[9] = 0;
  Feed(g, Bytes(unchecked));
  g.device->PutActiveFrequency(Khz(118000), "", g.env);
  EXPECT_EQ(g.TakeWritten(), Bytes(AR62xx::EncodeSetFrequencies(118000,
                                                                 118005)));
}

TEST(XCOM760, Commands)
{
  DriverFixture f{"XCOM760"};
  EXPECT_TRUE(f.device->PutStandbyFrequency(Khz(122505), "", f.env));
  EXPECT_EQ(f.TakeWritten(), "$TXSF=122.505\r\n");
  EXPECT_TRUE(f.device->PutActiveFrequency(Khz(118000), "", f.env));
  EXPECT_EQ(f.TakeWritten(), "$TXAF=118.000\r\n");
  EXPECT_TRUE(f.device->ExchangeRadioFrequencies(f.env, f.info));
  EXPECT_EQ(f.TakeWritten(), "$TOGG\r\n");
  EXPECT_TRUE(f.device->PutVolume(7, f.env));
  EXPECT_EQ(f.TakeWritten(), "$RVOL=7\r\n");
}

TEST(Radios, PutOverPty)
{
  struct Case {
    const char *driver;
    bool active;
    unsigned khz;
    std::string expected;
  };
  for (const auto &c : {
         Case{"ATR833", true, 122500,
              Bytes({0x02, 0x72, 0x13, 0x7a, 0x64, 0x7f})},
         Case{"AR62xx", true, 121500,
              Bytes({0xa5, 0x14, 0x05, 0x16, 0x02, 0x30, 0x00, 0x00,
                     0x73, 0xf7})},
         Case{"XCOM760", false, 122505, "$TXSF=122.505\r\n"},
       }) {
    SCOPED_TRACE(c.driver);
    PtyRadio r{c.driver};
    const bool ok = c.active
      ? r.device->PutActiveFrequency(Khz(c.khz), "", r.env)
      : r.device->PutStandbyFrequency(Khz(c.khz), "", r.env);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.pty.Receive(c.expected.size()), c.expected);
  }
}
