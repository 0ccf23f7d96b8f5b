#include "MarkerSegment.hpp"
#include "MarkerParams.hpp"
#include "Stream.hpp"

#include <new>

namespace {

bool
Read16(J2kStream &in, uint16_t &value) noexcept
{
  const int hi = in.ReadByte();
  if (hi < 0)
    return false;
  const int lo = in.ReadByte();
  if (lo < 0)
    return false;
  value = uint16_t(hi << 8 | lo);
  return true;
}

/** keeps all parameter bytes; a comment needs at least its Rcom field */
int
GetCommentParams(J2kMarkerSegment &ms, J2kMarkerReadState &, J2kStream &)
{
  return ms.raw.size() >= 2 ? 0 : -1;
}

using namespace J2kMarker;

constexpr J2kMarkerSegmentInfo marker_segment_table[] = {
  {SOC, "SOC", nullptr},
  {SOT, "SOT", J2kGetSotParams},
  {SOD, "SOD", nullptr},
  {EOC, "EOC", nullptr},
  {SIZ, "SIZ", J2kGetSizParams},
  {COD, "COD", J2kGetCodParams},
  {COC, "COC", J2kGetCocParams},
  {RGN, "RGN", J2kGetRgnParams},
  {QCD, "QCD", J2kGetQcdParams},
  {QCC, "QCC", J2kGetQccParams},
  {POC, "POC", J2kGetPocParams},
  {TLM, "TLM", nullptr},
  {PLM, "PLM", nullptr},
  {SOP, "SOP", J2kGetSopParams},
  {EPH, "EPH", nullptr},
  {CRG, "CRG", J2kGetCrgParams},
  {COM, "COM", GetCommentParams},
};

constexpr J2kMarkerSegmentInfo unknown_marker_segment{0, "UNKNOWN", nullptr};

} // namespace

const J2kMarkerSegmentInfo &
J2kFindMarkerSegmentInfo(uint16_t id) noexcept
{
  for (const auto &row : marker_segment_table)
    if (row.id == id)
      return row;
  return unknown_marker_segment;
}

std::unique_ptr<J2kMarkerSegment>
J2kReadMarkerSegment(J2kStream &in, J2kMarkerReadState &state) noexcept
try {
  auto ms = std::make_unique<J2kMarkerSegment>();

  if (!Read16(in, ms->id) || ms->id < 0xff00)
    return nullptr;

  ms->info = &J2kFindMarkerSegmentInfo(ms->id);
  if (HasNoLength(ms->id))
    return ms;

  uint16_t length;
  if (!Read16(in, length) || length <= 2)
    return nullptr;

  ms->length = length - 2;
  ms->raw.resize(ms->length);
  if (in.Read(ms->raw.data(), ms->length) != ms->length)
    return nullptr;

  if (ms->info->get_params != nullptr) {
    UniqueJ2kStream params{J2kMemoryStream::Open()};
    if (params == nullptr ||
        params->Write(ms->raw.data(), ms->length) != ms->length ||
        params->Rewind() < 0 ||
        ms->info->get_params(*ms, state, *params) < 0)
      return nullptr;
  }

  return ms;
} catch (const std::bad_alloc &) {
  return nullptr;
}
