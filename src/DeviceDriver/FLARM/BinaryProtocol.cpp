#include "BinaryProtocol.hpp"
#include "DeviceDriver/CRC16.hpp"
#include "Device/Port/Port.hpp"

#include <algorithm>
#include <string_view>

namespace FlarmBinary {

namespace {

void
PutHeader(const FrameHeader &h, std::uint8_t *dest) noexcept
{
  dest[0] = std::uint8_t(h.length);
  dest[1] = std::uint8_t(h.length >> 8);
  dest[2] = h.version;
  dest[3] = std::uint8_t(h.sequence);
  dest[4] = std::uint8_t(h.sequence >> 8);
  dest[5] = h.type;
  dest[6] = std::uint8_t(h.crc);
  dest[7] = std::uint8_t(h.crc >> 8);
}

FrameHeader
GetHeader(const std::uint8_t *src) noexcept
{
  FrameHeader h;
  h.length = std::uint16_t(src[0] | (src[1] << 8));
  h.version = src[2];
  h.sequence = std::uint16_t(src[3] | (src[4] << 8));
  h.type = src[5];
  h.crc = std::uint16_t(src[6] | (src[7] << 8));
  return h;
}

/**
 * One unescaped byte of a frame; nothing for a raw start byte or a bad
 * escape.  A raw start byte is pushed back, so that the caller finds it
 * as the start of the next frame.
 */
std::optional<std::uint8_t>
ReadUnescaped(Reader &reader, Port &port, OperationEnvironment &env,
              const ClockStamp &deadline)
{
  std::uint8_t b = reader.Get(port, env, deadline);
  if (b == START_FRAME) {
    reader.Unget();
    return std::nullopt;
  }

  if (b != ESCAPE)
    return b;

  b = reader.Get(port, env, deadline);
  if (b == ESCAPE_START)
    return START_FRAME;
  if (b == ESCAPE_ESCAPE)
    return ESCAPE;
  if (b == START_FRAME)
    reader.Unget();
  return std::nullopt;
}

} // namespace

std::uint16_t
CalculateCRC(const FrameHeader &header,
             std::span<const std::uint8_t> payload) noexcept
{
  std::uint8_t h[HEADER_SIZE];
  PutHeader(header, h);
  const std::uint16_t crc = CRC16::XModem(std::span{h, 6});
  return CRC16::XModem(payload, crc);
}

void
Escape(std::span<const std::uint8_t> src, std::vector<std::uint8_t> &dest)
{
  for (const auto b : src) {
    if (b == START_FRAME) {
      dest.push_back(ESCAPE);
      dest.push_back(ESCAPE_START);
    } else if (b == ESCAPE) {
      dest.push_back(ESCAPE);
      dest.push_back(ESCAPE_ESCAPE);
    } else
      dest.push_back(b);
  }
}

std::vector<std::uint8_t>
EncodeFrame(std::uint16_t sequence, std::uint8_t type,
            std::span<const std::uint8_t> payload)
{
  FrameHeader header{std::uint16_t(HEADER_SIZE + payload.size()), 1,
                     sequence, type, 0};
  header.crc = CalculateCRC(header, payload);

  std::uint8_t h[HEADER_SIZE];
  PutHeader(header, h);

  std::vector<std::uint8_t> frame;
  frame.reserve(1 + 2 * (HEADER_SIZE + payload.size()));
  frame.push_back(START_FRAME);
  Escape(h, frame);
  Escape(payload, frame);
  return frame;
}

std::uint8_t
Reader::Get(Port &port, OperationEnvironment &env, const ClockStamp &deadline)
{
  if (position == fill) {
    position = 0;
    fill = port.WaitAndRead(std::as_writable_bytes(std::span{buffer}),
                            env, deadline);
  }

  return buffer[position++];
}

std::optional<Frame>
ReadFrame(Reader &reader, Port &port, OperationEnvironment &env,
          const ClockStamp &deadline, bool full)
{
  std::uint8_t h[HEADER_SIZE];
  for (auto &b : h) {
    const auto v = ReadUnescaped(reader, port, env, deadline);
    if (!v)
      return std::nullopt;
    b = *v;
  }

  Frame frame;
  frame.header = GetHeader(h);

  /* the length comes from the device: it must fit the protocol and our
     buffer before a byte of the payload is read */
  if (frame.header.length <= HEADER_SIZE ||
      frame.header.length > MAX_FRAME_LENGTH)
    return std::nullopt;

  if (!full)
    return frame;

  const std::size_t n = frame.header.length - HEADER_SIZE;
  frame.payload.resize(n);
  for (auto &b : frame.payload) {
    const auto v = ReadUnescaped(reader, port, env, deadline);
    if (!v)
      return std::nullopt;
    b = *v;
  }

  return frame;
}

bool
CheckCRC(const Frame &frame) noexcept
{
  return CalculateCRC(frame.header, frame.payload) == frame.header.crc;
}

BrokenTime
AddDuration(BrokenTime start, unsigned hours, unsigned minutes,
            unsigned seconds) noexcept
{
  unsigned s = start.second + seconds;
  unsigned m = start.minute + minutes;
  unsigned h = start.hour + hours;
  while (s >= 60) {
    s -= 60;
    ++m;
  }
  while (m >= 60) {
    m -= 60;
    ++h;
  }
  while (h >= 24)
    h -= 24;
  return BrokenTime{h, m, s};
}

namespace {

/** "a<sep>b<sep>c", each a decimal number of at least one digit */
bool
ParseTriple(std::string_view s, char separator, unsigned (&out)[3]) noexcept
{
  for (unsigned i = 0; i < 3; ++i) {
    std::size_t n = 0;
    unsigned value = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
      if (value > 100000)
        return false;
      value = value * 10 + unsigned(s[n] - '0');
      ++n;
    }
    if (n == 0)
      return false;
    out[i] = value;
    s.remove_prefix(n);

    if (i < 2) {
      if (s.empty() || s.front() != separator)
        return false;
      s.remove_prefix(1);
    }
  }
  return s.empty();
}

} // namespace

std::optional<RecordDescription>
ParseRecordDescription(std::span<const std::uint8_t> bytes) noexcept
{
  std::string_view text{reinterpret_cast<const char *>(bytes.data()),
                        bytes.size()};
  if (const auto nul = text.find('\0'); nul != text.npos)
    text = text.substr(0, nul);

  std::string_view fields[5];
  unsigned n = 0;
  while (n < 5) {
    const auto bar = text.find('|');
    fields[n++] = text.substr(0, bar);
    if (bar == text.npos)
      break;
    text.remove_prefix(bar + 1);
  }

  unsigned first = 0;
  if (n > 0 && fields[0].size() > 10)
    first = 1;

  if (n < first + 4 || fields[first + 3].empty())
    return std::nullopt;

  unsigned date[3], start[3], duration[3];
  if (!ParseTriple(fields[first], '-', date) ||
      !ParseTriple(fields[first + 1], ':', start) ||
      !ParseTriple(fields[first + 2], ':', duration))
    return std::nullopt;

  if (date[0] > 9999 || date[1] > 255 || date[2] > 255 ||
      start[0] > 255 || start[1] > 255 || start[2] > 255)
    return std::nullopt;

  RecordDescription d;
  d.date = BrokenDate{date[0], date[1], date[2]};
  d.start_time = BrokenTime{start[0], start[1], start[2]};
  d.end_time = AddDuration(d.start_time, duration[0], duration[1],
                           duration[2]);
  return d;
}

} // namespace FlarmBinary
