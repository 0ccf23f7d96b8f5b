#include "TileOutput.hpp"
#include "Reconstruct.hpp"
#include "Tier1.hpp"
#include "J2kDecoder.hpp"
#include "TileCallback.hpp"
#include "TileStructure.hpp"

int
J2kComputeTile(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  if (!tile.initialised ||
      J2kDecodeCodeBlocks(decoder, tile) < 0 ||
      J2kReconstructTile(decoder, tile) < 0)
    return -1;
  return 0;
}

int
J2kDecodeTile(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  /* a failing tile is not delivered, not even in part */
  if (J2kComputeTile(decoder, tile) < 0)
    return -1;

  return J2kDeliverTile(decoder, tile);
}

int
J2kDeliverTile(J2kDecoder &decoder, J2kTile &tile) noexcept
{
  if (!tile.initialised)
    return -1;

  for (const J2kTileComponent &tc : tile.components)
    decoder.callback->PutTileData(tile.index, tc.x0, tc.y0, tc.x1, tc.y1,
                                  tc.samples);
  return 0;
}
