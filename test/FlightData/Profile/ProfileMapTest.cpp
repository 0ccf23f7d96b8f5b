#include "ProfileTestUtil.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace ProfileTest;

namespace {

/* the getter's result, or nullopt when it fails; a failing getter must
   leave the output as it was */
template<typename T, typename Getter>
std::optional<T>
Read(const char *text, Getter getter)
{
  ProfileMap map;
  map.SetString("k", text);

  T value{};
  const T sentinel = value;
  if ((map.*getter)("k", value))
    return value;

  EXPECT_EQ(value, sentinel) << "failed getter changed its output for '" << text << "'";
  return std::nullopt;
}

} // namespace

TEST(ProfileMap, IntegerGetters)
{
  struct Case {
    const char *text;
    std::optional<int> expected;
  };
  static constexpr Case cases[] = {
    { "0x10", 16 }, { "010", 8 }, { "12abc", 12 }, { "abc", std::nullopt },
    { "", std::nullopt }, { " -7", -7 }, { "+5", 5 }, { "-0x10", -16 },
    { "0x", 0 }, { "08", 0 }, { "0XfF", 255 }, { "-", std::nullopt },
    { "2147483647", 2147483647 }, { "-2147483648", -2147483647 - 1 },
    /* out of range fails rather than wrapping round */
    { "2147483648", std::nullopt }, { "99999999999999999999", std::nullopt },
  };

  for (const auto &c : cases)
    EXPECT_EQ((Read<int>(c.text, &ProfileMap::GetInteger)), c.expected) << c.text;

  EXPECT_EQ((Read<unsigned>("4294967295", &ProfileMap::GetUnsigned)), 4294967295u);
  EXPECT_EQ((Read<unsigned>("4294967296", &ProfileMap::GetUnsigned)), std::nullopt);
  EXPECT_EQ((Read<unsigned>("-1", &ProfileMap::GetUnsigned)), std::nullopt);
  EXPECT_EQ((Read<unsigned>("0x20 km", &ProfileMap::GetUnsigned)), 32u);

  EXPECT_EQ((Read<long>("-9223372036854775808", &ProfileMap::GetLong)), INT64_MIN);
  EXPECT_EQ((Read<long>("9223372036854775808", &ProfileMap::GetLong)), std::nullopt);

  EXPECT_EQ((Read<std::uint16_t>("65535", &ProfileMap::GetUInt16)), 65535);
  EXPECT_EQ((Read<std::uint16_t>("70000", &ProfileMap::GetUInt16)), std::nullopt);
  EXPECT_EQ((Read<std::uint8_t>("255", &ProfileMap::GetUInt8)), 255);
  EXPECT_EQ((Read<std::uint8_t>("256", &ProfileMap::GetUInt8)), std::nullopt);

  /* the signed 16-bit getter truncates */
  EXPECT_EQ((Read<std::int16_t>("70000", &ProfileMap::GetInt16)), std::int16_t(70000 - 65536));
  EXPECT_EQ((Read<std::int16_t>("-300", &ProfileMap::GetInt16)), -300);
}

TEST(ProfileMap, BoolAndDoubleGetters)
{
  struct BoolCase {
    const char *text;
    bool expected;
  };
  static constexpr BoolCase bools[] = {
    { "false", true }, { "", true }, { "0", false }, { "0x1", false },
    { "1", true }, { " 0", true },
  };
  for (const auto &c : bools) {
    ProfileMap map;
    map.SetString("k", c.text);
    bool value = !c.expected;
    EXPECT_TRUE(map.GetBool("k", value));
    EXPECT_EQ(value, c.expected) << c.text;
  }

  struct DoubleCase {
    const char *text;
    std::optional<double> expected;
  };
  static constexpr DoubleCase doubles[] = {
    { "1.5abc", 1.5 }, { " +2e3", 2000. }, { "-0.25", -0.25 }, { ".5", 0.5 },
    { "abc", std::nullopt }, { "", std::nullopt }, { "nan", std::nullopt },
    { "inf", std::nullopt }, { "-infinity", std::nullopt }, { "1e999", std::nullopt },
    { "+-1", std::nullopt },
  };
  for (const auto &c : doubles)
    EXPECT_EQ((Read<double>(c.text, &ProfileMap::GetDouble)), c.expected) << c.text;

  /* absent keys fail without touching the output */
  ProfileMap map;
  bool b = true;
  double d = 3;
  EXPECT_FALSE(map.GetBool("absent", b));
  EXPECT_FALSE(map.GetDouble("absent", d));
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 3);
  EXPECT_STREQ(map.Get("absent", "fallback"), "fallback");
}

TEST(ProfileMap, SettersWriteTextThatReadsBack)
{
  ProfileMap map;
  map.SetDouble("d", 0.1);
  EXPECT_STREQ(map.Get("d"), "0.10000000000000001");

  for (const double v : {1. / 3., 1e-300, -123.456, 6.02214076e23, 0.}) {
    map.SetDouble("d", v);
    double back = -1;
    ASSERT_TRUE(map.GetDouble("d", back));
    EXPECT_EQ(back, v) << map.Get("d");
  }

  map.SetInteger("i", -5);
  map.SetUnsigned("u", 4000000000u);
  map.SetLong("l", -5000000000L);
  map.SetBool("t", true);
  map.SetBool("f", false);
  map.SetColour("c", RGB8Color{10, 11, 255});
  map.SetGeoPoint("g", GeoPoint::FromDegrees(7.5, 47.25));

  EXPECT_STREQ(map.Get("i"), "-5");
  EXPECT_STREQ(map.Get("u"), "4000000000");
  EXPECT_STREQ(map.Get("l"), "-5000000000");
  EXPECT_STREQ(map.Get("t"), "1");
  EXPECT_STREQ(map.Get("f"), "0");
  EXPECT_STREQ(map.Get("c"), "#0A0BFF");
  EXPECT_STREQ(map.Get("g"), "7.500000 47.250000");

  enum class Small : std::uint8_t { A = 3, B = 200 };
  enum class Signed : int { M = -2 };
  map.SetEnum("e", Small::B);
  map.SetEnum("s", Signed::M);
  Small small = Small::A;
  Signed sig{};
  EXPECT_TRUE(map.GetEnum("e", small));
  EXPECT_TRUE(map.GetEnum("s", sig));
  EXPECT_EQ(small, Small::B);
  EXPECT_EQ(sig, Signed::M);
}

TEST(ProfileMap, ModifiedOnlyOnRealChange)
{
  ProfileMap map;
  EXPECT_FALSE(map.IsModified());

  map.SetString("a", "x");
  EXPECT_TRUE(map.IsModified());

  map.SetModified(false);
  map.SetString("a", "x");
  map.SetDouble("a2", 0.1);
  map.SetModified(false);
  map.SetDouble("a2", 0.1);
  map.Remove("absent");
  EXPECT_FALSE(map.IsModified());

  map.SetString("a", "y");
  EXPECT_TRUE(map.IsModified());

  map.SetModified(false);
  map.Remove("a");
  EXPECT_TRUE(map.IsModified());
  EXPECT_FALSE(map.Exists("a"));

  map.Clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.IsModified());
}

TEST(ProfileMap, KeysInByteOrder)
{
  ProfileMap map;
  for (const char *key : {"ab", "\xc3\xa4", "a", "B", "a0"})
    map.SetString(key, "");

  std::vector<std::string> keys;
  for (const auto &[key, value] : map)
    keys.push_back(key);

  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a0", "ab", "\xc3\xa4"}));
}

TEST(ProfileMap, GeoPointAndColourParsing)
{
  struct GeoCase {
    const char *text;
    bool ok;
  };
  static constexpr GeoCase geo[] = {
    { "7.5 47.25", true }, { "-180 90", true }, { "180.000000 -90.000000", true },
    { "7.5,47.25", false }, { "7.5 47.25x", false }, { "200 10", false },
    { "10 -91", false }, { "7.5", false }, { "7.5 ", false }, { "", false },
  };

  for (const auto &c : geo) {
    ProfileMap map;
    map.SetString("g", c.text);
    GeoPoint p = GeoPoint::Invalid();
    EXPECT_EQ(map.GetGeoPoint("g", p), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(p.IsValid()) << c.text;
    }
  }

  ProfileMap map;
  map.SetString("g", "7.5 47.25");
  GeoPoint p;
  ASSERT_TRUE(map.GetGeoPoint("g", p));
  EXPECT_NEAR(p.longitude.Degrees(), 7.5, 1e-9);
  EXPECT_NEAR(p.latitude.Degrees(), 47.25, 1e-9);

  struct ColourCase {
    const char *text;
    std::optional<RGB8Color> expected;
  };
  static constexpr ColourCase colours[] = {
    { "#a0B1c2", RGB8Color{0xa0, 0xb1, 0xc2} }, { "#000000", RGB8Color{0, 0, 0} },
    { "#12345", std::nullopt }, { "123456", std::nullopt }, { "#12345g", std::nullopt },
    { "#1234567", std::nullopt }, { "# 12345", std::nullopt },
  };
  for (const auto &c : colours)
    EXPECT_EQ((Read<RGB8Color>(c.text, &ProfileMap::GetColour)), c.expected) << c.text;
}

TEST(ProfileMap, GetCString)
{
  ProfileMap map;
  char buffer[8];

  std::strcpy(buffer, "old");
  EXPECT_FALSE(map.GetCString("absent", buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "");

  map.SetString("bad", "ab\xff\xfe");
  std::strcpy(buffer, "old");
  EXPECT_FALSE(map.GetCString("bad", buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "old");

  /* cut at a whole character: "Zü" needs four bytes with its NUL */
  map.SetString("city", "Z\xc3\xbcrich");
  char small[3];
  EXPECT_TRUE(map.GetCString("city", small, sizeof(small)));
  EXPECT_STREQ(small, "Z");

  EXPECT_TRUE(map.GetCString("city", buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "Z\xc3\xbcrich");
}

TEST(ProfileMap, LegacyGetter)
{
  static constexpr std::uint8_t speed_from_old[] = {6, 5, 4};
  const auto accept = [](std::uint8_t v) { return v >= 4 && v <= 8; };

  struct Case {
    const char *new_value;
    const char *old_value;
    std::optional<std::uint8_t> expected;
  };
  static constexpr Case cases[] = {
    { "6", nullptr, 6 },
    { "6", "2", 6 },         // the new key wins
    { "9", "1", 5 },         // out of range: the old key is used
    { "300", "0", 6 },       // not an 8-bit value
    { nullptr, "2", 4 },
    { nullptr, "3", std::nullopt },
    { "abc", nullptr, std::nullopt },
    { nullptr, nullptr, std::nullopt },
  };

  for (const auto &c : cases) {
    ProfileMap map;
    if (c.new_value != nullptr)
      map.SetString("SpeedUnit", c.new_value);
    if (c.old_value != nullptr)
      map.SetString("Speed", c.old_value);

    std::uint8_t value = 99;
    const bool ok = map.GetLegacy("SpeedUnit", accept, "Speed", speed_from_old, value);
    EXPECT_EQ(ok ? std::optional<std::uint8_t>{value} : std::nullopt, c.expected)
      << (c.new_value ? c.new_value : "-") << " / " << (c.old_value ? c.old_value : "-");
    if (!ok) {
      EXPECT_EQ(value, 99);
    }
  }
}

class ProfilePaths : public Fixture {};

TEST_F(ProfilePaths, StoredWithLocalPrefixAndExpanded)
{
  const fs::path file = data / "waypoints" / "home.cup";
  WriteFile(file, "x");

  ProfileMap map;
  map.SetPath("WP", file.c_str());
  EXPECT_STREQ(map.Get("WP"), "%LOCAL_PATH%/waypoints/home.cup");
  EXPECT_EQ(map.GetPath("WP"), Path(file.c_str()));
  EXPECT_TRUE(map.PathIsEqual("WP", file.c_str()));
  EXPECT_FALSE(map.PathIsEqual("WP", (data / "other.cup").c_str()));

  /* written on Windows */
  map.SetString("WP", "%LOCAL_PATH%\\waypoints\\home.cup");
  EXPECT_EQ(map.GetPath("WP"), Path(file.c_str()));

  /* outside the data directory the path is kept as it is */
  const fs::path outside = root / "elsewhere" / "x.cup";
  map.SetPath("Out", outside.c_str());
  EXPECT_EQ(std::string(map.Get("Out")), outside.string());
  EXPECT_EQ(map.GetPath("Out"), Path(outside.c_str()));

  map.SetPath("None", Path{""});
  EXPECT_STREQ(map.Get("None"), "");
  EXPECT_TRUE(map.GetPath("None").IsNull());
  EXPECT_TRUE(map.GetPath("Absent").IsNull());
  EXPECT_FALSE(map.PathIsEqual("Absent", Path{""}));
}

TEST_F(ProfilePaths, LongPathIsNotCut)
{
  /* longer than the 259 bytes of the old limit: a cut path would name
     another file */
  const fs::path file = data / std::string(200, 'd') / (std::string(100, 'f') + ".cup");
  WriteFile(file, "x");
  ASSERT_GT(file.string().size(), 300u);

  ProfileMap map;
  map.SetPath("WP", file.c_str());
  EXPECT_EQ(map.GetPath("WP"), Path(file.c_str()));
  EXPECT_TRUE(map.PathIsEqual("WP", file.c_str()));

  map.SetString("List", std::string(map.Get("WP")) + "|" + std::string(map.Get("WP")));
  const auto paths = map.GetMultiplePaths("List");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1], Path(file.c_str()));
}

TEST_F(ProfilePaths, MultiplePaths)
{
  const fs::path a = root / "a.txt", b = root / "b.AIR", c = root / "c.cup";

  ProfileMap map;
  map.SetString("List", a.string() + "||" + b.string() + "|" + c.string() + "|");

  const auto all = map.GetMultiplePaths("List");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], Path(a.c_str()));
  EXPECT_EQ(all[1], Path(b.c_str()));
  EXPECT_EQ(all[2], Path(c.c_str()));

  /* only the names that end with one of the patterns' suffixes */
  const auto airspace = map.GetMultiplePaths("List", "*.txt\0*.air\0");
  ASSERT_EQ(airspace.size(), 2u);
  EXPECT_EQ(airspace[0], Path(a.c_str()));
  EXPECT_EQ(airspace[1], Path(b.c_str()));

  EXPECT_TRUE(map.GetMultiplePaths("Absent").empty());
}
