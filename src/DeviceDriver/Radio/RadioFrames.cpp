#include "RadioFrames.hpp"

namespace KRT2 {

std::array<std::uint8_t, 13>
EncodeFrequency(std::uint8_t kind, RadioFrequency frequency,
                const char *name) noexcept
{
  const unsigned khz = frequency.GetKiloHertz();
  std::array<std::uint8_t, 13> frame;
  frame.fill(' ');
  frame[0] = STX;
  frame[1] = kind;
  frame[2] = std::uint8_t(khz / 1000);
  frame[3] = std::uint8_t((khz % 1000) / 5);

  std::size_t n = 4;
  for (const char *p = name; p != nullptr && *p != 0 && n < 12; ++p)
    if (static_cast<unsigned char>(*p) >= 32)
      frame[n++] = static_cast<std::uint8_t>(*p);

  frame[12] = frame[2] ^ frame[3];
  return frame;
}

RadioFrequency
DecodeFrequency(std::uint8_t mhz, std::uint8_t channel) noexcept
{
  const unsigned khz = mhz * 1000u + channel * 5u;
  if (khz < 118000 || khz > 136995 || khz % 25 == 20)
    return RadioFrequency::Null();
  return RadioFrequency::FromRaw(std::uint16_t(khz - 100000));
}

} // namespace KRT2

namespace ATR833 {

std::vector<std::uint8_t>
EncodeFrame(std::uint8_t id, std::span<const std::uint8_t> payload)
{
  std::vector<std::uint8_t> frame{STX, SYNC, id};
  std::uint8_t check = SYNC ^ id;
  for (const auto b : payload) {
    frame.push_back(b);
    if (b == STX)
      /* the doubled byte cancels out of the check */
      frame.push_back(b);
    else
      check ^= b;
  }
  frame.push_back(check);
  return frame;
}

std::array<std::uint8_t, 2>
EncodeChannel(RadioFrequency frequency) noexcept
{
  const unsigned khz = frequency.GetKiloHertz();
  return {std::uint8_t(khz / 1000), std::uint8_t((khz % 1000) / 5)};
}

RadioFrequency
DecodeChannel(std::uint8_t mhz, std::uint8_t channel) noexcept
{
  const unsigned khz = mhz * 1000u + channel * 5u;
  if (khz > 136995)
    return RadioFrequency::Null();
  return RadioFrequency::FromKiloHertz(khz);
}

} // namespace ATR833

namespace AR62xx {

std::uint16_t
Crc(std::span<const std::uint8_t> data) noexcept
{
  std::uint16_t crc = 0;
  for (const auto b : data) {
    crc ^= std::uint16_t(b << 8);
    for (unsigned i = 0; i < 8; ++i)
      crc = (crc & 0x8000) != 0 ? std::uint16_t((crc << 1) ^ 0x8005)
                                : std::uint16_t(crc << 1);
  }
  return crc;
}

namespace {

/* the kHz within the 100 kHz block of each channel index */
constexpr unsigned offsets[16] = {
  0, 5, 10, 15, 25, 30, 35, 40, 50, 55, 60, 65, 75, 80, 85, 90,
};

} // namespace

std::uint16_t
EncodeFrequency(unsigned khz) noexcept
{
  if (khz < 118000 || khz > 136999)
    return 0;

  /* in whole kHz, so that no rounding of a binary fraction moves the
     channel */
  const unsigned steps = ((khz - 118000) * 16 + 50) / 100;
  const unsigned k = khz % 100;
  unsigned index = 0;
  for (unsigned i = 1; i < 16; ++i)
    if (offsets[i] == k)
      index = i;
  return std::uint16_t((steps & ~0xfu) + index);
}

unsigned
DecodeFrequency(std::uint16_t code) noexcept
{
  /* 16 steps of 6.25 kHz are 100 kHz */
  return 118000 + (code >> 4) * 100u + offsets[code & 0xf];
}

std::array<std::uint8_t, 10>
EncodeSetFrequencies(unsigned active_khz, unsigned standby_khz) noexcept
{
  const std::uint16_t a = EncodeFrequency(active_khz);
  const std::uint16_t s = EncodeFrequency(standby_khz);
  std::array<std::uint8_t, 10> frame{
    0xa5, 0x14, 0x05, 0x16,
    std::uint8_t(a >> 8), std::uint8_t(a),
    std::uint8_t(s >> 8), std::uint8_t(s),
    0, 0,
  };
  const std::uint16_t crc = Crc(std::span{frame}.first(8));
  frame[8] = std::uint8_t(crc >> 8);
  frame[9] = std::uint8_t(crc);
  return frame;
}

} // namespace AR62xx
