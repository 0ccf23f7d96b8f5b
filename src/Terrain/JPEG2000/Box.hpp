#pragma once

#include <cstdint>
#include <memory>

class J2kStream;

/* box types: four characters as a big-endian number */
constexpr uint32_t
J2kBoxType(const char (&s)[5]) noexcept
{
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
    uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

constexpr uint32_t J2K_BOX_JP = J2kBoxType("jP  ");
constexpr uint32_t J2K_BOX_FTYP = J2kBoxType("ftyp");
constexpr uint32_t J2K_BOX_JP2H = J2kBoxType("jp2h");
constexpr uint32_t J2K_BOX_JP2C = J2kBoxType("jp2c");

/** the contents of the signature box */
constexpr uint32_t J2K_JP_MAGIC = 0x0d0a870a;

struct J2kBox;

/** One row of the box table. */
struct J2kBoxInfo {
  uint32_t type;
  const char *name;

  /** SUPER: the contents are further boxes; NODATA: nothing to read */
  static constexpr unsigned SUPER = 1, NODATA = 2;
  unsigned flags;

  /** reads the contents; 0 or -1 */
  int (*get_data)(J2kBox &box, J2kStream &in);
};

struct J2kBox {
  uint32_t type = 0;

  /** from LBox, or XLBox when LBox is 1; 0 means up to the end */
  uint32_t length = 0;

  /** length of the contents */
  uint32_t data_length = 0;

  const J2kBoxInfo *info = nullptr;

  /** 'jP  ' */
  uint32_t jp_magic = 0;

  /** 'ftyp' */
  struct {
    uint32_t brand = 0;
    uint32_t minor_version = 0;
    unsigned num_codes = 0;
    uint32_t codes[32];
  } ftyp;
};

/** The row of a box type (the row for unknown boxes if none). */
[[gnu::const]]
const J2kBoxInfo &
J2kFindBoxInfo(uint32_t type) noexcept;

/**
 * Reads the next box.  A super box and the code-stream box return right
 * after their header, so that the next read starts inside them.
 *
 * @return the box, or null on a short read, a bad length or bad contents
 */
std::unique_ptr<J2kBox>
jp2_box_get(J2kStream &in) noexcept;
