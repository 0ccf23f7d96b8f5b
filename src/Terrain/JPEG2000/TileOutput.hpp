#pragma once

struct J2kDecoder;
struct J2kTile;

/**
 * Decodes a tile whose packets have all arrived (code blocks, then the
 * samples) and delivers it.
 *
 * @return 0 or -1
 */
int
J2kDecodeTile(J2kDecoder &decoder, J2kTile &tile) noexcept;

/**
 * Decodes a tile whose packets have all arrived into its samples,
 * without delivering it.  Reads only the decoder's options and component
 * table, so it may run on another thread than the decoder's.
 *
 * @return 0 or -1
 */
int
J2kComputeTile(J2kDecoder &decoder, J2kTile &tile) noexcept;

/**
 * Hands each component of a decoded tile to the callback target
 * (PutTileData), in component order.
 *
 * @return 0 or -1
 */
int
J2kDeliverTile(J2kDecoder &decoder, J2kTile &tile) noexcept;
