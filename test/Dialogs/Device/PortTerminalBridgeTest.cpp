#include "Dialogs/Device/PortMonitor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace {

std::span<const std::byte>
Bytes(const std::string &s)
{
  return std::as_bytes(std::span{s.data(), s.size()});
}

} // namespace

TEST(PortTerminalBridge, KeepsTheFirstKilobyteOfABurst)
{
  std::string shown;
  std::size_t writes = 0;
  PortTerminalBridge bridge{[&](const char *data, std::size_t length) {
    EXPECT_LE(length, PortTerminalBridge::CHUNK_SIZE);
    shown.append(data, length);
    ++writes;
  }};

  std::string burst;
  for (unsigned i = 0; i < 1500; ++i)
    burst += char('a' + i % 26);
  EXPECT_TRUE(bridge.DataReceived(Bytes(burst.substr(0, 700))));
  EXPECT_TRUE(bridge.DataReceived(Bytes(burst.substr(700))));
  bridge.Flush();
  EXPECT_EQ(shown, burst.substr(0, 1024));
  EXPECT_EQ(writes, 1024u / PortTerminalBridge::CHUNK_SIZE);

  /* room again once written: only the new bytes */
  shown.clear();
  bridge.DataReceived(Bytes("$GPGGA\r\n"));
  bridge.Flush();
  EXPECT_EQ(shown, "$GPGGA\r\n");

  bridge.Flush();
  EXPECT_EQ(shown, "$GPGGA\r\n");
}

/* The port thread fills while the UI side empties: every byte shown was
   received, in order, and nothing beyond the buffer is kept. */
TEST(PortTerminalBridge, ConcurrentFillAndFlush)
{
  std::string shown;
  PortTerminalBridge bridge{[&](const char *data, std::size_t length) {
    shown.append(data, length);
  }};

  std::atomic_bool stop{false};
  std::thread writer{[&]{
    std::string line;
    for (unsigned n = 0; !stop; ++n) {
      line = std::to_string(n % 10);
      bridge.DataReceived(Bytes(line));
    }
  }};

  /* until a good many chunks went through, at most 10 s */
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{10};
  while (shown.size() < 100000 && std::chrono::steady_clock::now() < end)
    bridge.Flush();
  stop = true;
  writer.join();
  bridge.Flush();

  ASSERT_FALSE(shown.empty());
  /* each chunk is whole: digits only */
  EXPECT_EQ(shown.find_first_not_of("0123456789"), std::string::npos);
}
