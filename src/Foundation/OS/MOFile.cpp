#include "MOFile.hpp"
#include "FormatDirectives.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t MAGIC = 0x950412de;
constexpr std::uint32_t MAGIC_SWAPPED = 0xde120495;

std::uint32_t
ReadWord(std::span<const std::byte> image, std::size_t offset, bool native) noexcept
{
  std::uint32_t value;
  std::memcpy(&value, image.data() + offset, sizeof(value));
  return native ? value : __builtin_bswap32(value);
}

/* FNV-1a: short keys, good spread */
std::uint32_t
Hash(std::string_view s) noexcept
{
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

/**
 * Checks one string descriptor and returns the string, or null when it
 * lies outside the image, is not terminated or holds a NUL.
 */
const char *
CheckString(std::span<const std::byte> image, std::uint32_t length, std::uint32_t offset) noexcept
{
  const std::uint64_t size = image.size();
  if (offset >= size || length >= size || std::uint64_t(offset) + length >= size)
    return nullptr;

  const char *s = reinterpret_cast<const char *>(image.data()) + offset;
  if (s[length] != 0 || std::memchr(s, 0, length) != nullptr)
    return nullptr;
  return s;
}

} // namespace

void
MessageCatalog::Clear() noexcept
{
  n_entries = 0;
  entries.reset();
  buckets.reset();
  bucket_mask = 0;
}

std::size_t
MessageCatalog::Parse(std::span<const std::byte> _image) noexcept
{
  Clear();
  image = _image;

  if (image.size() < 28)
    return 0;

  std::uint32_t magic;
  std::memcpy(&magic, image.data(), sizeof(magic));
  if (magic == MAGIC)
    native_order = true;
  else if (magic == MAGIC_SWAPPED)
    native_order = false;
  else
    return 0;

  const std::uint32_t n = ReadWord(image, 8, native_order);
  const std::uint32_t source_table = ReadWord(image, 12, native_order);
  const std::uint32_t translation_table = ReadWord(image, 16, native_order);
  if (n > MAX_STRINGS)
    return 0;

  /* both descriptor tables must lie inside the image */
  const std::uint64_t table_size = std::uint64_t(n) * 8;
  if (source_table + table_size > image.size() ||
      translation_table + table_size > image.size())
    return 0;

  std::unique_ptr<Entry[]> new_entries{new (std::nothrow) Entry[n]};
  if (new_entries == nullptr && n > 0)
    return 0;

  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t length = ReadWord(image, source_table + 8 * i, native_order);
    const char *s = CheckString(image, length,
                                ReadWord(image, source_table + 8 * i + 4, native_order));
    if (s == nullptr)
      return 0;
    new_entries[i].source = s;
    new_entries[i].source_length = length;
  }

  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t length = ReadWord(image, translation_table + 8 * i, native_order);
    const char *t = CheckString(image, length,
                                ReadWord(image, translation_table + 8 * i + 4, native_order));
    if (t == nullptr)
      return 0;
    new_entries[i].translation = t;
    /* a translated format that reads other arguments than its source
       would crash the formatting call or print a wrong number */
    new_entries[i].usable = length > 0 && ValidateUTF8View({t, length}) &&
      IsSafeTranslatedFormat({new_entries[i].source, new_entries[i].source_length},
                             {t, length});
  }

  /* open addressing, at most half full; the first entry of a source wins */
  const std::size_t n_buckets = std::bit_ceil(std::size_t(n) * 2 + 2);
  std::unique_ptr<Bucket[]> new_buckets{new (std::nothrow) Bucket[n_buckets]()};
  if (new_buckets == nullptr)
    return 0;

  const std::size_t mask = n_buckets - 1;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::string_view source{new_entries[i].source, new_entries[i].source_length};
    const std::uint32_t h = Hash(source);
    for (std::size_t j = h & mask;; j = (j + 1) & mask) {
      Bucket &b = new_buckets[j];
      if (b.index == 0) {
        b = {i + 1, h};
        break;
      }
      const Entry &other = new_entries[b.index - 1];
      if (b.hash == h &&
          std::string_view{other.source, other.source_length} == source)
        break; // a later duplicate: the earlier entry stays
    }
  }

  entries = std::move(new_entries);
  buckets = std::move(new_buckets);
  bucket_mask = mask;
  n_entries = n;
  return n;
}

const MessageCatalog::Entry *
MessageCatalog::Find(std::string_view key) const noexcept
{
  if (n_entries == 0)
    return nullptr;

  const std::uint32_t h = Hash(key);
  for (std::size_t j = h & bucket_mask;; j = (j + 1) & bucket_mask) {
    const Bucket &b = buckets[j];
    if (b.index == 0)
      return nullptr;
    if (b.hash == h) {
      const Entry &e = entries[b.index - 1];
      if (std::string_view{e.source, e.source_length} == key)
        return &e;
    }
  }
}

const char *
MessageCatalog::Lookup(std::string_view key) const noexcept
{
  const Entry *e = Find(key);
  return e != nullptr ? e->translation : nullptr;
}

const char *
MessageCatalog::LookupUsable(std::string_view key) const noexcept
{
  const Entry *e = Find(key);
  return e != nullptr && e->usable ? e->translation : nullptr;
}
