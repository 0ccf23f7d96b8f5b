#pragma once

#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/Units/UnitPresets.hpp"

#include <cstddef>
#include <span>
#include <string_view>

/*
 * The language of the user interface: chosen by the profile key
 * "LanguageFile" ("auto" or nothing: from the system's language; "none":
 * English; otherwise a catalog file, falling back to the built-in catalog
 * of the same name).
 */

/** A built-in message catalog. */
struct BuiltinLanguage {
  /** the primary language identifier (one row has a full identifier) */
  unsigned language;

  /** the catalog's file name, such as "de.mo"; null ends the table */
  const char *resource;

  /** the English name of the language */
  const char *name;

  /** the built-in MO image (empty when the build holds none) */
  std::span<const std::byte> GetImage() const noexcept;
};

/** The 33 built-in languages, ended by a row with a null resource. */
extern const BuiltinLanguage language_table[];

/**
 * The language identifier of a locale name ("de_DE.UTF-8", "pt_PT",
 * "en-AU"): the primary identifier of its language code, or the full
 * identifier for the English and Portuguese variants that the unit
 * presets tell apart.  0 for "C", "POSIX", an empty or an unknown name.
 */
[[gnu::pure]] unsigned
LocaleToLanguageId(std::string_view locale) noexcept;

/**
 * The user's interface language from the first non-empty of LANGUAGE
 * (its first entry), LC_ALL, LC_MESSAGES and LANG, as by
 * LocaleToLanguageId().
 */
[[gnu::pure]] unsigned
GetUserInterfaceLanguage() noexcept;

/** Loads the language that the profile asks for; never throws. */
void
LoadLanguage() noexcept;

/** Back to English: no catalog is active. */
void
ResetLanguage() noexcept;

/** Loads the built-in catalog of the user's interface language, if any. */
void
AutoDetectLanguage() noexcept;

/** Makes the row's built-in catalog active; false when it has no
    entries. */
bool
LoadBuiltinLanguage(const BuiltinLanguage &language) noexcept;

/** The unit preset of the user's interface language. */
UnitSystem
GetDefaultUnitPreset() noexcept;

/**
 * Adds the name of every file it is shown to a choice list, unless the
 * list has it already (the language setting lists the "*.mo" files of
 * the data directories this way).
 */
class LanguageFileVisitor final : public File::Visitor {
public:
  /** The list of choices that the names go to. */
  class Choices {
  public:
    virtual ~Choices() noexcept = default;
    virtual bool Contains(const char *name) const noexcept = 0;
    virtual void Add(const char *name) = 0;
  };

private:
  Choices &choices;

public:
  explicit LanguageFileVisitor(Choices &_choices) noexcept
    :choices(_choices) {}

  void Visit(Path path, Path filename) override;
};
