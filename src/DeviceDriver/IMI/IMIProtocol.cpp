#include "IMIProtocol.hpp"
#include "Convert.hpp"
#include "DeviceDriver/CRC16.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace IMI {

std::uint16_t
CRC(std::span<const std::uint8_t> data) noexcept
{
  return CRC16::XModem(data, 0xffff);
}

std::vector<std::uint8_t>
Encode(std::uint16_t device_id, std::uint8_t id,
       std::span<const std::uint8_t> payload, std::uint8_t p1,
       std::uint16_t p2, std::uint16_t p3)
{
  const std::uint8_t header[] = {
    'E', 'X', std::uint8_t(device_id), std::uint8_t(device_id >> 8), id, p1,
    std::uint8_t(p2), std::uint8_t(p2 >> 8), std::uint8_t(p3),
    std::uint8_t(p3 >> 8), std::uint8_t(payload.size()),
    std::uint8_t(payload.size() >> 8),
  };
  /* sized once and filled in place: GCC 12 reports a false overflow for
     a vector that grows by insert() here */
  std::vector<std::uint8_t> m(sizeof(header) + payload.size() + 2);
  const auto body = std::copy(std::begin(header), std::end(header), m.begin());
  const auto crc_at = std::copy(payload.begin(), payload.end(), body);
  const auto crc = CRC(std::span{m.begin() + 2, crc_at});
  crc_at[0] = std::uint8_t(crc >> 8);
  crc_at[1] = std::uint8_t(crc);
  return m;
}

std::optional<Message>
Decode(std::vector<std::uint8_t> &b)
{
  while (true) {
    std::size_t start = 0;
    while (start + 1 < b.size() && !(b[start] == 'E' && b[start + 1] == 'X'))
      ++start;
    if (start + 1 >= b.size()) {
      /* keep a last 'E': its 'X' may come next */
      if (!b.empty() && b.back() == 'E')
        b.erase(b.begin(), b.end() - 1);
      else
        b.clear();
      return std::nullopt;
    }
    b.erase(b.begin(), b.begin() + std::ptrdiff_t(start));
    if (b.size() < 12)
      return std::nullopt;

    const std::size_t length = std::size_t(b[10] | b[11] << 8);
    if (length > MAX_PAYLOAD) {
      b.erase(b.begin());
      continue;
    }
    if (b.size() < 14 + length)
      return std::nullopt;

    const std::uint16_t crc = std::uint16_t(b[12 + length] << 8 | b[13 + length]);
    if (CRC(std::span{b}.subspan(2, 10 + length)) != crc) {
      b.erase(b.begin());
      continue;
    }

    Message m;
    m.device_id = std::uint16_t(b[2] | b[3] << 8);
    m.id = b[4];
    m.p1 = b[5];
    m.p2 = std::uint16_t(b[6] | b[7] << 8);
    m.p3 = std::uint16_t(b[8] | b[9] << 8);
    m.payload.assign(b.begin() + 12, b.begin() + 12 + std::ptrdiff_t(length));
    b.erase(b.begin(), b.begin() + 14 + std::ptrdiff_t(length));
    return m;
  }
}

unsigned
Link::Baud() const noexcept
{
  const unsigned baud = port.GetBaudrate();
  return baud != 0 ? baud : 9600;
}

void
Link::Send(std::uint8_t id, std::span<const std::uint8_t> payload,
           std::uint8_t p1, std::uint16_t p2, std::uint16_t p3)
{
  const auto m = Encode(device_id, id, payload, p1, p2, p3);
  const auto bytes = std::as_bytes(std::span{m});
  port.FullWrite(bytes.first(2), env, 1s);
  port.FullWrite(bytes.subspan(2, 10), env, 1s);
  port.FullWrite(bytes.subspan(12, payload.size()), env, 2s);
  port.FullWrite(bytes.last(2), env, 1s);
}

Message
Link::Receive(Duration timeout, std::size_t expected)
{
  const auto extra = std::chrono::milliseconds(
    (std::min(expected, MAX_PAYLOAD) * 10000 + 180000) / Baud());
  ClockStamp deadline;
  deadline.UpdateWithOffset(std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout + extra));

  while (true) {
    if (auto m = Decode(received))
      return std::move(*m);
    std::uint8_t chunk[64];
    const std::size_t n =
      port.WaitAndRead(std::as_writable_bytes(std::span{chunk}), env, deadline);
    received.insert(received.end(), chunk, chunk + n);
  }
}

Message
Link::SendAndReceive(std::uint8_t id, std::span<const std::uint8_t> payload,
                     std::uint8_t reply_id, std::optional<std::size_t> length,
                     std::uint8_t p1, std::uint16_t p2, std::uint16_t p3,
                     Duration timeout, unsigned retries)
{
  const auto wait = timeout + std::chrono::milliseconds(
    (payload.size() * 10000 + 180000) / Baud());
  /* a recorder that keeps answering something else must not hold the
     line for ever */
  unsigned unexpected = 0;

  Send(id, payload, p1, p2, p3);
  while (true) {
    Message m;
    try {
      m = Receive(wait, length.value_or(MAX_PAYLOAD));
    } catch (const DeviceTimeout &) {
      if (retries == 0)
        throw;
      --retries;
      Send(id, payload, p1, p2, p3);
      continue;
    }
    if (m.id == reply_id && (!length || m.payload.size() == *length))
      return m;
    if (++unexpected > 50)
      throw std::runtime_error("Unexpected reply");
    Send(id, payload, p1, p2, p3);
  }
}

bool
Link::Connect()
{
  device_id = 0;
  unsigned attempts = 0;
  while (true) {
    port.Flush();
    received.clear();
    Send(MSG_HELLO);
    Message m;
    try {
      m = Receive(2s, 0);
    } catch (const DeviceTimeout &) {
      if (attempts >= 3)
        throw;
      ++attempts;
      continue;
    }
    if (m.id == MSG_BUSY) {
      if (attempts >= 10)
        throw std::runtime_error("No HELLO response");
      std::this_thread::sleep_for(1s);
      port.Flush();
      ++attempts;
      continue;
    }
    if (m.id != MSG_HELLO)
      throw std::runtime_error("No HELLO response");
    device_id = m.device_id;
    break;
  }

  const unsigned baud = Baud();
  Send(MSG_BAUD, {}, std::uint8_t(baud >> 16), std::uint16_t(baud));

  Message info;
  for (unsigned i = 0;; ++i) {
    Send(MSG_DEVICE_INFO);
    info = Receive(2s, 64);
    if (info.id == MSG_REFUSED)
      return false;
    if (info.id == MSG_DEVICE_INFO)
      break;
    if (i >= 3)
      return false;
  }
  if (info.payload.size() != 16 && info.payload.size() != 64)
    throw std::runtime_error("Invalid DEVICEINFO response");
  return true;
}

void
Link::ReadFlash(std::uint32_t address, std::span<std::uint8_t> buffer)
{
  if (buffer.empty())
    return;
  const auto m = SendAndReceive(MSG_FLASH, {}, MSG_FLASH, std::nullopt,
                                std::uint8_t(address >> 16),
                                std::uint16_t(address),
                                std::uint16_t(buffer.size()), 3s, 2);
  if (m.p3 != buffer.size())
    throw std::runtime_error("Wrong FLASH result size");
  if (m.payload.size() == buffer.size())
    std::copy(m.payload.begin(), m.payload.end(), buffer.begin());
  else if (!Decompress(m.payload, buffer))
    throw std::runtime_error("RLE decompression error");
}

} // namespace IMI
