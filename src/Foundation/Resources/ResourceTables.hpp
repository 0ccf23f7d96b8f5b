#pragma once

#include <cstddef>

/* The tables of built-in resources.  They are generated at build time (see
   resources/tools/GenerateResources.cpp); each ends with a row whose data
   pointer is null. */

/** A sound: headerless signed 16-bit little-endian PCM. */
struct SoundResourceRow {
  const char *name;
  const std::byte *data;
  std::size_t size;
};

/** A bitmap: PNG data and a pointer to its size. */
struct BitmapResourceRow {
  const char *name;
  const std::byte *data;
  const std::size_t *size;
};

/** A message catalog (by its file name, e.g. "de.mo") or a gzip document. */
struct NamedResourceRow {
  const char *name;
  const std::byte *data;
  std::size_t size;
};

extern const SoundResourceRow sound_resources[];
extern const BitmapResourceRow bitmap_resources[];
extern const NamedResourceRow catalog_resources[];
extern const NamedResourceRow document_resources[];
