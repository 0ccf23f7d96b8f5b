#include "MapFileStream.hpp"
#include "Foundation/IO/ZipEntry.hpp"
#include "Foundation/Util/Exception.hpp"

#include <climits>

static int
EntryRead(void *object, char *buffer, int count)
{
  return int(ZipEntryRead(static_cast<ZipEntry *>(object), buffer, 1, count));
}

static int
EntryWrite(void *, const char *, int)
{
  return -1;
}

static long
EntrySeek(void *object, long offset, int origin)
{
  const int64_t position = ZipEntrySeek(static_cast<ZipEntry *>(object),
                                        offset, origin);
  return position < 0 || position > LONG_MAX ? -1 : long(position);
}

static int
EntryClose(void *object)
{
  ZipEntryClose(static_cast<ZipEntry *>(object));
  return 0;
}

static constexpr J2kStreamOps zip_entry_ops = {
  EntryRead,
  EntryWrite,
  EntrySeek,
  EntryClose,
};

UniqueJ2kStream
OpenMapFileStream(const ZipArchive *archive, const char *name)
{
  ZipEntry *entry = ZipEntryOpen(archive, name);
  if (entry == nullptr)
    throw FmtRuntimeError("Failed to open '{}' from map file",
                          name != nullptr ? name : "");

  J2kStream *stream = jas_stream_create();
  if (stream == nullptr) {
    ZipEntryClose(entry);
    throw std::runtime_error("jas_stream_create() failed");
  }

  stream->open_mode = J2kStream::OPEN_READ | J2kStream::OPEN_BINARY;
  stream->ops = &zip_entry_ops;
  stream->object = entry;
  stream->SetupBuffer(J2kStream::BUFFER_FULL);
  return UniqueJ2kStream{stream};
}
