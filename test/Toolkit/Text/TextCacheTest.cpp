#include "FontTestUtil.hpp"
#include "Toolkit/Text/TextCache.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string
Label(unsigned i)
{
  return "label " + std::to_string(i);
}

/** Starts and ends with empty caches. */
class TextCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    TextCache::Flush();
  }

  void TearDown() override {
    TextCache::Flush();
  }
};

} // namespace

TEST_F(TextCacheTest, Hash)
{
  EXPECT_EQ(TextCache::HashText(""), 0u);
  EXPECT_EQ(TextCache::HashText("ab"), 97u * 5 + 98);
  /* bytes are taken as signed values */
  EXPECT_EQ(TextCache::HashText("\xFF"), 0xFFFFFFFFu);
  EXPECT_EQ(TextCache::HashText("a\xFF"), 97u * 5 - 1);

  Font font;
  EXPECT_LT(TextCache::GetBucket(font, "whatever", 701), 701u);
}

TEST_F(TextCacheTest, SizeCacheEvictsLeastRecentlyUsed)
{
  Font font;
  LoadTestFont(font, 14);

  for (unsigned i = 0; i < TextCache::SIZE_ENTRIES; ++i)
    EXPECT_EQ(TextCache::GetSize(font, Label(i)), font.TextSize(Label(i)));
  EXPECT_EQ(TextCache::CountSizes(), TextCache::SIZE_ENTRIES);

  /* using the oldest makes the second oldest the one to go */
  TextCache::GetSize(font, Label(0));
  TextCache::GetSize(font, "one more");
  EXPECT_EQ(TextCache::CountSizes(), TextCache::SIZE_ENTRIES);
  EXPECT_TRUE(TextCache::HasSize(font, Label(0)));
  EXPECT_FALSE(TextCache::HasSize(font, Label(1)));
  EXPECT_TRUE(TextCache::HasSize(font, Label(2)));
  EXPECT_TRUE(TextCache::HasSize(font, "one more"));

  /* a text that differs only in length is another key */
  EXPECT_FALSE(TextCache::HasSize(font, "one mor"));

  TextCache::Flush();
  EXPECT_EQ(TextCache::CountSizes(), 0u);
  EXPECT_FALSE(TextCache::HasSize(font, Label(0)));
}

TEST_F(TextCacheTest, FontsHaveSeparateEntries)
{
  Font a, b;
  LoadTestFont(a, 14);
  LoadTestFont(b, 14);

  TextCache::GetSize(a, "same text");
  EXPECT_TRUE(TextCache::HasSize(a, "same text"));
  EXPECT_FALSE(TextCache::HasSize(b, "same text"));

  TextCache::GetSize(b, "same text");
  EXPECT_EQ(TextCache::CountSizes(), 2u);
}

TEST_F(TextCacheTest, DestroyedFontNeverHits)
{
  std::optional<Font> slot;
  slot.emplace();
  LoadTestFont(*slot, 10);
  const Font *const address = &*slot;
  const PixelSize small = TextCache::GetSize(*slot, "Zeplor");
  TextCache::GetSize(*slot, "other");
  EXPECT_EQ(TextCache::CountSizes(), 2u);

  /* another font in the same place */
  slot.reset();
  EXPECT_EQ(TextCache::CountSizes(), 0u);
  slot.emplace();
  ASSERT_EQ(&*slot, address);
  LoadTestFont(*slot, 40);
  const PixelSize big = TextCache::GetSize(*slot, "Zeplor");
  EXPECT_EQ(big, slot->TextSize("Zeplor"));
  EXPECT_GT(big.width, small.width);

  /* reloading drops the entries as well */
  slot->LoadFile(kDejaVuRegular, 10);
  EXPECT_EQ(TextCache::CountSizes(), 0u);
  EXPECT_EQ(TextCache::GetSize(*slot, "Zeplor"), small);

  /* sizes measured before the font had a face do not outlive its load */
  Font late;
  EXPECT_EQ(TextCache::GetSize(late, "Zeplor"), PixelSize(0, 0));
  LoadTestFont(late, 10);
  EXPECT_EQ(TextCache::GetSize(late, "Zeplor"), small);

  /* the entries of other fonts stay */
  Font other;
  LoadTestFont(other, 12);
  TextCache::GetSize(other, "kept");
  slot.reset();
  EXPECT_TRUE(TextCache::HasSize(other, "kept"));
}
