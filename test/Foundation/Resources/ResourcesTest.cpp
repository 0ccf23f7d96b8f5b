#include "Foundation/Resources/Resources.hpp"
#include "Foundation/Resources/ResourceTables.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct SoundCase {
  const char *name;
  std::size_t size;
};

constexpr SoundCase sounds[] = {
  {"IDR_FAIL", 73140}, {"IDR_INSERT", 73184}, {"IDR_REMOVE", 72988},
  {"IDR_WAV_BEEPBWEEP", 58256}, {"IDR_WAV_CLEAR", 36660}, {"IDR_WAV_DRIP", 6054},
  {"IDR_WAV_TRAFFIC_LOW", 49700}, {"IDR_WAV_TRAFFIC_IMPORTANT", 87896},
  {"IDR_WAV_TRAFFIC_URGENT", 74180},
};

constexpr const char *four_density_icons[] = {
  "IDB_ABORT", "IDB_AIRPORT_REACHABLE", "IDB_AIRPORT_MARGINAL", "IDB_AIRPORT_UNREACHABLE",
  "IDB_AIRPORT_MARGINAL2", "IDB_AIRPORT_UNREACHABLE2", "IDB_AIRSPACEI", "IDB_CRUISE",
  "IDB_CLIMB", "IDB_FOLDER", "IDB_SETTINGS", "IDB_TASK", "IDB_CALCULATOR", "IDB_WRENCH",
  "IDB_GLOBE", "IDB_DEVICE", "IDB_RULES", "IDB_CLOCK", "IDB_WEGLIDE", "IDB_FINALGLIDE",
  "IDB_TRAFFIC_SAFE", "IDB_TRAFFIC_WARNING", "IDB_TRAFFIC_ALARM", "IDB_GPSSTATUS1",
  "IDB_GPSSTATUS2", "IDB_LANDABLE", "IDB_MAPSCALE_LEFT", "IDB_MAPSCALE_RIGHT",
  "IDB_CONTOUR_SPACING", "IDB_MARK", "IDB_OBSTACLE", "IDB_OUTFIELD_REACHABLE",
  "IDB_OUTFIELD_MARGINAL", "IDB_OUTFIELD_UNREACHABLE", "IDB_OUTFIELD_MARGINAL2",
  "IDB_OUTFIELD_UNREACHABLE2", "IDB_MOUNTAIN_PASS", "IDB_REACHABLE", "IDB_MARGINAL",
  "IDB_SMALL", "IDB_TARGET", "IDB_TEAMMATE_POS", "IDB_TERRAINWARNING",
  "IDB_THERMALSOURCE", "IDB_TOWN", "IDB_TURNPOINT", "IDB_TASKTURNPOINT",
  "IDB_MOUNTAIN_TOP", "IDB_BRIDGE", "IDB_TUNNEL", "IDB_TOWER", "IDB_POWER_PLANT",
  "IDB_THERMAL_HOTSPOT", "IDB_VOR", "IDB_NDB", "IDB_DAM", "IDB_CASTLE",
  "IDB_INTERSECTION", "IDB_REPORTING_POINT", "IDB_PGTAKEOFF", "IDB_PGLANDING",
  "IDB_WEATHER_STATION",
};

constexpr const char *single_bitmaps[] = {
  "IDB_LOCATION_PIN", "IDB_NOTIFICATION_BELL", "IDB_BLUETOOTH", "IDB_WARNING_TRIANGLE",
  "IDB_ROTATE", "IDB_DIALOGTITLE", "IDB_LAUNCHER1", "IDB_LAUNCHER2",
  "IDB_LAUNCHER1_RGBA", "IDB_LAUNCHER2_RGBA", "IDB_PROGRESSBORDER",
  "IDB_LOGO", "IDB_LOGO_HD", "IDB_LOGO_UHD", "IDB_LOGO_RGBA", "IDB_LOGO_HD_RGBA",
  "IDB_LOGO_UHD_RGBA", "IDB_LOGO_SPONSOR_HD", "IDB_LOGO_SPONSOR_HD_RGBA", "IDB_TITLE",
  "IDB_TITLE_HD", "IDB_TITLE_UHD", "IDB_TITLE_RGBA", "IDB_TITLE_HD_RGBA",
  "IDB_TITLE_UHD_RGBA", "IDB_TITLE_HD_WHITE", "IDB_TITLE_UHD_WHITE",
  "IDB_GESTURE_DOWN", "IDB_GESTURE_DL", "IDB_GESTURE_DR", "IDB_GESTURE_DU",
  "IDB_GESTURE_LEFT", "IDB_GESTURE_LDR", "IDB_GESTURE_LDRDL", "IDB_GESTURE_LU",
  "IDB_GESTURE_RIGHT", "IDB_GESTURE_RD", "IDB_GESTURE_RL", "IDB_GESTURE_UP",
  "IDB_GESTURE_UD", "IDB_GESTURE_ULDR", "IDB_GESTURE_URD", "IDB_GESTURE_URDL",
};

constexpr const char *catalogs[] = {
  "bg.mo", "ca.mo", "zh_CN.mo", "zh_Hant.mo", "cs.mo", "da.mo", "de.mo", "el.mo",
  "es.mo", "fi.mo", "fr.mo", "he.mo", "hr.mo", "hu.mo", "it.mo", "ja.mo", "ko.mo",
  "lt.mo", "nb.mo", "nl.mo", "pl.mo", "pt_BR.mo", "pt.mo", "ro.mo", "ru.mo", "sk.mo",
  "sl.mo", "sr.mo", "sv.mo", "te.mo", "tr.mo", "uk.mo", "vi.mo",
};

std::string
Gunzip(std::span<const std::byte> data)
{
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  z.next_in = (Bytef *)data.data();
  z.avail_in = uInt(data.size());
  std::string out;
  char buffer[4096];
  int result;
  do {
    z.next_out = (Bytef *)buffer;
    z.avail_out = sizeof(buffer);
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof(buffer) - z.avail_out);
  } while (result == Z_OK);
  inflateEnd(&z);
  EXPECT_EQ(result, Z_STREAM_END);
  return out;
}

} // namespace

TEST(Resources, SoundsByNameWithTheirSizes)
{
  for (const auto &c : sounds) {
    SCOPED_TRACE(c.name);
    const auto data = FindResource(c.name, "WAVE");
    ASSERT_NE(data.data(), nullptr);
    EXPECT_EQ(data.size(), c.size);
  }

  /* twelve clock positions with the sizes of the resource table */
  static constexpr std::size_t clock_sizes[12] = {
    58804, 54048, 63360, 70832, 62640, 68180,
    63920, 60176, 63688, 60792, 67008, 71252,
  };
  for (unsigned i = 1; i <= 12; ++i) {
    const std::string name = "IDR_WAV_OCLOCK_" + std::to_string(i);
    const auto data = FindResource(name.c_str(), "WAVE");
    ASSERT_NE(data.data(), nullptr) << name;
    EXPECT_EQ(data.size(), clock_sizes[i - 1]) << name;
  }

  EXPECT_EQ(FindResource("IDR_WAV_ABOVE").size(), 43212u);
  EXPECT_EQ(FindResource("IDR_WAV_BELOW").size(), 46088u);
  EXPECT_EQ(FindResource("IDR_WAV_LEVEL").size(), 37128u);
  EXPECT_EQ(FindResource("IDR_WAV_AIRSPACE_NEAR").size(), 121304u);
  EXPECT_EQ(FindResource("IDR_WAV_AIRSPACE_ABOVE").size(), 129364u);
  EXPECT_EQ(FindResource("IDR_WAV_AIRSPACE_INSIDE").size(), 91388u);

  /* 27 rows in the table, then the end marker */
  std::size_t n = 0;
  while (sound_resources[n].data != nullptr)
    ++n;
  EXPECT_EQ(n, 27u);

  /* the drip is audible: not all samples are zero */
  const auto drip = FindResource("IDR_WAV_DRIP");
  EXPECT_NE(std::count(drip.begin(), drip.end(), std::byte{0}), std::ptrdiff_t(drip.size()));
}

TEST(Resources, UnknownNamesAreNotFound)
{
  const auto missing = FindResource("IDR_WAV_NOTHING", "WAVE");
  EXPECT_EQ(missing.data(), nullptr);
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_TRUE(FindResource(nullptr).empty());

  /* exact, case-sensitive names */
  EXPECT_EQ(FindResource("idr_wav_drip").data(), nullptr);

  /* a one-form icon has no density variants */
  EXPECT_FALSE(FindBitmapResource("IDB_LOCATION_PIN_XHDPI").IsDefined());
  EXPECT_EQ(FindBitmapResource("IDB_NOPE").size, nullptr);
  EXPECT_TRUE(FindCatalogResource("xx.mo").empty());
  EXPECT_TRUE(FindDocumentResource("readme").empty());
}

TEST(Resources, EveryBitmapIsAPng)
{
  std::vector<std::string> names;
  for (const char *base : four_density_icons)
    for (const char *suffix : {"", "_MDPI", "_XHDPI", "_XXHDPI"})
      names.push_back(std::string(base) + suffix);
  for (const char *name : single_bitmaps)
    names.push_back(name);
  ASSERT_EQ(names.size(), 291u);

  static constexpr unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const auto &name : names) {
    SCOPED_TRACE(name);
    const auto id = FindBitmapResource(name.c_str());
    ASSERT_TRUE(id.IsDefined());
    ASSERT_NE(id.size, nullptr);
    ASSERT_GT(*id.size, sizeof(png_signature));
    EXPECT_EQ(std::memcmp(id.data, png_signature, sizeof(png_signature)), 0);
  }

  std::set<std::string> table;
  for (const auto *row = bitmap_resources; row->data != nullptr; ++row)
    EXPECT_TRUE(table.insert(row->name).second) << "duplicate " << row->name;
  EXPECT_EQ(table, std::set<std::string>(names.begin(), names.end()));
}

TEST(Resources, CatalogsAndDocuments)
{
  for (const char *name : catalogs) {
    SCOPED_TRACE(name);
    const auto data = FindCatalogResource(name);
    ASSERT_GE(data.size(), 28u);
    uint32_t magic;
    std::memcpy(&magic, data.data(), 4);
    EXPECT_EQ(magic, 0x950412deu);
  }

  for (const char *name : {"authors", "news", "changelog", "notices", "license"}) {
    SCOPED_TRACE(name);
    const auto data = FindDocumentResource(name);
    ASSERT_GT(data.size(), 18u);
    EXPECT_EQ(data[0], std::byte{0x1f});
    EXPECT_EQ(data[1], std::byte{0x8b});
    EXPECT_FALSE(Gunzip(data).empty());
  }
  EXPECT_NE(Gunzip(FindDocumentResource("license")).find("NO WARRANTY"), std::string::npos);
}
