#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/MapFileStream.hpp"
#include "Foundation/IO/ZipArchive.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string map_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_map.zpm";
const std::string jp2_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_tile64_lossless.jp2";

/* A memory stream holding @p data, rewound. */
UniqueJ2kStream
MakeMemory(const std::string &data)
{
  UniqueJ2kStream s{J2kMemoryStream::Open()};
  EXPECT_EQ(s->Write(data.data(), int(data.size())), int(data.size()));
  EXPECT_EQ(s->Rewind(), 0);
  return s;
}

std::string
ReadAll(J2kStream &s)
{
  std::string result;
  int ch;
  while ((ch = s.ReadByte()) >= 0)
    result.push_back(char(ch));
  return result;
}

std::string
FileContents(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

/* Right after a refill, the byte just read and the 16 bytes of the
   put-back area can be put back, and no more: for the allocated buffer
   and for the one-byte buffer. */
TEST(J2kStream, PutBackArea)
{
  /* the map-file stream refills 8192 bytes at a time */
  {
    const auto s = OpenMapFileStream(nullptr, jp2_file.c_str());
    const std::string expected = FileContents(jp2_file).substr(0, 8192 + 1);

    for (unsigned i = 0; i < 8192; ++i)
      ASSERT_EQ(s->ReadByte(), uint8_t(expected[i]));

    /* this read refills: the buffer proper now starts at this byte */
    ASSERT_EQ(s->ReadByte(), uint8_t(expected[8192]));
    EXPECT_EQ(s->Tell(), 8193);
    EXPECT_EQ(s->PutBack('x'), 'x');
    for (unsigned i = 0; i < 16; ++i)
      EXPECT_EQ(s->PutBack('a' + i), int('a' + i)) << i;
    EXPECT_EQ(s->PutBack('!'), -1);

    EXPECT_EQ(s->GetTransferCount(), 8193 - 17);
    for (unsigned i = 16; i-- > 0;)
      EXPECT_EQ(s->ReadByte(), int('a' + i));
    EXPECT_EQ(s->ReadByte(), 'x');
    EXPECT_EQ(s->ReadByte(), uint8_t(FileContents(jp2_file)[8193]));
  }

  /* an unbuffered memory stream has the one-byte buffer */
  {
    const auto s = MakeMemory("0123456789");
    EXPECT_EQ(s->ReadByte(), '0');
    EXPECT_EQ(s->PutBack('0'), '0');
    for (unsigned i = 0; i < 16; ++i)
      EXPECT_EQ(s->PutBack('A' + i), int('A' + i));
    EXPECT_EQ(s->PutBack('!'), -1);

    char buffer[20];
    EXPECT_EQ(s->Read(buffer, 19), 19);
    EXPECT_EQ(std::string(buffer, 19), "PONMLKJIHGFEDCBA012");
  }
}

/* End of data stays set until a seek clears it; a stream that reached
   its end can be repositioned and read again. */
TEST(J2kStream, SeekClearsEndOfData)
{
  const auto s = MakeMemory("abc");
  EXPECT_EQ(ReadAll(*s), "abc");
  EXPECT_TRUE(s->IsEOF());
  EXPECT_EQ(s->ReadByte(), -1);

  EXPECT_EQ(s->Seek(1, 0), 1);
  EXPECT_FALSE(s->IsEOF());
  EXPECT_EQ(ReadAll(*s), "bc");

  /* a put-back also clears it */
  EXPECT_TRUE(s->IsEOF());
  EXPECT_EQ(s->PutBack('c'), 'c');
  EXPECT_FALSE(s->IsEOF());
  EXPECT_EQ(s->ReadByte(), 'c');
}

/* Tell, length and relative seeks account for buffered bytes; the
   length leaves the position alone. */
TEST(J2kStream, TellSeekLength)
{
  const std::string expected = FileContents(jp2_file);
  ASSERT_GT(expected.size(), 20000u);

  const auto s = OpenMapFileStream(nullptr, jp2_file.c_str());
  EXPECT_EQ(s->Tell(), 0);
  for (unsigned i = 0; i < 100; ++i)
    s->ReadByte();
  EXPECT_EQ(s->Tell(), 100);
  EXPECT_EQ(s->Length(), long(expected.size()));
  EXPECT_EQ(s->Tell(), 100);
  EXPECT_EQ(s->ReadByte(), uint8_t(expected[100]));

  EXPECT_EQ(s->Seek(10000, 1), 10101);
  EXPECT_EQ(s->ReadByte(), uint8_t(expected[10101]));
  EXPECT_EQ(s->Seek(-2, 2), long(expected.size()) - 2);
  EXPECT_EQ(ReadAll(*s), expected.substr(expected.size() - 2));
  EXPECT_EQ(s->Seek(-1, 0), -1);
  EXPECT_EQ(s->Seek(1, 2), -1);

  /* skip reads and reports what it dropped */
  EXPECT_EQ(s->Seek(0, 0), 0);
  EXPECT_EQ(s->Skip(12345), 12345);
  EXPECT_EQ(s->Tell(), 12345);
  EXPECT_EQ(s->ReadByte(), uint8_t(expected[12345]));
  EXPECT_EQ(s->Skip(long(expected.size())), long(expected.size()) - 12346);
  EXPECT_TRUE(s->IsEOF());
}

/* The member of a map file reads the same bytes as the file itself,
   also around buffer refills and after seeks in the deflated member. */
TEST(J2kStream, MapFileMember)
{
  const ZipArchive archive(map_file.c_str());
  const auto s = OpenMapFileStream(&archive, "terrain.jp2");
  EXPECT_EQ(s->open_mode, J2kStream::OPEN_READ | J2kStream::OPEN_BINARY);

  const long length = s->Length();
  EXPECT_EQ(length, 113723);

  std::vector<uint8_t> all(length);
  EXPECT_EQ(s->Read(all.data(), int(length)), int(length));
  EXPECT_EQ(s->ReadByte(), -1);
  EXPECT_EQ(s->GetTransferCount(), length);

  EXPECT_EQ(s->Seek(50000, 0), 50000);
  uint8_t piece[9000];
  EXPECT_EQ(s->Read(piece, sizeof(piece)), int(sizeof(piece)));
  EXPECT_EQ(std::memcmp(piece, all.data() + 50000, sizeof(piece)), 0);
  EXPECT_EQ(s->Seek(3, 0), 3);
  EXPECT_EQ(s->ReadByte(), all[3]);

  /* writing to it fails */
  EXPECT_EQ(s->WriteByte('x'), -1);

  try {
    OpenMapFileStream(&archive, "missing.jp2");
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Failed to open 'missing.jp2' from map file");
  }
}

/* Memory streams grow by doubling, fill a gap with zeros, and read at
   most up to their length. */
TEST(J2kStream, MemoryStream)
{
  UniqueJ2kStream s{J2kMemoryStream::Open()};
  const auto &m = *static_cast<J2kMemoryStream *>(s->object);
  EXPECT_EQ(m.capacity, 1024u);

  const std::string block(1500, 'q');
  EXPECT_EQ(s->Write(block.data(), int(block.size())), 1500);
  EXPECT_EQ(m.capacity, 2048u);

  EXPECT_EQ(s->Seek(5000, 0), 5000);
  EXPECT_EQ(s->WriteByte('z'), 'z');
  EXPECT_EQ(m.capacity, 8192u);
  EXPECT_EQ(m.length, 5001u);

  EXPECT_EQ(s->Seek(1498, 0), 1498);
  char buffer[8];
  EXPECT_EQ(s->Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), std::string("qq\0\0", 4));

  EXPECT_EQ(s->Seek(4999, 0), 4999);
  EXPECT_EQ(s->Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), std::string("\0z", 2));
  EXPECT_TRUE(s->IsEOF());
  EXPECT_EQ(s->Length(), 5001);
  EXPECT_EQ(s->Seek(-1, 1), 5000);
  EXPECT_EQ(s->Seek(-6000, 1), -1);
}

/* Copy takes exactly the count asked for (or everything up to the end)
   and fails when fewer bytes are there. */
TEST(J2kStream, Copy)
{
  std::string data;
  for (unsigned i = 0; i < 20000; ++i)
    data.push_back(char('a' + i % 26));

  {
    const auto from = MakeMemory(data);
    UniqueJ2kStream to{J2kMemoryStream::Open()};
    EXPECT_EQ(J2kStream::Copy(*from, *to, 17000), 0);
    EXPECT_EQ(from->Tell(), 17000);
    EXPECT_EQ(to->Rewind(), 0);
    EXPECT_EQ(ReadAll(*to), data.substr(0, 17000));
  }

  {
    const auto from = MakeMemory(data);
    UniqueJ2kStream to{J2kMemoryStream::Open()};
    EXPECT_EQ(J2kStream::Copy(*from, *to, -1), 0);
    EXPECT_EQ(to->Rewind(), 0);
    EXPECT_EQ(ReadAll(*to), data);
  }

  {
    const auto from = MakeMemory(data);
    UniqueJ2kStream to{J2kMemoryStream::Open()};
    EXPECT_EQ(J2kStream::Copy(*from, *to, 20001), -1);
  }
}

/* The transfer limit stops reading; the counter can be reset. */
TEST(J2kStream, TransferLimit)
{
  const auto s = MakeMemory("abcdefgh");
  s->SetTransferCount(0);
  s->SetTransferLimit(3);
  char buffer[8];
  EXPECT_EQ(s->Read(buffer, 8), 3);
  EXPECT_EQ(s->ReadByte(), -1);
  EXPECT_TRUE(s->flags & J2kStream::FLAG_LIMIT);
  EXPECT_EQ(s->Tell(), 3);
}

} // namespace
