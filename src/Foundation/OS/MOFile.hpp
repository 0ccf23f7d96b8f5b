#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

/**
 * A GNU gettext MO image (not owned) with its table of entries.  Lookups
 * find the first entry of a source text, through a hash index built at
 * parse time.
 */
class MessageCatalog {
  struct Entry {
    const char *source;
    const char *translation;
    std::uint32_t source_length;

    /* the translation is not empty, is valid UTF-8 and reads no argument
       its source does not */
    bool usable;
  };

  struct Bucket {
    std::uint32_t index; // entry index + 1; 0 = empty
    std::uint32_t hash;
  };

  std::span<const std::byte> image;

  /* true when the image has the machine's (little-endian) byte order */
  bool native_order = true;

  std::size_t n_entries = 0;
  std::unique_ptr<Entry[]> entries;

  std::unique_ptr<Bucket[]> buckets;
  std::size_t bucket_mask = 0;

public:
  static constexpr std::uint32_t MAX_STRINGS = 0xfffff;

  MessageCatalog() noexcept = default;
  MessageCatalog(MessageCatalog &&) noexcept = default;
  MessageCatalog &operator=(MessageCatalog &&) noexcept = default;

  /**
   * Reads the image, which must stay valid as long as the catalog is used.
   * On any error (a bad header, a string out of bounds, a string with an
   * embedded NUL as in plural entries) the catalog has 0 entries.
   *
   * @return the number of entries
   */
  std::size_t Parse(std::span<const std::byte> image) noexcept;

  std::span<const std::byte> GetImage() const noexcept {
    return image;
  }

  bool IsNativeOrder() const noexcept {
    return native_order;
  }

  std::size_t size() const noexcept {
    return n_entries;
  }

  bool empty() const noexcept {
    return n_entries == 0;
  }

  /** The translation of the first entry whose source equals @p key byte
      for byte, or null. */
  [[gnu::pure]] const char *Lookup(std::string_view key) const noexcept;

  /** Like Lookup(), but null unless the translation is non-empty, valid
      UTF-8 and, as a format, reads only what its source reads. */
  [[gnu::pure]] const char *LookupUsable(std::string_view key) const noexcept;

private:
  [[gnu::pure]] const Entry *Find(std::string_view key) const noexcept;
  void Clear() noexcept;
};
