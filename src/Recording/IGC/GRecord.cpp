#include "GRecord.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/FileOutputStream.hpp"

#include <cstring>
#include <stdexcept>

/* chosen once; changing it makes every signed file fail verification */
const IGCKey DEFAULT_IGC_KEY = {
  0x5a1f03c7, 0x9e42b6d1, 0x17c8e5a3, 0x6b0d4f92,
  0xc3a97e15, 0x48f2d06b, 0xe7153ca9, 0x0b6e82f4,
  0x92d4a1e6, 0x3f07c85b, 0xa46e1d30, 0x7cb2f958,
  0x2e8b5c74, 0xd150a39f, 0x61fc27e8, 0xb8394d0a,
};

namespace {

constexpr char HEX[] = "0123456789abcdef";

int
HexValue(char ch) noexcept
{
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

constexpr std::uint32_t K[64] = {
  0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
  0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
  0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
  0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
  0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8,
  0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
  0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
  0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
  0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92,
  0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
  0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr unsigned R[64] = {
  7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
  5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr std::uint32_t
Rotl(std::uint32_t x, unsigned c) noexcept
{
  return (x << c) | (x >> (32 - c));
}

/** Which lines enter the digest. */
bool
IsDigested(std::string_view line) noexcept
{
  if (line.empty())
    return false;
  switch (line[0]) {
  case 'H':
    return !line.starts_with("HOP");
  case 'L':
    return line.starts_with("LZPL");
  case 'G':
    return false;
  default:
    return true;
  }
}

} // namespace

std::string
FormatIGCKey(const IGCKey &key) noexcept
{
  std::string s;
  for (const auto w : key)
    for (int shift = 28; shift >= 0; shift -= 4)
      s.push_back(HEX[(w >> shift) & 0xf]);
  return s;
}

bool
ParseIGCKey(std::string_view text, IGCKey &key) noexcept
{
  if (text.size() != 128)
    return false;
  IGCKey k{};
  for (unsigned i = 0; i < 128; ++i) {
    const int v = HexValue(text[i]);
    if (v < 0)
      return false;
    k[i / 8] = (k[i / 8] << 4) | unsigned(v);
  }
  key = k;
  return true;
}

void
KeyedMD5::Init(const std::uint32_t initial[4]) noexcept
{
  std::memcpy(state, initial, sizeof(state));
  count = 0;
}

void
KeyedMD5::Append(std::uint8_t ch) noexcept
{
  block[count % 64] = ch;
  ++count;
  if (count % 64 == 0)
    Transform();
}

void
KeyedMD5::Transform() noexcept
{
  std::uint32_t m[16];
  for (unsigned i = 0; i < 16; ++i)
    m[i] = std::uint32_t(block[i * 4]) | std::uint32_t(block[i * 4 + 1]) << 8 |
      std::uint32_t(block[i * 4 + 2]) << 16 | std::uint32_t(block[i * 4 + 3]) << 24;

  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (unsigned i = 0; i < 64; ++i) {
    std::uint32_t f;
    unsigned g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const std::uint32_t tmp = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + K[i] + m[g], R[i]);
    a = tmp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void
KeyedMD5::Finalize() noexcept
{
  const std::uint64_t bits = count * 8;
  Append(0x80);
  while (count % 64 != 56)
    Append(0);
  for (unsigned i = 0; i < 8; ++i)
    Append(std::uint8_t(bits >> (8 * i)));
}

void
KeyedMD5::GetDigest(char *dest) const noexcept
{
  for (unsigned w = 0; w < 4; ++w)
    for (unsigned b = 0; b < 4; ++b) {
      const unsigned byte = (state[w] >> (8 * b)) & 0xff;
      *dest++ = HEX[byte >> 4];
      *dest++ = HEX[byte & 0xf];
    }
}

void
GRecord::Initialize() noexcept
{
  for (unsigned i = 0; i < 4; ++i)
    md5[i].Init(key.data() + 4 * i);
  ignore_comma = true;
}

void
GRecord::AppendRecordToBuffer(std::string_view line) noexcept
{
  if (!IsDigested(line))
    return;

  static constexpr std::string_view FRTYPE = "HFFTYFRTYPE:ZEPLOR,ZEPLOR ";
  if (line.starts_with(FRTYPE) &&
      line.substr(FRTYPE.size() - 1).find(" 6.5 ") != line.npos)
    ignore_comma = false;

  for (const char ch : line) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u > 0x7e || ch == '!' || ch == '$' || ch == '*' ||
        ch == '\\' || ch == '^' || ch == '~')
      continue;
    if (ch == ',' && ignore_comma)
      continue;
    for (auto &m : md5)
      m.Append(u);
  }
}

void
GRecord::FinalizeBuffer() noexcept
{
  for (auto &m : md5)
    m.Finalize();
}

std::string
GRecord::GetDigest() const noexcept
{
  std::string s(DIGEST_LENGTH, '0');
  for (unsigned i = 0; i < 4; ++i)
    md5[i].GetDigest(s.data() + 32 * i);
  return s;
}

void
GRecord::WriteTo(BufferedOutputStream &os) const
{
  const std::string digest = GetDigest();
  for (unsigned i = 0; i < DIGEST_LENGTH; i += 16) {
    os.WriteChar('G');
    os.Write(std::string_view{digest}.substr(i, 16));
    os.WriteChar('\n');
  }
}

void
GRecord::LoadFileToBuffer(Path path)
{
  FileLineReaderA reader(path);
  while (const char *line = reader.ReadLine())
    AppendRecordToBuffer(line);
}

std::string
ReadGRecordFromFile(Path path)
{
  FileLineReaderA reader(path);
  std::string result;
  while (const char *line = reader.ReadLine()) {
    if (line[0] != 'G')
      continue;
    const std::string_view rest{line + 1};
    if (result.size() + rest.size() > GRecord::DIGEST_LENGTH)
      throw std::runtime_error("G record too large");
    result.append(rest);
  }
  return result;
}

void
GRecord::VerifyGRecordInFile(Path path)
{
  Initialize();
  LoadFileToBuffer(path);
  const std::string stored = ReadGRecordFromFile(path);
  FinalizeBuffer();
  if (GetDigest() != stored)
    throw std::runtime_error("Invalid G record");
}

void
GRecord::AppendGRecordToFile(Path path)
{
  FileOutputStream file(path, FileOutputStream::Mode::AppendToExisting);
  BufferedOutputStream os(file);
  WriteTo(os);
  os.Flush();
  file.Commit();
}
