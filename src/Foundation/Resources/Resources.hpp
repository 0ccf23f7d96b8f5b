#pragma once

#include <cstddef>
#include <span>

/**
 * A built-in sound by its name (exact, case-sensitive), or an empty span
 * with a null data pointer.  The type argument (the player passes "WAVE")
 * is not consulted.
 */
std::span<const std::byte>
FindResource(const char *name, const char *type = nullptr) noexcept;

/** Identifies a built-in bitmap: its PNG bytes and a pointer to their size. */
struct BitmapResourceId {
  const std::byte *data = nullptr;
  const std::size_t *size = nullptr;

  constexpr bool IsDefined() const noexcept {
    return data != nullptr;
  }

  std::span<const std::byte> GetData() const noexcept {
    return data != nullptr ? std::span{data, *size} : std::span<const std::byte>{};
  }
};

/** A built-in bitmap by its name, or null pointers. */
BitmapResourceId
FindBitmapResource(const char *name) noexcept;

/** A built-in message catalog by its file name ("de.mo"), or an empty span. */
std::span<const std::byte>
FindCatalogResource(const char *file_name) noexcept;

/**
 * A built-in gzip-compressed document by name: "authors", "news",
 * "changelog", "notices" (the libraries used) or "license".
 */
std::span<const std::byte>
FindDocumentResource(const char *name) noexcept;
