#include "TileOutput.hpp"
#include "Decoder.hpp"
#include "TileCallback.hpp"
#include "TileStructure.hpp"

int
J2kDecodeTile(J2kDecoder &, J2kTile &) noexcept
{
  /* the code blocks cannot be decoded into samples yet; a failure is
     better than handing out a tile of zero heights */
  return -1;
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
