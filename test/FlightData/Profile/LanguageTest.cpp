#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/Language.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Resources/Resources.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <set>
#include <vector>
#include <string>
#include <string_view>

using namespace ProfileTest;

namespace {

/** The file name of the active built-in catalog; "" for none, "file"
    for a mapped file. */
std::string
ActiveLanguage()
{
  const LanguageResource *active = GetActiveLanguage();
  if (active == nullptr)
    return "";
  if (active->IsMapped())
    return "file";

  const auto image = active->GetCatalog().GetImage();
  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l)
    if (l->GetImage().data() == image.data())
      return l->resource;
  return "?";
}

/** The keys of the catalog template: source texts, with their context
    and 0x04 in front where they have one. */
std::vector<std::string>
TemplateKeys()
{
  std::ifstream in(ZEPLOR_TEST_SOURCE_DIR "/../resources/po/zeplor.pot");
  std::vector<std::string> keys;
  std::string line, context, id, *field = nullptr;
  bool has_context = false;

  auto unquote = [](std::string_view s) {
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      if (s[i] == '\\' && i + 2 < s.size()) {
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else
        out += s[i];
    }
    return out;
  };

  while (std::getline(in, line)) {
    if (line.starts_with("msgctxt ")) {
      context = unquote(line.substr(8));
      has_context = true;
      field = &context;
    } else if (line.starts_with("msgid ")) {
      id = unquote(line.substr(6));
      field = &id;
    } else if (line.starts_with("msgstr ")) {
      if (!id.empty())
        keys.push_back(has_context ? context + '\x04' + id : id);
      has_context = false;
      field = nullptr;
    } else if (line.starts_with('"') && field != nullptr) {
      *field += unquote(line);
    }
  }
  return keys;
}

} // namespace

/* Each built-in catalog carries the program's texts: nearly all of the
   template translated, and no translation that the catalog has to refuse
   (a format reading other arguments, broken UTF-8), which would show the
   English text in its place. */
TEST(Language, BuiltinCatalogsTranslateTheTemplate)
{
  const auto keys = TemplateKeys();
  ASSERT_GT(keys.size(), 1000u);

  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l) {
    MessageCatalog catalog;
    catalog.Parse(l->GetImage());
    std::size_t translated = 0;
    std::vector<std::string_view> refused;
    for (const auto &key : keys) {
      if (catalog.LookupUsable(key) != nullptr)
        ++translated;
      else if (catalog.Lookup(key) != nullptr)
        refused.push_back(key);
    }
    EXPECT_GE(translated * 100, keys.size() * 99)
      << l->resource << ": " << translated << " of " << keys.size();
    EXPECT_TRUE(refused.empty())
      << l->resource << " refuses \"" << refused.front() << '"';
  }
}

/* An English text with two meanings has a context for the second one:
   every catalog translates both; "Configuration" reads unlike the menu
   page and the group of pages around it. */
TEST(Language, EachSenseHasItsOwnTranslation)
{
  /* the context key beside the plain one of the same English text */
  static constexpr const char *split[] = {
    "Logger\x04" "Start",     // start recording; plain: a task's start
    "Storage\x04" "Target",   // where a backup goes; plain: an AAT target
    "Storage\x04" "Source",   // where a backup comes from; plain: the wind's
    "Storage\x04" "Location", // a folder; plain: a place on the ground
    "Plane\x04" "Active",     // the plane in use; plain: a NOTAM in force
    "Page\x04" "Info",        // a page's InfoBoxes; plain: information
  };
  /* the readings that showed one sense in place of the other */
  struct Wrong {
    const char *catalog, *key, *text;
  };
  static constexpr Wrong wrong[] = {
    {"de.mo", "Logger\x04" "Start", "Abflug"},
    {"fr.mo", "Logger\x04" "Start", "Départ"},
    {"ja.mo", "Target", "保存先"},
    {"fr.mo", "Target", "Destination"},
  };

  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l) {
    MessageCatalog catalog;
    catalog.Parse(l->GetImage());
    for (const char *key : split) {
      const std::string_view k{key};
      const std::string plain{k.substr(k.find('\x04') + 1)};
      EXPECT_NE(catalog.LookupUsable(key), nullptr)
        << l->resource << ": " << k.substr(0, k.find('\x04')) << " / " << plain;
      EXPECT_NE(catalog.LookupUsable(plain), nullptr) << l->resource << ": " << plain;
    }
    /* the dialog beside a group of pages in it and the menu page that
       leads to it */
    for (const char *other : {"Setup", "Config"}) {
      const char *configuration = catalog.LookupUsable("Configuration");
      const char *t = catalog.LookupUsable(other);
      ASSERT_TRUE(configuration != nullptr && t != nullptr) << l->resource;
      EXPECT_STRNE(configuration, t) << l->resource << ": " << other;
    }
    for (const auto &w : wrong) {
      if (std::string_view{w.catalog} == l->resource) {
        EXPECT_STRNE(catalog.LookupUsable(w.key), w.text) << w.catalog;
      }
    }
  }
}

/* The release notes ("What's New") read in every language: no item of the
   list stays English. */
TEST(Language, ReleaseNotesInEveryCatalog)
{
  std::ifstream in(ZEPLOR_TEST_SOURCE_DIR "/../resources/documents/NEWS.md");
  const std::string notes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(notes.empty());

  auto items = [](const std::string &document) {
    std::vector<std::string> lines;
    std::istringstream s(document);
    for (std::string line; std::getline(s, line);)
      if (line.starts_with("* "))
        lines.push_back(line);
    return lines;
  };

  struct Guard {
    ~Guard() { SetActiveLanguage(nullptr); }
  } guard;
  SetActiveLanguage(nullptr);
  const auto english = items(TranslateDocument(notes));
  ASSERT_GE(english.size(), 3u);

  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l) {
    SetActiveLanguage(std::make_unique<LanguageResource>(l->GetImage()));
    const auto translated = items(TranslateDocument(notes));
    ASSERT_EQ(translated.size(), english.size()) << l->resource;
    for (std::size_t i = 0; i < english.size(); ++i)
      EXPECT_NE(translated[i], english[i]) << l->resource;
  }
}

TEST(Language, Table)
{
  unsigned n = 0;
  std::set<std::string_view> names;
  for (const BuiltinLanguage *l = language_table; l->resource != nullptr; ++l, ++n) {
    EXPECT_FALSE(l->GetImage().empty()) << l->resource;
    names.insert(l->resource);
  }
  EXPECT_EQ(n, 33u);
  EXPECT_EQ(names.size(), 33u);
}

TEST(Language, LocaleNames)
{
  struct Case {
    const char *locale;
    unsigned id;
  };
  static constexpr Case cases[] = {
    { "de_DE.UTF-8", 0x07 }, { "de", 0x07 }, { "de_AT@euro", 0x07 },
    { "pt_PT.UTF-8", 0x0816 }, { "pt_BR.UTF-8", 0x16 }, { "zh_TW", 0x04 },
    { "en_GB.UTF-8", 0x0809 }, { "en_US", 0x0409 }, { "en-AU", 0x0C09 },
    { "en_NZ", 0x09 }, { "sr_RS@latin", 0x1A }, { "nb_NO", 0x14 }, { "te_IN", 0x4A },
    { "C", 0 }, { "POSIX", 0 }, { "C.UTF-8", 0 }, { "", 0 }, { "xx_YY", 0 }, { "deu", 0 },
  };

  for (const auto &c : cases)
    EXPECT_EQ(LocaleToLanguageId(c.locale), c.id) << c.locale;
}

class LanguageTest : public Fixture {};

TEST_F(LanguageTest, EnvironmentOrder)
{
  EXPECT_EQ(GetUserInterfaceLanguage(), 0u);

  SetEnvironment("LANG", "de_DE.UTF-8");
  EXPECT_EQ(GetUserInterfaceLanguage(), 0x07u);
  SetEnvironment("LC_MESSAGES", "fr_FR.UTF-8");
  EXPECT_EQ(GetUserInterfaceLanguage(), 0x0Cu);
  SetEnvironment("LC_ALL", "it_IT.UTF-8");
  EXPECT_EQ(GetUserInterfaceLanguage(), 0x10u);
  SetEnvironment("LANGUAGE", "pt_PT:de");
  EXPECT_EQ(GetUserInterfaceLanguage(), 0x0816u);
  SetEnvironment("LANGUAGE", "");
  EXPECT_EQ(GetUserInterfaceLanguage(), 0x10u);
}

TEST_F(LanguageTest, ProfileChoosesTheCatalog)
{
  struct Case {
    const char *lang;
    const char *language_file;   // null: key absent
    const char *expected;
  };
  static constexpr Case cases[] = {
    /* a built-in name without the file falls back to the built-in one */
    { "fr_FR.UTF-8", "de.mo", "de.mo" },
    { nullptr, "%LOCAL_PATH%/pt.mo", "pt.mo" },
    { "de_DE.UTF-8", "none", "" },
    { "de_DE.UTF-8", nullptr, "de.mo" },
    { "de_DE.UTF-8", "", "de.mo" },
    { "de_DE.UTF-8", "auto", "de.mo" },
    { "pt_PT.UTF-8", "auto", "pt_BR.mo" },
    { "C", "auto", "" },
    { "en_GB.UTF-8", nullptr, "" },
    /* a file that is neither there nor built in: the automatic choice */
    { "sv_SE.UTF-8", "klingon.mo", "sv.mo" },
    { nullptr, "klingon.mo", "" },
    /* only a row's exact name reaches the traditional Chinese catalog */
    { "zh_TW.UTF-8", nullptr, "zh_CN.mo" },
    { nullptr, "zh_Hant.mo", "zh_Hant.mo" },
  };

  for (const auto &c : cases) {
    SetEnvironment("LANG", c.lang);
    Profile::Clear();
    if (c.language_file != nullptr)
      Profile::Set("LanguageFile", c.language_file);

    LoadLanguage();
    EXPECT_EQ(ActiveLanguage(), c.expected)
      << (c.lang ? c.lang : "-") << " / " << (c.language_file ? c.language_file : "-");
  }

  EXPECT_NE(NewLog().find("GetUserDefaultUILanguage() = 0x816"), std::string::npos);
  EXPECT_NE(NewLog().find("Loaded translations from resource 'de.mo'"), std::string::npos);
}

TEST_F(LanguageTest, CatalogFile)
{
  const auto image = FindCatalogResource("it.mo");
  ASSERT_FALSE(image.empty());
  WriteFile(data / "mine.mo", std::string_view{reinterpret_cast<const char *>(image.data()), image.size()});

  const std::string absolute = (data / "mine.mo").string();
  for (const std::string &value : {std::string{"mine.mo"}, std::string{"%LOCAL_PATH%/mine.mo"}, absolute}) {
    Profile::Set("LanguageFile", value);
    LoadLanguage();
    EXPECT_EQ(ActiveLanguage(), "file") << value;
  }
  EXPECT_NE(NewLog().find("Loaded translations from file '" + (data / "mine.mo").string() + "'"),
            std::string::npos);

  /* a broken file of a built-in name: the built-in catalog */
  WriteFile(data / "de.mo", "not a catalog");
  Profile::Set("LanguageFile", "de.mo");
  LoadLanguage();
  EXPECT_EQ(ActiveLanguage(), "de.mo");
  EXPECT_NE(NewLog().find("Language: could not load file '" + (data / "de.mo").string() + "'"),
            std::string::npos);

  ResetLanguage();
  EXPECT_EQ(GetActiveLanguage(), nullptr);
}

TEST_F(LanguageTest, UnitPresetFromLanguage)
{
  struct Case {
    const char *lang;
    UnitSystem expected;
  };
  static constexpr Case cases[] = {
    { "en_AU.UTF-8", UnitSystem::AUSTRALIAN }, { "en_GB.UTF-8", UnitSystem::BRITISH },
    { "en_US.UTF-8", UnitSystem::AMERICAN }, { "en_NZ.UTF-8", UnitSystem::EUROPEAN },
    { "de_DE.UTF-8", UnitSystem::EUROPEAN }, { "C", UnitSystem::EUROPEAN },
  };

  for (const auto &c : cases) {
    SetEnvironment("LANG", c.lang);
    EXPECT_EQ(GetDefaultUnitPreset(), c.expected) << c.lang;
  }
  EXPECT_NE(NewLog().find("GetUserDefaultUILanguage() = 0xc09"), std::string::npos);
}

TEST(Language, FileVisitorAddsEachNameOnce)
{
  struct Choices final : LanguageFileVisitor::Choices {
    std::vector<std::string> names{"de.mo"};

    bool Contains(const char *name) const noexcept override {
      return std::find(names.begin(), names.end(), name) != names.end();
    }

    void Add(const char *name) override {
      names.emplace_back(name);
    }
  } choices;

  LanguageFileVisitor visitor{choices};
  visitor.Visit("/a/de.mo", "de.mo");
  visitor.Visit("/a/x.mo", "x.mo");
  visitor.Visit("/b/x.mo", "x.mo");
  EXPECT_EQ(choices.names, (std::vector<std::string>{"de.mo", "x.mo"}));
}
