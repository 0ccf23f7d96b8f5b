#pragma once

#include "MOFile.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>

class FileMapping;
class Path;

/**
 * Marks a text for the catalog template without translating it here (it
 * is translated later with TranslateText()).
 */
#define N_(text) text

/**
 * One language's catalog: a built-in MO image, or a file mapped into
 * memory.
 */
class LanguageResource {
  std::unique_ptr<FileMapping> mapping;
  MessageCatalog catalog;

public:
  /** A built-in image (not copied; it lives as long as the program). */
  explicit LanguageResource(std::span<const std::byte> image) noexcept;

  /**
   * Maps a catalog file.
   *
   * @throws the errors of FileMapping
   */
  explicit LanguageResource(Path path);

  ~LanguageResource() noexcept;

  LanguageResource(const LanguageResource &) = delete;
  LanguageResource &operator=(const LanguageResource &) = delete;

  bool IsMapped() const noexcept {
    return mapping != nullptr;
  }

  const MessageCatalog &GetCatalog() const noexcept {
    return catalog;
  }
};

/**
 * Makes @p resource the active language (null: none, English).  The
 * previous language is retired, never freed while the program runs,
 * because other threads may still hold texts that TranslateText() gave
 * them.  Call it on one thread at a time (the UI thread).
 */
void
SetActiveLanguage(std::unique_ptr<LanguageResource> resource) noexcept;

/** The active language, or null. */
const LanguageResource *
GetActiveLanguage() noexcept;

/**
 * Translates an English text with the active catalog.  The key itself is
 * returned (the same pointer) when it is empty, when no language is active,
 * or when the catalog has no non-empty, valid UTF-8 translation.  Safe on
 * every thread; the result stays valid while the program runs.
 */
const char *
TranslateText(const char *key) noexcept;

/**
 * Translates the key context + 0x04 + message; the untranslated message
 * when the catalog has no translation for it.
 */
const char *
TranslateTextInContext(const char *context, const char *message) noexcept;

/**
 * Translates a markdown document block by block.  Each heading, list item
 * and paragraph is one key: its text without the marker ("#", "*", "-"),
 * its lines joined by one blank (scripts/extract-document-texts writes the
 * same keys into the template).  A block without translation stays
 * English; blank lines and the markers are kept.
 */
std::string
TranslateDocument(std::string_view markdown);
