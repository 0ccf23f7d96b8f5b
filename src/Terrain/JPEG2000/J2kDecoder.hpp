#pragma once

#include "CodeStreamState.hpp"
#include "MarkerSegment.hpp"

#include <cstdint>
#include <memory>
#include <span>

class J2kStream;
class J2kTileCallback;
struct J2kDecoder;

struct J2kDecoderOptions {
  /** code-block data of this layer and above is skipped */
  unsigned max_layers = 16384;

  /** -1: no limit */
  long max_packets = -1;

  /** bound of the sizes that SIZ may announce; 0: no limit */
  uint64_t max_samples = uint64_t(1) << 31;

  /**
   * Worker threads that decode complete tiles while the code stream is
   * read on (J2kDefaultTileThreads() suits the machine); 0: every tile is
   * decoded on the decoding thread.  The callbacks run on the decoding
   * thread either way, and PutTileData() gets the same tiles in the same
   * order; with workers a tile may come a few marker segments later.
   */
  unsigned tile_threads = 0;
};

/* decoder states, one bit each so that a marker can allow several */
namespace J2kDecoderState {
constexpr unsigned EXPECT_SOC = 1;
constexpr unsigned EXPECT_SIZ = 2;
constexpr unsigned MAIN_HEADER = 4;
constexpr unsigned EXPECT_SOT = 8;
constexpr unsigned TILE_PART_HEADER = 16;
constexpr unsigned FINISHED = 32;
} // namespace J2kDecoderState

/** One row of the decoder's marker table. */
struct J2kDecoderMarkerInfo {
  uint16_t id;

  /** the states (bits) in which the marker may appear */
  unsigned valid_states;

  /**
   * Carries out the marker; null: the marker is dropped.
   *
   * @return 0 to go on, 1 when the code stream is finished, -1 on failure
   */
  int (*action)(J2kDecoder &decoder, J2kMarkerSegment &ms);
};

/**
 * The decoder's marker table, with the code-stream actions (the row for
 * other markers comes last).
 */
std::span<const J2kDecoderMarkerInfo>
J2kCodeStreamMarkers() noexcept;

/**
 * The same markers in the same states without the code-stream actions:
 * only SOC, EOC, COM, PPM and PPT act.
 */
std::span<const J2kDecoderMarkerInfo>
J2kDefaultDecoderMarkers() noexcept;

/**
 * The row of @p id in @p table; the last row of the table when the id is
 * not found.
 */
const J2kDecoderMarkerInfo &
J2kFindDecoderMarker(std::span<const J2kDecoderMarkerInfo> table,
                     uint16_t id) noexcept;

struct J2kDecoder {
  /* image area on the reference grid */
  uint32_t xstart = 0, ystart = 0, xend = 0, yend = 0;

  /* tiling */
  uint32_t tile_width = 0, tile_height = 0;
  uint32_t tile_xoffset = 0, tile_yoffset = 0;
  uint32_t num_htiles = 0, num_vtiles = 0, num_tiles = 0;

  unsigned num_components = 0;

  /** not owned */
  J2kStream *in;

  J2kDecoderOptions options;

  long num_packets = 0;

  unsigned state = 0;

  /** end of the current tile-part, in the input's transfer count */
  int32_t tile_part_end = 0;

  J2kMarkerReadState marker_state;

  /** receives the callbacks; never null (a no-op target by default) */
  J2kTileCallback *callback;

  /** the marker table; the code-stream actions by default */
  std::span<const J2kDecoderMarkerInfo> markers;

  /** what the marker actions keep of the code stream */
  J2kCodeStream code_stream;

  J2kDecoder(const J2kDecoderOptions &_options, J2kStream &_in) noexcept;

  J2kDecoder(const J2kDecoder &) = delete;
  J2kDecoder &operator=(const J2kDecoder &) = delete;

  /** null restores the no-op target */
  void SetCallback(J2kTileCallback *_callback) noexcept;
};

/**
 * A decoder reading from the stream's current position, with no callback
 * target; null when memory runs out.
 */
J2kDecoder *
jpc_dec_create(const J2kDecoderOptions &options, J2kStream &in) noexcept;

/**
 * Runs the decode loop over the marker segments.
 *
 * @return 0 when EOC was reached, -1 on any failure
 */
int
jpc_dec_decode(J2kDecoder &decoder) noexcept;

void
jpc_dec_destroy(J2kDecoder *decoder) noexcept;

struct J2kDecoderDeleter {
  void operator()(J2kDecoder *decoder) const noexcept {
    jpc_dec_destroy(decoder);
  }
};

using UniqueJ2kDecoder = std::unique_ptr<J2kDecoder, J2kDecoderDeleter>;
