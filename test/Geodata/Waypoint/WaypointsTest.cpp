#include "Geodata/Waypoint/WaypointLabelList.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

Waypoint
MakeWaypoint(double lon, double lat, std::string name = {},
             std::string shortname = {},
             Waypoint::Type type = Waypoint::Type::Turnpoint)
{
  Waypoint wp(GeoPoint::FromDegrees(lon, lat));
  wp.name = std::move(name);
  wp.shortname = std::move(shortname);
  wp.type = type;
  return wp;
}

std::vector<WaypointPtr>
TreeOrder(const Waypoints &w)
{
  std::vector<WaypointPtr> v;
  w.VisitAll([&v](const WaypointPtr &wp) { v.push_back(wp); });
  return v;
}

} // namespace

TEST(WaypointNames, Normalise)
{
  EXPECT_EQ(NormaliseWaypointName("EDDF-Ost"), "EDDFOST");
  EXPECT_EQ(NormaliseWaypointName("eddf ost"), "EDDFOST");
  EXPECT_EQ(NormaliseWaypointName("Zürich 2"), "ZRICH2");
  EXPECT_EQ(NormaliseWaypointName("--- !"), "");
}

/* Keys shared by several names, names and short names, empty keys and
   over-long keys. */
TEST(WaypointNames, Lookup)
{
  Waypoints w;
  const auto a = w.Append(MakeWaypoint(8.6, 50.0, "EDDF-Ost"));
  const auto b = w.Append(MakeWaypoint(8.7, 50.1, "eddf ost"));
  const auto c = w.Append(MakeWaypoint(8.8, 50.2, "EDDF OST"));
  w.Optimise();
  EXPECT_EQ(w.LookupName("EDDFOST"), c);
  EXPECT_EQ(w.LookupName("Eddf.Ost"), c);
  EXPECT_EQ(w.LookupName("EDDF"), nullptr);
  EXPECT_EQ(w.LookupName("EDDFOSTX"), nullptr);

  const auto alpha = w.Append(MakeWaypoint(9, 48, "Alpha", "A1"));
  const auto beta = w.Append(MakeWaypoint(9, 48.1, "Beta"));
  EXPECT_EQ(w.LookupName("alpha"), alpha);
  EXPECT_EQ(w.LookupName("a1"), alpha);
  EXPECT_EQ(w.LookupName("beta"), beta);
  EXPECT_EQ(w.LookupName(""), nullptr);

  /* punctuation and non-ASCII only: the empty key on the root */
  const auto p1 = w.Append(MakeWaypoint(9, 48.2, "!!!"));
  const auto p2 = w.Append(MakeWaypoint(9, 48.3, "äöü"));
  EXPECT_EQ(w.LookupName("---"), p2);
  EXPECT_EQ(w.LookupName(""), p2);

  /* removing one entry uncovers the one below it */
  w.Optimise();
  ASSERT_TRUE(w.Erase(c));
  EXPECT_EQ(w.LookupName("EDDF OST"), b);
  ASSERT_TRUE(w.Erase(p2));
  EXPECT_EQ(w.LookupName("?"), p1);

  /* keys of 4096 bytes or more are never looked up */
  const std::string long_name(5000, 'X');
  const auto l = w.Append(MakeWaypoint(9, 48.4, long_name));
  EXPECT_EQ(w.LookupName(long_name), nullptr);
  EXPECT_EQ(w.LookupName(std::string(4096, 'Q')), nullptr);
  EXPECT_EQ(w.LookupName(std::string(4095, 'X')), nullptr);
  (void)a;
  (void)l;
}

/* The trie against a plain map: random keys sharing prefixes, longer
   than one label, added in random order; the newest per key wins.  The
   wide alphabet gives nodes enough children for a table, and the shorter
   prefixes split such nodes. */
TEST(WaypointNames, TrieAgainstMap)
{
  struct Case {
    const char *alphabet;
    std::vector<std::string> prefixes;
    int max_suffix;
    /* keys that are never stored */
    std::vector<std::string> absent;
  };
  const Case cases[] = {
    {"ABC0", {""}, 20, {"ABCABCABCABCABCABCABCD", "D"}},
    {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
     {"", "ABCDEFGHIJ", "ABCDEFGH", "ABCD", "HIJ"}, 4,
     {"ABCABCABCABCABCABCABCD", "ABCDEFGHIJABCDE"}},
  };

  for (const Case &c : cases) {
    std::mt19937 rng(42);
    const int alphabet_size = int(std::strlen(c.alphabet));
    std::uniform_int_distribution<int> letter(0, alphabet_size - 1),
      length(0, c.max_suffix);
    std::uniform_int_distribution<std::size_t> prefix(0, c.prefixes.size() - 1);

    Waypoints w;
    std::map<std::string, WaypointPtr> expected;
    for (unsigned i = 0; i < 3000; ++i) {
      std::string name = c.prefixes[prefix(rng)];
      const int n = length(rng);
      for (int j = 0; j < n; ++j)
        name.push_back(c.alphabet[letter(rng)]);
      const auto wp = w.Append(MakeWaypoint(10 + i * 1e-4, 45, name));
      expected[name] = wp;
    }

    for (const auto &[name, wp] : expected) {
      ASSERT_EQ(w.LookupName(name), wp) << c.alphabet << ": " << name;
      std::string lower = name;
      for (char &ch : lower)
        ch = std::tolower(ch);
      ASSERT_EQ(w.LookupName(lower + "-"), wp) << c.alphabet << ": " << name;
    }

    for (const std::string &name : c.absent)
      EXPECT_EQ(w.LookupName(name), nullptr) << name;
  }
}

/* Name patterns and keyboard suggestions. */
TEST(WaypointNames, Patterns)
{
  Waypoints w;
  const auto munich = w.Append(MakeWaypoint(11.5, 48.1, "MUNICH"));
  const auto gmund = w.Append(MakeWaypoint(13.5, 47.9, "Gmund", "GMU"));
  const auto other = w.Append(MakeWaypoint(13.6, 47.8, "Other", "XMUNZ"));
  w.Optimise();

  char buffer[64];
  const char *s = w.SuggestNamePattern("MUN", buffer, sizeof(buffer));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "DIZ");

  /* one occurrence at the end of a key: found, but nothing to mark */
  s = w.SuggestNamePattern("GMU", buffer, sizeof(buffer));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "N");
  s = w.SuggestNamePattern("munich", buffer, sizeof(buffer));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "");

  EXPECT_EQ(w.SuggestNamePattern("QQ", buffer, sizeof(buffer)), nullptr);
  EXPECT_EQ(w.SuggestNamePattern("MUN", buffer, 0), nullptr);
  EXPECT_EQ(w.SuggestNamePattern(std::string(4096, 'M'), buffer, sizeof(buffer)), nullptr);

  /* the empty pattern: every character; cut to size - 1 */
  s = w.SuggestNamePattern("", buffer, sizeof(buffer));
  EXPECT_STREQ(s, "CDEGHIMNORTUXZ");
  s = w.SuggestNamePattern("", buffer, 4);
  EXPECT_STREQ(s, "CDE");

  std::set<WaypointPtr> found;
  w.VisitNamePattern("mun", [&found](const WaypointPtr &wp) { found.insert(wp); });
  EXPECT_EQ(found, (std::set<WaypointPtr>{munich, gmund, other}));
  found.clear();
  w.VisitNamePattern("xmu", [&found](const WaypointPtr &wp) { found.insert(wp); });
  EXPECT_EQ(found, (std::set<WaypointPtr>{other}));
  found.clear();
  w.VisitNamePattern("", [&found](const WaypointPtr &wp) { found.insert(wp); });
  EXPECT_EQ(found.size(), 3u);
}

/* Below 16 items a node is one list, newest first; Optimise splits a
   node of 16, and in an optimised tree the 17th item of a leaf splits
   it.  The split is seen in the tree order, which then follows the
   quadrants. */
TEST(WaypointIndex, LeafSplit)
{
  /* four clusters: south-west, south-east, north-west, north-east */
  auto quadrant_point = [](unsigned i) {
    const unsigned q = i % 4;
    return MakeWaypoint((q & 1 ? 11 : 10) + (i / 4) * 0.001,
                        (q & 2 ? 47 : 46) + (i / 4) * 0.001,
                        "P" + std::to_string(i));
  };
  auto quadrant_of = [](const WaypointPtr &wp) {
    return unsigned(wp->location.longitude.Degrees() > 10.5) +
      2 * unsigned(wp->location.latitude.Degrees() > 46.5);
  };
  auto is_reverse_append_order = [](const std::vector<WaypointPtr> &v) {
    for (std::size_t i = 1; i < v.size(); ++i)
      if (v[i - 1]->id < v[i]->id)
        return false;
    return true;
  };
  auto is_grouped_by_quadrant = [&](const std::vector<WaypointPtr> &v) {
    for (std::size_t i = 1; i < v.size(); ++i)
      if (quadrant_of(v[i - 1]) > quadrant_of(v[i]))
        return false;
    return true;
  };

  {
    Waypoints w;
    for (unsigned i = 0; i < 15; ++i)
      w.Append(quadrant_point(i));
    w.Optimise();
    EXPECT_TRUE(is_reverse_append_order(TreeOrder(w)));
  }

  {
    Waypoints w;
    for (unsigned i = 0; i < 16; ++i)
      w.Append(quadrant_point(i));
    w.Optimise();
    const auto order = TreeOrder(w);
    EXPECT_FALSE(is_reverse_append_order(order));
    EXPECT_TRUE(is_grouped_by_quadrant(order));
  }

  {
    /* the four corners fix the box; 12 more inside it stay in the root
       leaf; the 17th splits it */
    Waypoints w;
    w.Append(MakeWaypoint(10, 46, "SW"));
    w.Append(MakeWaypoint(11.1, 46, "SE"));
    w.Append(MakeWaypoint(10, 47.1, "NW"));
    w.Append(MakeWaypoint(11.1, 47.1, "NE"));
    w.Optimise();
    ASSERT_TRUE(w.IsOptimised());
    for (unsigned i = 4; i < 16; ++i)
      w.Append(quadrant_point(i));
    EXPECT_TRUE(is_reverse_append_order(TreeOrder(w)));
    w.Append(quadrant_point(16));
    EXPECT_TRUE(w.IsOptimised());
    const auto order = TreeOrder(w);
    EXPECT_EQ(order.size(), 17u);
    EXPECT_TRUE(is_grouped_by_quadrant(order));
  }
}

/* Of two waypoints at one location, the one appended first is the
   nearest (it is later in the list); range 0 finds only an exact
   match. */
TEST(WaypointIndex, NearestTiesAndExactLocation)
{
  Waypoints w;
  const auto first = w.Append(MakeWaypoint(7, 46, "First"));
  const auto second = w.Append(MakeWaypoint(7, 46, "Second"));
  w.Optimise();
  EXPECT_FALSE(w.IsOptimised());
  EXPECT_EQ(w.GetNearest(GeoPoint::FromDegrees(7, 46), 1000), first);
  EXPECT_EQ(w.GetNearest(GeoPoint::FromDegrees(7.001, 46), 1000), first);
  (void)second;

  EXPECT_EQ(w.LookupLocation(GeoPoint::FromDegrees(7, 46), 0), first);
  EXPECT_EQ(w.LookupLocation(GeoPoint::FromDegrees(7.00001, 46), 0), nullptr);
  EXPECT_EQ(w.LookupLocation(GeoPoint::FromDegrees(7.00001, 46), 10), first);
  EXPECT_EQ(w.LookupLocation(GeoPoint::FromDegrees(7.01, 46), 100), nullptr);
}

/* Nearest, nearest landable and range queries against brute force, on an
   optimised tree, after appends into it, and after erases and
   replacements. */
TEST(WaypointIndex, QueriesAgainstBruteForce)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lon(5, 16), lat(44, 52);
  std::uniform_int_distribution<int> landable(0, 4);

  Waypoints w;
  std::vector<WaypointPtr> all;
  for (unsigned i = 0; i < 3000; ++i)
    all.push_back(w.Append(MakeWaypoint(lon(rng), lat(rng), "W" + std::to_string(i), {},
                                        landable(rng) == 0 ? Waypoint::Type::Airport
                                        : Waypoint::Type::Turnpoint)));
  w.Optimise();
  ASSERT_TRUE(w.IsOptimised());

  auto check = [&](unsigned queries) {
    const auto &projection = w.GetProjection();
    for (unsigned q = 0; q < queries; ++q) {
      const GeoPoint p = GeoPoint::FromDegrees(lon(rng), lat(rng));
      const double range = std::uniform_real_distribution<double>(1000, 60000)(rng);
      const FlatGeoPoint fp = projection.ProjectInteger(p);
      const int64_t r = projection.ProjectRangeInteger(p, range);
      const uint64_t bound = r * r;

      uint64_t best = UINT64_MAX, best_landable = UINT64_MAX;
      std::set<const Waypoint *> within;
      for (const auto &wp : all) {
        const uint64_t d = wp->flat_location.DistanceSquared(fp);
        if (d > bound)
          continue;
        within.insert(wp.get());
        best = std::min(best, d);
        if (wp->IsLandable())
          best_landable = std::min(best_landable, d);
      }

      const auto nearest = w.GetNearest(p, range);
      if (best == UINT64_MAX)
        ASSERT_EQ(nearest, nullptr);
      else {
        ASSERT_NE(nearest, nullptr);
        ASSERT_EQ(nearest->flat_location.DistanceSquared(fp), best);
      }

      const auto landable_wp = w.GetNearestLandable(p, range);
      if (best_landable == UINT64_MAX)
        ASSERT_EQ(landable_wp, nullptr);
      else {
        ASSERT_NE(landable_wp, nullptr);
        ASSERT_TRUE(landable_wp->IsLandable());
        ASSERT_EQ(landable_wp->flat_location.DistanceSquared(fp), best_landable);
      }

      std::set<const Waypoint *> visited;
      w.VisitWithinRange(p, range, [&visited](const WaypointPtr &wp) {
        ASSERT_TRUE(visited.insert(wp.get()).second);
      });
      ASSERT_EQ(visited, within);
    }
  };

  check(300);

  /* appends inside the box go straight into the tree */
  for (unsigned i = 0; i < 500; ++i)
    all.push_back(w.Append(MakeWaypoint(lon(rng), lat(rng), "N" + std::to_string(i))));
  ASSERT_TRUE(w.IsOptimised());
  check(200);

  /* erase every third, move every fifth */
  std::vector<WaypointPtr> kept;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i % 3 == 0) {
      ASSERT_TRUE(w.Erase(all[i]));
    } else if (i % 5 == 0) {
      Waypoint edited(*all[i]);
      edited.location = GeoPoint::FromDegrees(lon(rng), lat(rng));
      edited.name += "x";
      const auto replaced = w.Replace(all[i], std::move(edited));
      ASSERT_NE(replaced, nullptr);
      ASSERT_EQ(replaced->id, all[i]->id);
      kept.push_back(replaced);
    } else
      kept.push_back(all[i]);
  }
  all = kept;
  EXPECT_EQ(w.size(), all.size());
  EXPECT_EQ(TreeOrder(w).size(), all.size());
  check(200);

  /* a point outside the box collapses the tree; Optimise rebuilds it */
  all.push_back(w.Append(MakeWaypoint(30, 60, "Far")));
  EXPECT_FALSE(w.IsOptimised());
  w.Optimise();
  EXPECT_TRUE(w.IsOptimised());
  check(200);
}

/* Squared distances beyond 3600 km do not overflow. */
TEST(WaypointIndex, LongRanges)
{
  Waypoints w;
  const auto lisbon = w.Append(MakeWaypoint(-9.1, 38.7, "Lisbon"));
  const auto moscow = w.Append(MakeWaypoint(37.6, 55.8, "Moscow"));
  w.Append(MakeWaypoint(10, 50, "Middle"));
  w.Optimise();

  EXPECT_EQ(w.GetNearest(GeoPoint::FromDegrees(60, 56), 5e6), moscow);
  EXPECT_EQ(w.GetNearest(GeoPoint::FromDegrees(-60, 30), 6e6), lisbon);

  unsigned n = 0;
  w.VisitWithinRange(GeoPoint::FromDegrees(10, 50), 8e6, [&n](const WaypointPtr &) { ++n; });
  EXPECT_EQ(n, 3u);
}

/* Ids, serials, home, Clear. */
TEST(WaypointIndex, IdsHomeSerial)
{
  Waypoints w;
  const auto s0 = w.GetSerial();
  const auto a = w.Append(MakeWaypoint(7, 46, "A"));
  auto b_value = MakeWaypoint(7.1, 46.1, "B");
  b_value.flags.home = true;
  const auto b = w.Append(std::move(b_value));
  auto c_value = MakeWaypoint(7.2, 46.2, "C");
  c_value.origin = Waypoint::Origin::Watched;
  const auto c = w.Append(std::move(c_value));
  w.Optimise();
  EXPECT_EQ(w.GetSerial(), s0 + 3);
  EXPECT_EQ(a->id, 1u);
  EXPECT_EQ(b->id, 2u);
  EXPECT_EQ(c->id, 3u);
  EXPECT_FALSE(a->flags.watched);
  EXPECT_TRUE(c->flags.watched);

  EXPECT_EQ(w.LookupId(2), b);
  EXPECT_EQ(w.LookupId(4), nullptr);

  EXPECT_EQ(w.FindHome(), b);
  EXPECT_EQ(w.GetHome(), b);
  EXPECT_TRUE(w.SetHomeById(1));
  EXPECT_EQ(w.GetHome(), a);
  EXPECT_TRUE(a->flags.home);
  EXPECT_FALSE(w.SetHomeById(99));
  EXPECT_EQ(w.GetHome(), nullptr);

  /* a replaced home stays home; an erased one is no longer */
  w.SetHomeById(2);
  Waypoint edited(*b);
  edited.name = "B2";
  const auto b2 = w.Replace(b, std::move(edited));
  EXPECT_EQ(b2->id, 2u);
  EXPECT_EQ(w.GetHome(), b2);
  EXPECT_EQ(w.LookupName("B"), nullptr);
  EXPECT_EQ(w.LookupName("B2"), b2);
  EXPECT_TRUE(w.Erase(b2));
  EXPECT_EQ(w.GetHome(), nullptr);
  EXPECT_EQ(w.size(), 2u);

  const auto before = w.GetSerial();
  w.Clear();
  EXPECT_GT(w.GetSerial(), before);
  EXPECT_TRUE(w.IsEmpty());
  EXPECT_EQ(w.LookupName("A"), nullptr);
  EXPECT_EQ(w.Append(MakeWaypoint(1, 1, "Z"))->id, 1u);
}

/* A pointer that is not in the database (kept from before a reload)
   changes nothing. */
TEST(WaypointIndex, EraseForeignPointer)
{
  Waypoints w;
  const auto old = w.Append(MakeWaypoint(7, 46, "Old"));
  w.Optimise();
  w.Clear();
  const auto fresh = w.Append(MakeWaypoint(7, 46, "Old"));
  w.Optimise();
  const auto serial = w.GetSerial();

#ifdef NDEBUG
  EXPECT_FALSE(w.Erase(old));
  EXPECT_EQ(w.Replace(old, Waypoint(*old)), nullptr);
#else
  EXPECT_DEATH(w.Erase(old), "not in the database");
  EXPECT_DEATH(w.Replace(old, Waypoint(*old)), "not in the database");
#endif

  EXPECT_EQ(w.GetSerial(), serial);
  EXPECT_EQ(w.size(), 1u);
  EXPECT_EQ(w.LookupName("Old"), fresh);
  EXPECT_EQ(w.GetNearest(GeoPoint::FromDegrees(7, 46), 100), fresh);
}

/* Temporary points: "(takeoff)" is not placed near a landable and
   replaces an older one; "(goto)" is removed again. */
TEST(WaypointIndex, TemporaryPoints)
{
  Waypoints w;
  const auto field = w.Append(MakeWaypoint(7, 46, "Field", {}, Waypoint::Type::Airport));
  /* a file's waypoint whose name has the key TAKEOFF */
  const auto file_takeoff = w.Append(MakeWaypoint(9, 47, "Take-off"));
  w.Optimise();

  w.PlaceTemporaryPoint(GeoPoint::FromDegrees(8, 46), 500., "(takeoff)");
  auto takeoff = w.LookupName("(takeoff)");
  ASSERT_NE(takeoff, nullptr);
  EXPECT_EQ(takeoff->name, "(takeoff)");
  EXPECT_EQ(takeoff->shortname, "(takeoff)");
  EXPECT_EQ(takeoff->type, Waypoint::Type::Landable);
  EXPECT_EQ(takeoff->origin, Waypoint::Origin::None);
  EXPECT_EQ(takeoff->elevation, 500);
  EXPECT_EQ(takeoff->elevation_source, ElevationSource::Terrain);
  EXPECT_EQ(w.size(), 3u);

  /* within 5000 m of the airfield: the old one goes, none is added */
  w.PlaceTemporaryPoint(GeoPoint::FromDegrees(7.01, 46.01), std::nullopt, "(takeoff)");
  EXPECT_EQ(w.size(), 2u);
  EXPECT_EQ(w.LookupName("(takeoff)"), file_takeoff);

  w.PlaceTemporaryPoint(GeoPoint::FromDegrees(7.5, 46.5), std::nullopt, "(goto)");
  w.PlaceTemporaryPoint(GeoPoint::FromDegrees(7.6, 46.5), std::nullopt, "(goto)");
  EXPECT_EQ(w.size(), 3u);
  const auto go = w.LookupName("(goto)");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->type, Waypoint::Type::Turnpoint);
  EXPECT_FALSE(go->HasElevation());
  EXPECT_EQ(go->location, GeoPoint::FromDegrees(7.6, 46.5));

  w.RemoveGotoPoint();
  EXPECT_EQ(w.size(), 2u);
  EXPECT_EQ(w.LookupName("(goto)"), nullptr);
  EXPECT_EQ(w.LookupName("Field"), field);

  w.PlaceTemporaryPoint(GeoPoint::FromDegrees(7.6, 46.5), std::nullopt, nullptr);
  EXPECT_EQ(w.size(), 2u);
}

TEST(WaypointIndex, CheckExistsOrAppend)
{
  Waypoints w;
  const auto a = w.Append(MakeWaypoint(7, 46, "Alpha"));
  w.Optimise();
  EXPECT_EQ(w.CheckExistsOrAppend(MakeWaypoint(7.0005, 46, "ALPHA")), a);
  const auto far = w.CheckExistsOrAppend(MakeWaypoint(7.01, 46, "Alpha"));
  EXPECT_NE(far, a);
  EXPECT_EQ(w.size(), 2u);
}

/* Map labels: clipped to the drawing area, at most 1024, text cut at a
   whole character, the important ones first. */
TEST(WaypointLabels, ClipCutSort)
{
  WaypointLabelList list(0, 0, 639, 479);
  list.Add("outside", 640, 10, 0, std::nullopt, false, false, false, false);
  list.Add("outside", 10, -1, 0, std::nullopt, false, false, false, false);

  /* 49 ASCII bytes, then a two-byte character that the cut would split */
  const std::string long_name = std::string(49, 'a') + "\xc3\xa4" + "bc";
  list.Add(long_name.c_str(), 0, 0, 1, std::nullopt, false, false, false, false);
  list.Add("low", 10, 10, 0, 100, false, false, true, false);
  list.Add("high", 10, 10, 0, 900, false, false, true, false);
  list.Add("watched", 10, 10, 0, 2000, false, false, false, true);
  list.Add("airport", 639, 479, 0, std::nullopt, false, true, true, false);
  list.Add("task", 10, 10, 0, std::nullopt, true, false, false, false);
  list.Add("reach", 10, 10, 0, -50, false, false, false, false);

  ASSERT_EQ(list.GetLabels().size(), 7u);
  EXPECT_EQ(std::string(list.GetLabels()[0].name), std::string(49, 'a'));

  list.Sort();
  std::vector<std::string> order;
  for (const auto &label : list.GetLabels())
    order.emplace_back(label.name);
  EXPECT_EQ(order, (std::vector<std::string>{"task", "airport", "high", "low", "watched",
                                             "reach", std::string(49, 'a')}));

  for (unsigned i = 0; i < 2000; ++i)
    list.Add("x", 1, 1, 0, std::nullopt, false, false, false, false);
  EXPECT_EQ(list.GetLabels().size(), WaypointLabelList::MAX_LABELS);
}

/* A name far beyond the look-up limit (a damaged file) is stored, never
   found, and its entries are removed and freed. */
TEST(WaypointNames, VeryLongName)
{
  const std::string huge(1 << 20, 'K');
  Waypoints w;
  const auto a = w.Append(MakeWaypoint(7, 46, huge, huge + "S"));
  const auto b = w.Append(MakeWaypoint(7.1, 46, huge));
  w.Optimise();
  EXPECT_EQ(w.LookupName(huge), nullptr);
  EXPECT_TRUE(w.Erase(a));
  EXPECT_EQ(w.size(), 1u);
  w.Clear();
  w.Append(MakeWaypoint(7.1, 46, huge));
  (void)b;
}

/* Only the user's own markers go; file markers, other kinds and the
   name index stay consistent, before and after the fast form. */
TEST(Waypoints, RemoveMarkers)
{
  for (const bool optimise : {false, true}) {
    SCOPED_TRACE(optimise);
    Waypoints w;
    auto user_marker = [](double lon, double lat) {
      Waypoint wp = MakeWaypoint(lon, lat, "Marker", {},
                                 Waypoint::Type::Marker);
      wp.origin = Waypoint::Origin::User;
      return wp;
    };
    w.Append(user_marker(7.0, 46.0));
    w.Append(user_marker(7.1, 46.1));
    Waypoint file_marker = MakeWaypoint(7.2, 46.2, "Marker", {},
                                        Waypoint::Type::Marker);
    file_marker.origin = Waypoint::Origin::Primary;
    const auto kept_marker = w.Append(std::move(file_marker));
    Waypoint user_turnpoint = MakeWaypoint(7.3, 46.3, "Hill");
    user_turnpoint.origin = Waypoint::Origin::User;
    const auto hill = w.Append(std::move(user_turnpoint));
    if (optimise)
      w.Optimise();

    EXPECT_EQ(w.RemoveMarkers(), 2u);
    EXPECT_EQ(w.size(), 2u);
    EXPECT_EQ(TreeOrder(w).size(), 2u);
    EXPECT_EQ(w.LookupName("Marker"), kept_marker);
    EXPECT_EQ(w.LookupName("Hill"), hill);

    /* nothing left to remove */
    const auto serial = w.GetSerial();
    EXPECT_EQ(w.RemoveMarkers(), 0u);
    EXPECT_EQ(w.GetSerial(), serial);
  }
}
