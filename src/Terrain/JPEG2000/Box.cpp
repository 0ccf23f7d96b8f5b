#include "Box.hpp"
#include "Stream.hpp"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

bool
ReadBE(J2kStream &in, unsigned n, uint64_t &value) noexcept
{
  value = 0;
  for (unsigned i = 0; i < n; ++i) {
    const int ch = in.ReadByte();
    if (ch < 0)
      return false;
    value = value << 8 | unsigned(ch);
  }
  return true;
}

bool
ReadBE32(J2kStream &in, uint32_t &value) noexcept
{
  uint64_t v;
  if (!ReadBE(in, 4, v))
    return false;
  value = uint32_t(v);
  return true;
}

int
GetJP(J2kBox &box, J2kStream &in)
{
  return ReadBE32(in, box.jp_magic) ? 0 : -1;
}

int
GetFTYP(J2kBox &box, J2kStream &in)
{
  if (box.data_length < 8)
    return -1;

  if (!ReadBE32(in, box.ftyp.brand) || !ReadBE32(in, box.ftyp.minor_version))
    return -1;

  const uint32_t rest = box.data_length - 8;
  if (rest > 131)
    return -1;

  box.ftyp.num_codes = rest / 4;
  for (unsigned i = 0; i < box.ftyp.num_codes; ++i)
    if (!ReadBE32(in, box.ftyp.codes[i]))
      return -1;

  return 0;
}

constexpr J2kBoxInfo box_table[] = {
  {J2K_BOX_JP, "JP", 0, GetJP},
  {J2K_BOX_FTYP, "FTYP", 0, GetFTYP},
  {J2K_BOX_JP2H, "JP2H", J2kBoxInfo::SUPER, nullptr},
  {J2kBoxType("res "), "RES", J2kBoxInfo::SUPER, nullptr},
  {J2kBoxType("resc"), "RESC", 0, nullptr},
  {J2kBoxType("resd"), "RESD", 0, nullptr},
  {J2K_BOX_JP2C, "JP2C", J2kBoxInfo::NODATA, nullptr},
  {J2kBoxType("jp2i"), "JP2I", 0, nullptr},
  {J2kBoxType("xml "), "XML", 0, nullptr},
  {J2kBoxType("uuid"), "UUID", 0, nullptr},
  {J2kBoxType("uinf"), "UINF", J2kBoxInfo::SUPER, nullptr},
  {J2kBoxType("ulst"), "ULST", 0, nullptr},
  {J2kBoxType("url "), "URL", 0, nullptr},
};

constexpr J2kBoxInfo unknown_box{0, "Unknown", 0, nullptr};

} // namespace

const J2kBoxInfo &
J2kFindBoxInfo(uint32_t type) noexcept
{
  for (const auto &row : box_table)
    if (row.type == type)
      return row;
  return unknown_box;
}

std::unique_ptr<J2kBox>
jp2_box_get(J2kStream &in) noexcept
{
  std::unique_ptr<J2kBox> box{new (std::nothrow) J2kBox()};
  if (box == nullptr)
    return nullptr;

  uint32_t lbox;
  if (!ReadBE32(in, lbox) || !ReadBE32(in, box->type))
    return nullptr;

  box->info = &J2kFindBoxInfo(box->type);

  uint64_t length = lbox;
  uint32_t header_length = 8;
  if (lbox == 1) {
    if (!ReadBE(in, 8, length))
      return nullptr;
    header_length = 16;
  }

  if ((length >= 1 && length < 8) || length >= (uint64_t(1) << 31))
    return nullptr;

  box->length = uint32_t(length);

  if (box->info->flags & (J2kBoxInfo::SUPER | J2kBoxInfo::NODATA))
    return box;

  if (box->length < header_length)
    return nullptr;

  box->data_length = box->length - header_length;

  if (box->info->get_data == nullptr) {
    /* nobody reads these contents: drop them without holding them in
       memory (an unknown box may be up to 2 GiB long) */
    if (in.Skip(box->data_length) != long(box->data_length))
      return nullptr;
    return box;
  }

  /* the readers look at no more than the first few bytes; the rest is
     dropped instead of held */
  constexpr uint32_t MAX_HELD = 1024;
  const uint32_t held = std::min(box->data_length, MAX_HELD);

  UniqueJ2kStream contents{J2kMemoryStream::Open()};
  if (contents == nullptr ||
      J2kStream::Copy(in, *contents, held) < 0 ||
      in.Skip(box->data_length - held) != long(box->data_length - held) ||
      contents->Rewind() < 0)
    return nullptr;

  if (box->info->get_data(*box, *contents) < 0)
    return nullptr;

  return box;
}
