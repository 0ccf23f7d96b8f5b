#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/MapFileStream.hpp"
#include "Terrain/JPEG2000/Stream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string jp2_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_tile64_lossless.jp2";

std::string
BE32(uint32_t v)
{
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string
BE64(uint64_t v)
{
  return BE32(uint32_t(v >> 32)) + BE32(uint32_t(v));
}

/* a box header plus contents */
std::string
Box(uint32_t lbox, const char *type, const std::string &contents = {})
{
  return BE32(lbox) + type + contents;
}

UniqueJ2kStream
MakeStream(const std::string &data)
{
  UniqueJ2kStream s{J2kMemoryStream::Open()};
  s->Write(data.data(), int(data.size()));
  s->Rewind();
  return s;
}

std::string
FtypContents(unsigned n_codes)
{
  std::string s = "jp2 " + BE32(0);
  for (unsigned i = 0; i < n_codes; ++i)
    s += "jp2 ";
  return s;
}

/* The boxes of a real JP2 file: signature, file type, the header super
   box (entered, not read), its children, then the code stream. */
TEST(J2kBox, RealFile)
{
  const auto s = OpenMapFileStream(nullptr, jp2_file.c_str());

  auto box = jp2_box_get(*s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, J2K_BOX_JP);
  EXPECT_EQ(box->jp_magic, J2K_JP_MAGIC);
  EXPECT_STREQ(box->info->name, "JP");

  box = jp2_box_get(*s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, J2K_BOX_FTYP);
  EXPECT_EQ(box->ftyp.brand, J2kBoxType("jp2 "));
  EXPECT_EQ(box->ftyp.num_codes, 1u);

  box = jp2_box_get(*s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, J2K_BOX_JP2H);
  EXPECT_EQ(s->Tell(), 40);

  std::vector<std::string> names;
  while ((box = jp2_box_get(*s)) != nullptr && box->type != J2K_BOX_JP2C)
    names.push_back(box->info->name);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"Unknown", "Unknown"}));

  /* the code stream starts right after the box header, with SOC */
  EXPECT_EQ(s->ReadByte(), 0xff);
  EXPECT_EQ(s->ReadByte(), 0x4f);
}

/* Box lengths: what is refused and what is accepted. */
TEST(J2kBox, Lengths)
{
  struct Case {
    const char *what;
    std::string data;
    bool ok;
  };

  const std::string xml_body = "<x/>";
  const Case cases[] = {
    {"LBox 8, empty contents", Box(8, "xml "), true},
    {"LBox of its contents", Box(12, "xml ", xml_body), true},
    {"LBox 2", Box(2, "xml ", xml_body), false},
    {"LBox 7", Box(7, "xml ", xml_body), false},
    {"LBox 0 on a box whose contents are read", Box(0, "xml ", xml_body), false},
    {"LBox 0 on the code stream", Box(0, "jp2c"), true},
    {"LBox 0 on a super box", Box(0, "jp2h"), true},
    {"LBox 2^31", Box(0x80000000, "jp2c"), false},
    {"LBox 2^31 - 1 on the code stream", Box(0x7fffffff, "jp2c"), true},
    {"XLBox 16", Box(1, "xml ") + BE64(16), true},
    {"XLBox of its contents", Box(1, "xml ") + BE64(20) + xml_body, true},
    {"XLBox 15", Box(1, "xml ") + BE64(15) + xml_body, false},
    {"XLBox 8", Box(1, "xml ") + BE64(8) + xml_body, false},
    {"XLBox 7", Box(1, "jp2c") + BE64(7), false},
    {"XLBox 1", Box(1, "jp2c") + BE64(1), false},
    {"XLBox 2^31", Box(1, "jp2c") + BE64(0x80000000), false},
    {"XLBox 2^32 + 16", Box(1, "xml ") + BE64(0x100000010), false},
    {"contents cut short", Box(20, "xml ", xml_body), false},
    {"header cut short", BE32(8) + "xm", false},
    {"truncated XLBox", Box(1, "xml ") + BE32(0), false},
  };

  for (const auto &c : cases) {
    const auto s = MakeStream(c.data);
    const auto box = jp2_box_get(*s);
    EXPECT_EQ(box != nullptr, c.ok) << c.what;
  }
}

/* The file type box takes at most 32 compatibility codes; its contents
   are read whole, so the next box follows. */
TEST(J2kBox, FileTypeCodes)
{
  for (unsigned n : {0u, 1u, 32u, 33u}) {
    const std::string contents = FtypContents(n);
    const auto s = MakeStream(Box(8 + contents.size(), "ftyp", contents) +
                              Box(8, "jp2c"));
    const auto box = jp2_box_get(*s);
    if (n > 32) {
      EXPECT_EQ(box, nullptr) << n;
      continue;
    }

    ASSERT_NE(box, nullptr) << n;
    EXPECT_EQ(box->ftyp.num_codes, n);
    if (n > 0) {
      EXPECT_EQ(box->ftyp.codes[n - 1], J2kBoxType("jp2 "));
    }
    const auto next = jp2_box_get(*s);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->type, J2K_BOX_JP2C);
  }

  /* fewer than 8 bytes of contents */
  const auto s = MakeStream(Box(12, "ftyp", "jp2 "));
  EXPECT_EQ(jp2_box_get(*s), nullptr);
}

/* A long box that nobody reads is passed over and the next box follows. */
TEST(J2kBox, SkipsUnreadContents)
{
  const std::string big(100000, 'u');
  const auto s = MakeStream(Box(8 + big.size(), "uuid", big) +
                            Box(1, "jP  ") + BE64(20) + BE32(J2K_JP_MAGIC));
  auto box = jp2_box_get(*s);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->info->name, "UUID");
  EXPECT_EQ(box->data_length, big.size());

  box = jp2_box_get(*s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->jp_magic, J2K_JP_MAGIC);
}

} // namespace
