#include "LoadJPEG2000.hpp"
#include "TerrainTileLoader.hpp"
#include "JPEG2000/Box.hpp"
#include "JPEG2000/J2kDecoder.hpp"
#include "JPEG2000/MapFileStream.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <stdexcept>

void
LoadJPEG2000Tiles(TerrainTileLoader &loader, const ZipArchive *archive,
                  const char *name, unsigned tile_threads)
{
  const UniqueJ2kStream stream = OpenMapFileStream(archive, name);

  /* progress runs in units of 64 KiB of the file */
  const long length = stream->Length();
  loader.GetEnvironment().SetProgressRange(length > 0 ? unsigned(length / 65536) : 0);

  auto box = jp2_box_get(*stream);
  if (box == nullptr)
    throw std::runtime_error("jp2_box_get() failed");
  if (box->type != J2K_BOX_JP || box->jp_magic != J2K_JP_MAGIC)
    throw std::runtime_error("Wrong JP magic");

  box = jp2_box_get(*stream);
  if (box == nullptr || box->type != J2K_BOX_FTYP)
    throw std::runtime_error("FTYP box not found");

  while (true) {
    box = jp2_box_get(*stream);
    if (box == nullptr)
      throw std::runtime_error("JP2C box not found");
    if (box->type == J2K_BOX_JP2C)
      break;
  }

  J2kDecoderOptions options;
  options.tile_threads = tile_threads;
  const UniqueJ2kDecoder decoder{jpc_dec_create(options, *stream)};
  if (decoder == nullptr)
    throw std::runtime_error("jpc_dec_create() failed");

  decoder->SetCallback(&loader);
  const int result = jpc_dec_decode(*decoder);

  /* a failure of the loader itself tells more than the decoder's */
  loader.CheckError();

  if (result < 0)
    throw std::runtime_error("jpc_dec_decode() failed");
}
