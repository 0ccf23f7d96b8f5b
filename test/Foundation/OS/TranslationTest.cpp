#include "Foundation/OS/Translation.hpp"
#include "support/MOImage.hpp"
#include "support/TempDir.hpp"
#include "Foundation/OS/Path.hpp"
#include "Foundation/Resources/Resources.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;


const Entries german = {
  {"", "Content-Type: text/plain; charset=UTF-8\n"},
  {"Delete", "L\xc3\xb6schen"},
  {"Status\x04" "Auto", "Automatisch"},
  {"Empty", ""},
  {"Broken", "\xc3("},
  {"Twice", "first"},
  {"Twice", "second"},
  {"%d km to %s", "%s: %d km"},
  {"%.1f m/s", "%.2f m/s"},
};

/* Leaves no language active behind a test. */
struct LanguageGuard {
  ~LanguageGuard() {
    SetActiveLanguage(nullptr);
  }
};

} // namespace

TEST(Translation, CatalogParse)
{
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    const auto image = TestUtil::BuildMOImage(german, swap);
    MessageCatalog catalog;
    EXPECT_EQ(catalog.Parse(image), german.size());
    EXPECT_EQ(catalog.IsNativeOrder(), !swap);
    EXPECT_STREQ(catalog.Lookup("Delete"), "L\xc3\xb6schen");
    EXPECT_STREQ(catalog.Lookup("Empty"), "");
    EXPECT_STREQ(catalog.Lookup("Twice"), "first");
    EXPECT_EQ(catalog.Lookup("delete"), nullptr);
    EXPECT_EQ(catalog.Lookup("Delet"), nullptr);
  }

  /* images that give an empty catalog */
  auto empty_after = [](std::vector<std::byte> image) {
    MessageCatalog catalog;
    return catalog.Parse(image) == 0 && catalog.empty() && catalog.Lookup("Delete") == nullptr;
  };
  const auto good = TestUtil::BuildMOImage(german);
  EXPECT_TRUE(empty_after({good.begin(), good.begin() + 27}));

  auto bad_magic = good;
  bad_magic[0] = std::byte{0};
  EXPECT_TRUE(empty_after(bad_magic));

  /* a plural entry holds a NUL inside its strings */
  Entries plural = german;
  plural.push_back({std::string("file\0files", 10), std::string("Datei\0Dateien", 13)});
  EXPECT_TRUE(empty_after(TestUtil::BuildMOImage(plural)));

  auto too_many = good;
  const std::uint32_t n = 0x100000;
  std::memcpy(too_many.data() + 8, &n, 4);
  EXPECT_TRUE(empty_after(too_many));

  /* a string running past the end, an unterminated one, a table outside */
  auto past_end = good;
  const std::uint32_t huge_length = good.size();
  std::memcpy(past_end.data() + 28 + 8, &huge_length, 4);
  EXPECT_TRUE(empty_after(past_end));

  auto unterminated = good;
  ASSERT_FALSE(unterminated.empty());
  unterminated.back() = std::byte{'x'};
  EXPECT_TRUE(empty_after(unterminated));

  auto table_outside = good;
  const std::uint32_t far = 0xfffffff0;
  std::memcpy(table_outside.data() + 16, &far, 4);
  EXPECT_TRUE(empty_after(table_outside));
}

TEST(Translation, TranslateText)
{
  LanguageGuard guard;
  const char *key = "Delete";

  /* no language: every key comes back */
  SetActiveLanguage(nullptr);
  EXPECT_EQ(TranslateText(key), key);

  const auto image = TestUtil::BuildMOImage(german, true);
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  ASSERT_NE(GetActiveLanguage(), nullptr);

  EXPECT_STREQ(TranslateText(key), "L\xc3\xb6schen");

  const char *absent = "Not in the catalog";
  EXPECT_EQ(TranslateText(absent), absent);
  const char *empty_key = "";
  EXPECT_EQ(TranslateText(empty_key), empty_key);

  /* an empty or broken translation yields the key */
  const char *empty = "Empty";
  EXPECT_EQ(TranslateText(empty), empty);
  const char *broken = "Broken";
  EXPECT_EQ(TranslateText(broken), broken);

  EXPECT_STREQ(TranslateTextInContext("Status", "Auto"), "Automatisch");
  const char *message = "Delete";
  EXPECT_EQ(TranslateTextInContext("Button", message), message);
  EXPECT_STREQ(TranslateText("Auto"), "Auto");

  /* a translated format that reads its arguments as other kinds would
     crash the call: the source is shown instead */
  const char *swapped = "%d km to %s";
  EXPECT_EQ(TranslateText(swapped), swapped);
  EXPECT_STREQ(TranslateText("%.1f m/s"), "%.2f m/s");

  /* a long context key does not overflow anything */
  const std::string long_context(1000, 'c');
  EXPECT_EQ(TranslateTextInContext(long_context.c_str(), message), message);
}

/* A document is translated block by block, with the keys that
   scripts/extract-document-texts writes: a block's lines joined by one
   blank, without its marker; blank lines and markers stay. */
TEST(Translation, TranslateDocument)
{
  LanguageGuard guard;
  const std::string_view notes =
    "# What is new\n"
    "\n"
    "## Version 1.0\n"
    "* First line of an item\n"
    "  and its second line.\n"
    "* Untranslated item.\n"
    "- Dashed item.\n"
    "\n"
    "A paragraph\n"
    "over two lines.\n";

  /* no language: the same blocks, each on one line */
  EXPECT_EQ(TranslateDocument(notes),
            "# What is new\n"
            "\n"
            "## Version 1.0\n"
            "* First line of an item and its second line.\n"
            "* Untranslated item.\n"
            "- Dashed item.\n"
            "\n"
            "A paragraph over two lines.\n");

  const Entries entries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"What is new", "Was ist neu"},
    {"Version 1.0", "Version 1.0"},
    {"First line of an item and its second line.", "Erster Punkt."},
    {"Dashed item.", "Punkt mit Strich."},
    {"A paragraph over two lines.", "Ein Absatz."},
  };
  const auto image = TestUtil::BuildMOImage(entries, false);
  SetActiveLanguage(std::make_unique<LanguageResource>(image));
  EXPECT_EQ(TranslateDocument(notes),
            "# Was ist neu\n"
            "\n"
            "## Version 1.0\n"
            "* Erster Punkt.\n"
            "* Untranslated item.\n"
            "- Punkt mit Strich.\n"
            "\n"
            "Ein Absatz.\n");
  EXPECT_EQ(TranslateDocument(""), "");
}

TEST(Translation, BuiltinAndFileCatalogs)
{
  LanguageGuard guard;

  /* German carries translations, not only its header */
  MessageCatalog german_builtin;
  EXPECT_GE(german_builtin.Parse(FindCatalogResource("de.mo")), 2u);

  /* every built-in catalog parses (the header entry at least) */
  for (const char *name : {"de.mo", "fr.mo", "zh_Hant.mo", "pt_BR.mo"}) {
    SCOPED_TRACE(name);
    MessageCatalog catalog;
    EXPECT_GE(catalog.Parse(FindCatalogResource(name)), 1u);
  }

  const TestUtil::TempDir dir{"translation"};
  const auto file = (dir / "xx.mo").string();
  {
    const auto image = TestUtil::BuildMOImage(german);
    std::ofstream(file, std::ios::binary).write((const char *)image.data(), image.size());
  }

  auto resource = std::make_unique<LanguageResource>(Path(file.c_str()));
  EXPECT_TRUE(resource->IsMapped());
  EXPECT_EQ(resource->GetCatalog().size(), german.size());
  SetActiveLanguage(std::move(resource));
  EXPECT_STREQ(TranslateText("Delete"), "L\xc3\xb6schen");

  const auto missing = (dir / "missing.mo").string();
  EXPECT_ANY_THROW(LanguageResource{Path(missing.c_str())});
}

TEST(Translation, LanguageChangeWhileOtherThreadsTranslate)
{
  LanguageGuard guard;

  const auto image_a = TestUtil::BuildMOImage({{"", "h"}, {"Delete", "L\xc3\xb6schen"}});
  const auto image_b = TestUtil::BuildMOImage({{"", "h"}, {"Delete", "Supprimer"}});

  std::atomic<bool> stop{false};
  std::atomic<unsigned> wrong{0};
  std::vector<std::thread> readers;
  for (unsigned t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        /* read the whole text: a freed catalog shows under the sanitizer */
        const std::string text = TranslateText("Delete");
        if (text != "Delete" && text != "L\xc3\xb6schen" && text != "Supprimer")
          ++wrong;
      }
    });

  for (unsigned i = 0; i < 2000; ++i) {
    switch (i % 3) {
    case 0:
      SetActiveLanguage(std::make_unique<LanguageResource>(image_a));
      break;
    case 1:
      SetActiveLanguage(std::make_unique<LanguageResource>(image_b));
      break;
    case 2:
      SetActiveLanguage(nullptr);
      break;
    }
  }

  stop = true;
  for (auto &t : readers)
    t.join();
  EXPECT_EQ(wrong.load(), 0u);
}

TEST(Translation, DamagedCatalogsNeverCrash)
{
  const auto good = TestUtil::BuildMOImage(german);
  std::uint32_t seed = 4711;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };

  for (unsigned i = 0; i < 5000; ++i) {
    auto image = good;
    for (unsigned j = 0, n = 1 + next() % 4; j < n; ++j)
      image[next() % image.size()] = std::byte(next());
    /* an exact-size copy, so a read past the end shows */
    const std::vector<std::byte> exact(image.begin(), image.end() - next() % 8);

    MessageCatalog catalog;
    if (catalog.Parse(exact) > 0) {
      /* whatever survived is readable */
      catalog.Lookup("Delete");
      catalog.Lookup("");
    }
  }
}
