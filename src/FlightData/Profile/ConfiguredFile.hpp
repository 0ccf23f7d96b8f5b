#pragma once

#include <memory>
#include <optional>
#include <string_view>

class FileReader;
class ZipArchive;

/*
 * Data files that the pilot chose and the profile remembers under a key.
 * An unset or empty key is no error: the caller gets nothing and skips
 * the file.
 */

/**
 * Opens the file named under @p key; null when the key is unset or empty.
 *
 * @throws std::system_error "Failed to open {}"
 */
std::unique_ptr<FileReader>
OpenConfiguredFile(std::string_view key);

/**
 * Opens the map file ("MapFile"); nullopt when the key is unset or empty.
 *
 * @throws std::runtime_error "Failed to open ZIP archive {}"
 */
std::optional<ZipArchive>
OpenMapFile();
