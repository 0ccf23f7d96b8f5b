#pragma once

#include "CodingParams.hpp"

#include <cstdint>
#include <span>
#include <vector>

/*
 * The parameters of the code-stream marker segments, parsed and
 * validated from the parameter bytes (the bytes after the length field).
 * Each parser returns false on parameters that end early or break a
 * limit; then the marker segment is refused.
 */

struct J2kMarkerSegment;
struct J2kMarkerReadState;
class J2kStream;

constexpr uint32_t J2K_MAX_TILE_SIZE = 16384;
constexpr unsigned J2K_MAX_COMPONENTS = 16384;
constexpr unsigned J2K_MAX_PRECISION = 38;

struct J2kSizComponent {
  /** 1 to 38 */
  unsigned precision;
  bool is_signed;
  unsigned hstep, vstep;
};

struct J2kSizParams {
  unsigned caps;
  uint32_t width, height;
  uint32_t xoff, yoff;
  uint32_t tile_width, tile_height;
  uint32_t tile_xoff, tile_yoff;
  std::vector<J2kSizComponent> components;
};

struct J2kCodParams {
  unsigned coding_style;
  unsigned progression_order;
  unsigned num_layers;
  unsigned component_transform;
  J2kCodingStyle style;
};

struct J2kCocParams {
  unsigned component;
  unsigned coding_style;
  J2kCodingStyle style;
};

struct J2kRgnParams {
  unsigned component;
  unsigned style;
  unsigned shift;
};

struct J2kQcxParams {
  /** QCC only */
  unsigned component = 0;
  J2kQuantisationParams quantisation;
};

struct J2kSotParams {
  unsigned tile;
  uint32_t length;
  unsigned part;
  unsigned num_parts;
};

/** component indices take two bytes when there are more than 256 */
constexpr bool
J2kWideComponentIndex(unsigned num_components) noexcept
{
  return num_components > 256;
}

bool
J2kParseSiz(std::span<const uint8_t> p, J2kSizParams &siz);

bool
J2kParseCod(std::span<const uint8_t> p, J2kCodParams &cod) noexcept;

bool
J2kParseCoc(std::span<const uint8_t> p, unsigned num_components,
            J2kCocParams &coc) noexcept;

bool
J2kParseRgn(std::span<const uint8_t> p, unsigned num_components,
            J2kRgnParams &rgn) noexcept;

bool
J2kParseQcd(std::span<const uint8_t> p, J2kQcxParams &qcd) noexcept;

bool
J2kParseQcc(std::span<const uint8_t> p, unsigned num_components,
            J2kQcxParams &qcc) noexcept;

/** Appends the progression changes to @p changes. */
bool
J2kParsePoc(std::span<const uint8_t> p, unsigned num_components,
            std::vector<J2kProgressionChange> &changes);

bool
J2kParseSot(std::span<const uint8_t> p, J2kSotParams &sot) noexcept;

bool
J2kParseSop(std::span<const uint8_t> p, unsigned &nsop) noexcept;

bool
J2kParseCrg(std::span<const uint8_t> p, unsigned num_components) noexcept;

/*
 * Parameter readers for the rows of the marker-segment table: they
 * validate the parameters of a segment just read (kept in its raw
 * bytes), so that a bad segment is refused as it is read.  The SIZ
 * reader also passes the component count to the reading state.
 */

int
J2kGetSizParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetCodParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetCocParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetRgnParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetQcdParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetQccParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetPocParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetSotParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetSopParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;

int
J2kGetCrgParams(J2kMarkerSegment &ms, J2kMarkerReadState &state,
                J2kStream &in) noexcept;
