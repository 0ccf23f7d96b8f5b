#include "J2kDecoder.hpp"
#include "CodeStream.hpp"
#include "Stream.hpp"
#include "TileCallback.hpp"

#include <array>
#include <new>

namespace {

J2kTileCallback no_callback;

/* without the code-stream state, EOC only ends the decode */
int
EndAction(J2kDecoder &decoder, J2kMarkerSegment &)
{
  decoder.state = J2kDecoderState::FINISHED;
  return 1;
}

using namespace J2kMarker;
using namespace J2kDecoderState;

using Action = decltype(J2kDecoderMarkerInfo::action);

/** The actions by which the two tables differ; null: dropped. */
struct StreamActions {
  Action sot = nullptr, sod = nullptr, eoc = nullptr, siz = nullptr;
  Action params = nullptr;
};

/** The markers, the states they may come in and what they do. */
constexpr auto
MakeMarkerTable(const StreamActions &a) noexcept
{
  const J2kDecoderMarkerInfo table[] = {
    {SOC, EXPECT_SOC, J2kSocAction},
    {SOT, MAIN_HEADER | EXPECT_SOT, a.sot},
    {SOD, TILE_PART_HEADER, a.sod},
    {EOC, EXPECT_SOT, a.eoc},
    {SIZ, EXPECT_SIZ, a.siz},
    {COD, MAIN_HEADER | TILE_PART_HEADER, a.params},
    {COC, MAIN_HEADER | TILE_PART_HEADER, a.params},
    {RGN, MAIN_HEADER | TILE_PART_HEADER, a.params},
    {QCD, MAIN_HEADER | TILE_PART_HEADER, a.params},
    {QCC, MAIN_HEADER | TILE_PART_HEADER, a.params},
    {POC, MAIN_HEADER | TILE_PART_HEADER, a.params},
    {TLM, MAIN_HEADER, nullptr},
    {PLM, MAIN_HEADER, nullptr},
    {PLT, TILE_PART_HEADER, nullptr},
    {PPM, MAIN_HEADER, J2kRefuseAction},
    {PPT, TILE_PART_HEADER, J2kRefuseAction},
    {SOP, 0, nullptr},
    {CRG, MAIN_HEADER, nullptr},
    {COM, MAIN_HEADER | TILE_PART_HEADER, J2kComAction},

    /* any other marker */
    {0, MAIN_HEADER | TILE_PART_HEADER, nullptr},
  };
  return std::to_array(table);
}

constexpr auto code_stream_markers = MakeMarkerTable({
  .sot = J2kSotAction,
  .sod = J2kSodAction,
  .eoc = J2kEocAction,
  .siz = J2kSizAction,
  .params = J2kParamAction,
});

constexpr auto decoder_markers = MakeMarkerTable({.eoc = EndAction});

} // namespace

std::span<const J2kDecoderMarkerInfo>
J2kCodeStreamMarkers() noexcept
{
  return code_stream_markers;
}

std::span<const J2kDecoderMarkerInfo>
J2kDefaultDecoderMarkers() noexcept
{
  return decoder_markers;
}

const J2kDecoderMarkerInfo &
J2kFindDecoderMarker(std::span<const J2kDecoderMarkerInfo> table,
                     uint16_t id) noexcept
{
  static constexpr J2kDecoderMarkerInfo other{0, MAIN_HEADER | TILE_PART_HEADER, nullptr};
  if (table.empty())
    return other;

  for (const auto &row : table.first(table.size() - 1))
    if (row.id == id)
      return row;
  return table.back();
}

J2kDecoder::J2kDecoder(const J2kDecoderOptions &_options, J2kStream &_in) noexcept
  :in(&_in), options(_options), callback(&no_callback),
   markers(J2kCodeStreamMarkers())
{
}

void
J2kDecoder::SetCallback(J2kTileCallback *_callback) noexcept
{
  callback = _callback != nullptr ? _callback : &no_callback;
}

J2kDecoder *
jpc_dec_create(const J2kDecoderOptions &options, J2kStream &in) noexcept
{
  return new (std::nothrow) J2kDecoder(options, in);
}

void
jpc_dec_destroy(J2kDecoder *decoder) noexcept
{
  delete decoder;
}

namespace {

int
DecodeMarkerSegments(J2kDecoder &decoder) noexcept
{
  decoder.marker_state = {};
  decoder.state = EXPECT_SOC;

  while (true) {
    const long position = decoder.in->Tell();
    if (position < 0)
      return -1;

    const long skip = decoder.callback->SkipTiles(position);
    if (skip < 0)
      return -1;
    if (skip > 0 && decoder.in->Seek(skip, 1) < 0)
      return -1;

    const auto ms = J2kReadMarkerSegment(*decoder.in, decoder.marker_state);
    if (ms == nullptr)
      return -1;

    decoder.callback->StartTile(position, ms->id);

    const auto &row = J2kFindDecoderMarker(decoder.markers, ms->id);
    if (ms->id == SOC) {
      if (decoder.state != EXPECT_SOC)
        return -1;
    } else if ((row.valid_states & decoder.state) == 0)
      return -1;

    if (row.action == nullptr)
      continue;

    const int result = row.action(decoder, *ms);
    if (result < 0)
      return -1;
    if (result > 0)
      return 0;
  }
}

} // namespace

int
jpc_dec_decode(J2kDecoder &decoder) noexcept
{
  int result = DecodeMarkerSegments(decoder);

  /* also after a failure: the tiles completed before it are delivered,
     as a serial decode would have done */
  if (J2kFlushTiles(decoder) < 0)
    result = -1;
  return result;
}
