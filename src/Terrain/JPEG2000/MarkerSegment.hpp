#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class J2kStream;

namespace J2kMarker {
constexpr uint16_t SOC = 0xff4f;
constexpr uint16_t SIZ = 0xff51;
constexpr uint16_t COD = 0xff52;
constexpr uint16_t COC = 0xff53;
constexpr uint16_t TLM = 0xff55;
constexpr uint16_t PLM = 0xff57;
constexpr uint16_t PLT = 0xff58;
constexpr uint16_t QCD = 0xff5c;
constexpr uint16_t QCC = 0xff5d;
constexpr uint16_t RGN = 0xff5e;
constexpr uint16_t POC = 0xff5f;
constexpr uint16_t PPM = 0xff60;
constexpr uint16_t PPT = 0xff61;
constexpr uint16_t CRG = 0xff63;
constexpr uint16_t COM = 0xff64;
constexpr uint16_t SOT = 0xff90;
constexpr uint16_t SOP = 0xff91;
constexpr uint16_t EPH = 0xff92;
constexpr uint16_t SOD = 0xff93;
constexpr uint16_t EOC = 0xffd9;

/** markers without a length field */
constexpr bool
HasNoLength(uint16_t id) noexcept
{
  return id == SOC || id == SOD || id == EOC || id == EPH ||
    (id >= 0xff30 && id <= 0xff3f);
}
} // namespace J2kMarker

/** What the segment reader must know of the segments read before. */
struct J2kMarkerReadState {
  /** from SIZ; component indices take two bytes above 256 */
  unsigned num_components = 0;
};

struct J2kMarkerSegment;

/** One row of the marker-segment table. */
struct J2kMarkerSegmentInfo {
  uint16_t id;
  const char *name;

  /**
   * Parses the parameters from a stream that holds exactly them; 0 or
   * -1.  Null: the parameters are kept as raw bytes.
   */
  int (*get_params)(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                    J2kStream &in);
};

struct J2kMarkerSegment {
  uint16_t id = 0;

  /** length of the parameters (Lxxx minus 2), 0 without length field */
  uint16_t length = 0;

  const J2kMarkerSegmentInfo *info = nullptr;

  /** the parameter bytes, for segments kept raw and for comments */
  std::vector<uint8_t> raw;
};

/** The row of a marker (the "UNKNOWN" row if none). */
[[gnu::const]]
const J2kMarkerSegmentInfo &
J2kFindMarkerSegmentInfo(uint16_t id) noexcept;

/**
 * Reads one marker segment.
 *
 * @return the segment, or null on a short read, a value that is no
 * marker, a bad length or parameters that fail to parse
 */
std::unique_ptr<J2kMarkerSegment>
J2kReadMarkerSegment(J2kStream &in, J2kMarkerReadState &state) noexcept;
