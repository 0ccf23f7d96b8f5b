#include "Terrain/JPEG2000/J2kDecoder.hpp"
#include "Terrain/JPEG2000/Box.hpp"
#include "Terrain/JPEG2000/MapFileStream.hpp"
#include "Terrain/JPEG2000/Stream.hpp"
#include "Terrain/JPEG2000/TileCallback.hpp"
#include "../HeaderWalk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string jp2_file = ZEPLOR_SHARED_DATA_DIR "/terrain/cascades_tile64_lossless.jp2";

/* Records every callback; SkipTiles answers from a script. */
struct Recorder : J2kTileCallback {
  std::vector<std::pair<long, unsigned>> starts;
  std::vector<long> skip_positions;
  std::vector<unsigned> tile_parts;
  std::vector<std::string> comments;
  bool null_comment = false;
  unsigned width = 0, height = 0, across = 0, down = 0;

  /* position -> answer */
  std::vector<std::pair<long, long>> skips;

  long SkipTiles(long position) noexcept override {
    skip_positions.push_back(position);
    for (const auto &[at, answer] : skips)
      if (at == position)
        return answer;
    return 0;
  }

  void StartTile(long position, unsigned marker) noexcept override {
    starts.emplace_back(position, marker);
  }

  void SetSize(unsigned w, unsigned h, unsigned, unsigned,
               unsigned a, unsigned d) noexcept override {
    width = w;
    height = h;
    across = a;
    down = d;
  }

  void ProcessComment(const char *data, std::size_t length) noexcept override {
    if (data == nullptr)
      null_comment = true;
    else
      comments.emplace_back(data, length);
  }

  void SetTilePart(unsigned index) noexcept override {
    tile_parts.push_back(index);
  }
};

std::string
BE16(unsigned v)
{
  return {char(v >> 8), char(v)};
}

std::string
BE32(uint32_t v)
{
  return BE16(v >> 16) + BE16(v & 0xffff);
}

/* a marker segment with a length field */
std::string
Segment(unsigned marker, const std::string &params)
{
  return BE16(marker) + BE16(params.size() + 2) + params;
}

std::string
SIZParams(unsigned width, unsigned height, unsigned tile)
{
  return BE16(0) + BE32(width) + BE32(height) + BE32(0) + BE32(0) +
    BE32(tile) + BE32(tile) + BE32(0) + BE32(0) + BE16(1) + "\x8f\x01\x01";
}

/* one tile-part with @p data after its SOD */
std::string
TilePart(unsigned tile, const std::string &data)
{
  return Segment(J2kMarker::SOT, BE16(tile) + BE32(12 + 2 + data.size()) +
                 std::string("\0\1", 2)) +
    BE16(J2kMarker::SOD) + data;
}

struct DecodeRun {
  UniqueJ2kStream stream;
  UniqueJ2kDecoder decoder;
  std::vector<J2kDecoderMarkerInfo> table = HeaderWalk::MakeTable();
  int result = 1;

  DecodeRun(const std::string &data, J2kTileCallback &callback, bool fake_actions = true)
    :stream(J2kMemoryStream::Open()) {
    stream->Write(data.data(), int(data.size()));
    stream->Rewind();
    decoder.reset(jpc_dec_create(J2kDecoderOptions{}, *stream));
    decoder->SetCallback(&callback);
    if (fake_actions)
      decoder->markers = table;
  }

  int Decode() {
    return result = jpc_dec_decode(*decoder);
  }
};

/* StartTile gets each marker segment's position before the skip, for
   SOC, SIZ and EOC too; a positive answer of SkipTiles seeks forward. */
TEST(J2kDecoder, DriverCallbacks)
{
  const std::string main_header = BE16(J2kMarker::SOC) +
    Segment(J2kMarker::SIZ, SIZParams(100, 50, 64));
  const std::string junk = "junkjunk";
  const std::string tile1 = TilePart(1, "abc");
  const std::string stream = main_header + junk + TilePart(0, "0123456789") +
    tile1 + BE16(J2kMarker::EOC);

  Recorder r;
  /* from the end of the main header, jump over the junk */
  const long after_header = main_header.size();
  r.skips.emplace_back(after_header, junk.size());

  DecodeRun run(stream, r);
  EXPECT_EQ(run.Decode(), 0);

  const long sot0 = after_header + junk.size();
  const long sod0 = sot0 + 12;
  const long sot1 = sod0 + 2 + 10;
  const long eoc = sot1 + tile1.size();
  const std::vector<std::pair<long, unsigned>> expected{
    {0, J2kMarker::SOC},
    {2, J2kMarker::SIZ},
    {after_header, J2kMarker::SOT},
    {sod0, J2kMarker::SOD},
    {sot1, J2kMarker::SOT},
    {sot1 + 12, J2kMarker::SOD},
    {eoc, J2kMarker::EOC},
  };
  EXPECT_EQ(r.starts, expected);
  EXPECT_EQ(r.skip_positions.size(), expected.size());
  EXPECT_EQ(r.tile_parts, (std::vector<unsigned>{0, 1}));
  EXPECT_EQ(r.width, 100u);
  EXPECT_EQ(r.across, 2u);
  EXPECT_EQ(r.down, 1u);
  EXPECT_EQ(run.decoder->state, J2kDecoderState::FINISHED);
}

/* Failures of the loop: each ends decoding with -1. */
TEST(J2kDecoder, DriverFailures)
{
  const std::string header = BE16(J2kMarker::SOC) +
    Segment(J2kMarker::SIZ, SIZParams(100, 50, 64));

  struct Case {
    const char *what;
    std::string data;
  };
  const Case cases[] = {
    {"no SOC first", Segment(J2kMarker::SIZ, SIZParams(1, 1, 1))},
    {"a second SOC", header + BE16(J2kMarker::SOC)},
    {"COD before SIZ", BE16(J2kMarker::SOC) + Segment(J2kMarker::COD, "\0\0\0\1\0")},
    {"PPM in the main header", header + Segment(J2kMarker::PPM, "\0\0")},
    {"PPT in a tile-part header",
     header + Segment(J2kMarker::SOT, BE16(0) + BE32(100) + std::string("\0\1", 2)) +
     Segment(J2kMarker::PPT, "\0\0")},
    {"SOP outside packet data", header + Segment(J2kMarker::SOP, "\0\0")},
    {"EOC in the main header", header + BE16(J2kMarker::EOC)},
    {"no marker", header + "xy"},
    {"a length of 2", header + BE16(J2kMarker::COM) + BE16(2)},
    {"a segment cut short", header + BE16(J2kMarker::COM) + BE16(20) + "abc"},
    {"a comment without Rcom", header + Segment(J2kMarker::COM, "\0")},
    {"the end without EOC", header + TilePart(0, "data")},
  };

  for (const auto &c : cases) {
    Recorder r;
    DecodeRun run(c.data, r);
    EXPECT_EQ(run.Decode(), -1) << c.what;
  }
}

/* SkipTiles answering -1 at once ends decoding before any marker
   segment is read. */
TEST(J2kDecoder, CancelFirst)
{
  Recorder r;
  r.skips.emplace_back(0, -1);
  DecodeRun run(BE16(J2kMarker::SOC) + Segment(J2kMarker::SIZ, SIZParams(1, 1, 1)), r);
  EXPECT_EQ(run.Decode(), -1);
  EXPECT_TRUE(r.starts.empty());
  EXPECT_EQ(run.stream->Tell(), 0);
}

/* Comments reach the callback without their Rcom field; an empty one as
   null data.  Unknown markers in the headers are read and dropped. */
TEST(J2kDecoder, Comments)
{
  const std::string data = BE16(J2kMarker::SOC) +
    Segment(J2kMarker::SIZ, SIZParams(100, 50, 64)) +
    Segment(J2kMarker::COM, BE16(1) + "Zeplor 5 10 45 47") +
    Segment(J2kMarker::COM, BE16(1)) +
    Segment(0xff70, "unknown") +
    Segment(J2kMarker::SOT, BE16(0) + BE32(12 + 2 + 6 + 2) + std::string("\0\1", 2)) +
    Segment(J2kMarker::COM, BE16(0) + "tp") +
    BE16(J2kMarker::SOD) + BE16(J2kMarker::EOC);

  Recorder r;
  DecodeRun run(data, r);
  EXPECT_EQ(run.Decode(), 0);
  EXPECT_EQ(r.comments, (std::vector<std::string>{"Zeplor 5 10 45 47", "tp"}));
  EXPECT_TRUE(r.null_comment);
}

/* A real JP2 file, walked through its headers: every marker segment of
   the code stream is seen, positions rise, the comment carries the
   bounds and each of the 72 tiles has a tile-part. */
TEST(J2kDecoder, RealFileHeaders)
{
  const auto stream = OpenMapFileStream(nullptr, jp2_file.c_str());
  std::unique_ptr<J2kBox> box;
  while ((box = jp2_box_get(*stream)) != nullptr && box->type != J2K_BOX_JP2C) {}
  ASSERT_NE(box, nullptr);
  const long code_stream = stream->Tell();

  Recorder r;
  const UniqueJ2kDecoder decoder{jpc_dec_create(J2kDecoderOptions{}, *stream)};
  const auto table = HeaderWalk::MakeTable();
  decoder->markers = table;
  decoder->SetCallback(&r);
  EXPECT_EQ(jpc_dec_decode(*decoder), 0);

  ASSERT_GE(r.starts.size(), 4u);
  EXPECT_EQ(r.starts.front(), std::make_pair(code_stream, unsigned(J2kMarker::SOC)));
  EXPECT_EQ(r.starts[1], std::make_pair(code_stream + 2, unsigned(J2kMarker::SIZ)));
  EXPECT_EQ(r.starts.back().second, J2kMarker::EOC);
  EXPECT_EQ(r.starts.back().first + 2, stream->Length());
  for (std::size_t i = 1; i < r.starts.size(); ++i)
    EXPECT_LT(r.starts[i - 1].first, r.starts[i].first);

  EXPECT_EQ(r.width, 720u);
  EXPECT_EQ(r.height, 360u);
  EXPECT_EQ(r.across, 12u);
  EXPECT_EQ(r.down, 6u);
  ASSERT_EQ(r.comments.size(), 1u);
  EXPECT_EQ(r.comments[0].rfind("Zeplor -121.6", 0), 0u);

  std::vector<unsigned> tiles = r.tile_parts;
  std::sort(tiles.begin(), tiles.end());
  tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
  EXPECT_EQ(tiles.size(), 72u);
}

} // namespace
