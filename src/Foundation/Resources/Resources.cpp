#include "Resources.hpp"
#include "ResourceTables.hpp"

#include <cstring>

namespace {

template<typename Row>
const Row *
FindRow(const Row *table, const char *name) noexcept
{
  if (name == nullptr)
    return nullptr;

  for (const Row *row = table; row->data != nullptr; ++row)
    if (std::strcmp(row->name, name) == 0)
      return row;
  return nullptr;
}

} // namespace

std::span<const std::byte>
FindResource(const char *name, [[maybe_unused]] const char *type) noexcept
{
  if (const auto *row = FindRow(sound_resources, name))
    return {row->data, row->size};
  return {};
}

BitmapResourceId
FindBitmapResource(const char *name) noexcept
{
  if (const auto *row = FindRow(bitmap_resources, name))
    return {row->data, row->size};
  return {};
}

std::span<const std::byte>
FindCatalogResource(const char *file_name) noexcept
{
  if (const auto *row = FindRow(catalog_resources, file_name))
    return {row->data, row->size};
  return {};
}

std::span<const std::byte>
FindDocumentResource(const char *name) noexcept
{
  if (const auto *row = FindRow(document_resources, name))
    return {row->data, row->size};
  return {};
}
