#include "Language.hpp"
#include "Profile.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Resources/Resources.hpp"
#include "Foundation/Util/StringCompare.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

const BuiltinLanguage language_table[] = {
  { 0x02, "bg.mo", "Bulgarian" },
  { 0x03, "ca.mo", "Catalan" },
  { 0x04, "zh_CN.mo", "Simplified Chinese" },
  { 0x7C04, "zh_Hant.mo", "Traditional Chinese" },
  { 0x05, "cs.mo", "Czech" },
  { 0x06, "da.mo", "Danish" },
  { 0x07, "de.mo", "German" },
  { 0x08, "el.mo", "Greek" },
  { 0x0A, "es.mo", "Spanish" },
  { 0x0B, "fi.mo", "Finnish" },
  { 0x0C, "fr.mo", "French" },
  { 0x0D, "he.mo", "Hebrew" },
  { 0x1A, "hr.mo", "Croatian" },
  { 0x0E, "hu.mo", "Hungarian" },
  { 0x10, "it.mo", "Italian" },
  { 0x11, "ja.mo", "Japanese" },
  { 0x12, "ko.mo", "Korean" },
  { 0x27, "lt.mo", "Lithuanian" },
  { 0x14, "nb.mo", "Norwegian" },
  { 0x13, "nl.mo", "Dutch" },
  { 0x15, "pl.mo", "Polish" },
  { 0x16, "pt_BR.mo", "Brazilian Portuguese" },
  { 0x16, "pt.mo", "Portuguese" },
  { 0x18, "ro.mo", "Romanian" },
  { 0x19, "ru.mo", "Russian" },
  { 0x1B, "sk.mo", "Slovak" },
  { 0x24, "sl.mo", "Slovenian" },
  { 0x1A, "sr.mo", "Serbian" },
  { 0x1D, "sv.mo", "Swedish" },
  { 0x4A, "te.mo", "Telugu" },
  { 0x1F, "tr.mo", "Turkish" },
  { 0x22, "uk.mo", "Ukranian" },
  { 0x2A, "vi.mo", "Vietnamese" },
  { 0, nullptr, nullptr },
};

std::span<const std::byte>
BuiltinLanguage::GetImage() const noexcept
{
  return resource != nullptr ? FindCatalogResource(resource)
    : std::span<const std::byte>{};
}

namespace {

/* the primary language identifier of each ISO 639-1 code */
struct LanguageCode {
  char code[3];
  unsigned short id;
};

constexpr LanguageCode language_codes[] = {
  { "af", 0x36 }, { "ar", 0x01 }, { "be", 0x23 }, { "bg", 0x02 },
  { "bs", 0x1A }, { "ca", 0x03 }, { "cs", 0x05 }, { "da", 0x06 },
  { "de", 0x07 }, { "el", 0x08 }, { "en", 0x09 }, { "es", 0x0A },
  { "et", 0x25 }, { "eu", 0x2D }, { "fa", 0x29 }, { "fi", 0x0B },
  { "fr", 0x0C }, { "he", 0x0D }, { "hi", 0x39 }, { "hr", 0x1A },
  { "hu", 0x0E }, { "hy", 0x2B }, { "id", 0x21 }, { "is", 0x0F },
  { "it", 0x10 }, { "iw", 0x0D }, { "ja", 0x11 }, { "ka", 0x37 },
  { "ko", 0x12 }, { "lt", 0x27 }, { "lv", 0x26 }, { "mk", 0x2F },
  { "nb", 0x14 }, { "nl", 0x13 }, { "nn", 0x14 }, { "no", 0x14 },
  { "pl", 0x15 }, { "pt", 0x16 }, { "ro", 0x18 }, { "ru", 0x19 },
  { "sk", 0x1B }, { "sl", 0x24 }, { "sq", 0x1C }, { "sr", 0x1A },
  { "sv", 0x1D }, { "te", 0x4A }, { "th", 0x1E }, { "tr", 0x1F },
  { "uk", 0x22 }, { "ur", 0x20 }, { "vi", 0x2A }, { "zh", 0x04 },
};

/* full identifiers where the unit presets need them */
struct FullLanguageId {
  const char *locale;
  unsigned id;
};

constexpr FullLanguageId full_language_ids[] = {
  { "en_GB", 0x0809 },
  { "en_US", 0x0409 },
  { "en_AU", 0x0C09 },
  { "pt_PT", 0x0816 },
};

/* the initial unit preset by full language identifier */
struct LanguageUnitPreset {
  unsigned language;
  UnitSystem preset;
};

constexpr LanguageUnitPreset language_unit_presets[] = {
  { 0x0809, UnitSystem::BRITISH },
  { 0x0409, UnitSystem::AMERICAN },
  { 0x0C09, UnitSystem::AUSTRALIAN },
};

/** Tries the file; true when it became the active language. */
bool
LoadLanguageFile(Path path) noexcept
{
  LogFormat("Language: loading file '{}'", path);

  std::unique_ptr<LanguageResource> resource;
  try {
    resource = std::make_unique<LanguageResource>(path);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Language: could not load file");
    return false;
  }

  if (resource->GetCatalog().empty()) {
    LogFormat("Language: could not load file '{}'", path);
    return false;
  }

  LogFormat("Loaded translations from file '{}'", path);
  SetActiveLanguage(std::move(resource));
  return true;
}

const BuiltinLanguage *
FindBuiltinLanguage(std::string_view file_name) noexcept
{
  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l)
    if (file_name == l->resource)
      return l;
  return nullptr;
}

} // namespace

unsigned
LocaleToLanguageId(std::string_view locale) noexcept
{
  /* language[_territory][.codeset][@modifier] */
  const auto end = locale.find_first_of(".@");
  if (end != locale.npos)
    locale = locale.substr(0, end);

  if (locale.empty() || locale == "C" || locale == "POSIX")
    return 0;

  std::string_view language = locale, territory;
  if (const auto separator = locale.find_first_of("_-"); separator != locale.npos) {
    language = locale.substr(0, separator);
    territory = locale.substr(separator + 1);
  }

  if (language.size() != 2)
    return 0;

  for (const FullLanguageId &f : full_language_ids) {
    const std::string_view full{f.locale};
    if (StringIsEqualIgnoreCase(language, full.substr(0, 2)) &&
        StringIsEqualIgnoreCase(territory, full.substr(3)))
      return f.id;
  }

  for (const LanguageCode &c : language_codes)
    if (StringIsEqualIgnoreCase(language, c.code))
      return c.id;

  return 0;
}

unsigned
GetUserInterfaceLanguage() noexcept
{
  for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = std::getenv(name);
    if (value == nullptr || *value == 0)
      continue;

    std::string_view locale{value};
    /* LANGUAGE is a list of preferences */
    if (const auto colon = locale.find(':'); colon != locale.npos)
      locale = locale.substr(0, colon);
    if (locale.empty())
      continue;

    return LocaleToLanguageId(locale);
  }

  return 0;
}

void
ResetLanguage() noexcept
{
  SetActiveLanguage(nullptr);
}

bool
LoadBuiltinLanguage(const BuiltinLanguage &language) noexcept
{
  LogFormat("Language: loading resource '{}'", language.resource);

  SetActiveLanguage(nullptr);

  std::unique_ptr<LanguageResource> resource;
  try {
    resource = std::make_unique<LanguageResource>(language.GetImage());
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }

  if (resource->GetCatalog().empty()) {
    LogFormat("Language: could not load resource '{}'", language.resource);
    return false;
  }

  LogFormat("Loaded translations from resource '{}'", language.resource);
  SetActiveLanguage(std::move(resource));
  return true;
}

void
AutoDetectLanguage() noexcept
{
  const unsigned id = GetUserInterfaceLanguage();
  LogPrintf("GetUserDefaultUILanguage() = 0x%x", id);
  if (id == 0)
    return;

  /* the primary language: the low ten bits */
  const unsigned primary = id & 0x3ff;
  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l) {
    if (l->language == primary) {
      LoadBuiltinLanguage(*l);
      return;
    }
  }
}

void
LoadLanguage() noexcept
{
  ResetLanguage();
  LogString("Loading language file");

  try {
    const AllocatedPath value = Profile::GetPath("LanguageFile");
    if (value.IsNull() || value.ToStringView() == "auto") {
      AutoDetectLanguage();
      return;
    }

    if (value.ToStringView() == "none")
      return;

    const Path base = value.GetBase();
    const AllocatedPath path = value.IsBareName()
      ? LocalPath(value.ToStringView())
      : value.Clone();

    if (LoadLanguageFile(path))
      return;

    const BuiltinLanguage *builtin = base.IsNull()
      ? nullptr
      : FindBuiltinLanguage(base.ToStringView());
    if (builtin == nullptr || !LoadBuiltinLanguage(*builtin))
      AutoDetectLanguage();
  } catch (...) {
    LogError(std::current_exception());
  }
}

UnitSystem
GetDefaultUnitPreset() noexcept
{
  const unsigned id = GetUserInterfaceLanguage();
  LogPrintf("GetUserDefaultUILanguage() = 0x%x", id);

  for (const LanguageUnitPreset &p : language_unit_presets)
    if (p.language == id)
      return p.preset;

  return UnitSystem::EUROPEAN;
}

void
LanguageFileVisitor::Visit(Path, Path filename)
{
  if (filename.IsNull())
    return;

  if (!choices.Contains(filename.c_str()))
    choices.Add(filename.c_str());
}
