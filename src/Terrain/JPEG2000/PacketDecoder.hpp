#pragma once

struct J2kDecoder;
struct J2kTile;
class J2kStream;

/**
 * Decodes the packets of one tile-part, from the stream's position up to
 * the next SOT or EOC marker: packet headers into per-code-block
 * segments, packet bodies into the segments' streams.
 *
 * @return 0 when the tile-part's packets are done, -1 on failure
 */
int
J2kDecodePackets(J2kDecoder &decoder, J2kTile &tile, J2kStream &in) noexcept;
