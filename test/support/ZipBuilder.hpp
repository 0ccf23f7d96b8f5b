#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace WaypointTest {

/** Builds small ZIP archives in memory (stored or raw-deflated). */
class ZipBuilder {
  struct Entry {
    std::string name;
    uint16_t method;
    uint32_t crc, compressed, uncompressed, offset;
    bool data_descriptor;
  };

  std::string data;
  std::vector<Entry> entries;

  static void Put16(std::string &s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
  }

  static void Put32(std::string &s, uint32_t v) {
    Put16(s, uint16_t(v & 0xffff));
    Put16(s, uint16_t(v >> 16));
  }

  static std::string Deflate(std::string_view src) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, uLong(src.size())), '\0');
    z.next_in = (Bytef *)src.data();
    z.avail_in = uInt(src.size());
    z.next_out = (Bytef *)out.data();
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
      throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }

public:
  /**
   * @param data_descriptor write zero sizes in the local header and set
   * flag bit 3 (the sizes are then only in the central directory)
   */
  ZipBuilder &Add(std::string name, std::string_view content, bool deflate = true,
                  bool data_descriptor = false) {
    const std::string stored = deflate ? Deflate(content) : std::string(content);
    Entry e{std::move(name), uint16_t(deflate ? 8 : 0),
            uint32_t(crc32(0, (const Bytef *)content.data(), uInt(content.size()))),
            uint32_t(stored.size()), uint32_t(content.size()),
            uint32_t(data.size()), data_descriptor};

    Put32(data, 0x04034b50);
    Put16(data, 20);
    Put16(data, data_descriptor ? 8 : 0);
    Put16(data, e.method);
    Put16(data, 0);
    Put16(data, 0);
    Put32(data, data_descriptor ? 0 : e.crc);
    Put32(data, data_descriptor ? 0 : e.compressed);
    Put32(data, data_descriptor ? 0 : e.uncompressed);
    Put16(data, uint16_t(e.name.size()));
    Put16(data, 0);
    data += e.name;
    data += stored;
    entries.push_back(std::move(e));
    return *this;
  }

  /** The archive: entries, central directory, end record. */
  std::string Finish() const {
    std::string out = data;
    const uint32_t cd_offset = uint32_t(out.size());
    for (const auto &e : entries) {
      Put32(out, 0x02014b50);
      Put16(out, 20);
      Put16(out, 20);
      Put16(out, e.data_descriptor ? 8 : 0);
      Put16(out, e.method);
      Put16(out, 0);
      Put16(out, 0);
      Put32(out, e.crc);
      Put32(out, e.compressed);
      Put32(out, e.uncompressed);
      Put16(out, uint16_t(e.name.size()));
      Put16(out, 0);
      Put16(out, 0);
      Put16(out, 0);
      Put16(out, 0);
      Put32(out, 0);
      Put32(out, e.offset);
      out += e.name;
    }
    const uint32_t cd_size = uint32_t(out.size()) - cd_offset;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint16_t(entries.size()));
    Put16(out, uint16_t(entries.size()));
    Put32(out, cd_size);
    Put32(out, cd_offset);
    Put16(out, 0);
    return out;
  }
};

} // namespace WaypointTest
