#include "GeodataTypes/Waypoint.hpp"

#include <gtest/gtest.h>

#include <cstring>

/* A new waypoint is a plain turn point without any data. */
TEST(GeodataTypes, WaypointDefaults)
{
  const Waypoint wp(GeoPoint::FromDegrees(11.5, 48.1));
  EXPECT_EQ(wp.location, GeoPoint::FromDegrees(11.5, 48.1));
  EXPECT_TRUE(wp.name.empty());
  EXPECT_TRUE(wp.shortname.empty());
  EXPECT_TRUE(wp.comment.empty());
  EXPECT_TRUE(wp.details.empty());
  EXPECT_TRUE(wp.files.empty());
  EXPECT_EQ(wp.id, 0u);
  EXPECT_EQ(wp.runway.direction, 0xffff);
  EXPECT_FALSE(wp.runway.IsDirectionDefined());
  EXPECT_EQ(wp.runway.length, 0);
  EXPECT_EQ(wp.runway.width, 0);
  EXPECT_FALSE(wp.radio_frequency.IsDefined());
  EXPECT_EQ(wp.flags.ToBits(), 0);
  EXPECT_EQ(wp.type, Waypoint::Type::Turnpoint);
  EXPECT_EQ(wp.origin, Waypoint::Origin::None);
  EXPECT_EQ(wp.file_num, 0);
  EXPECT_EQ(wp.elevation_source, ElevationSource::None);
  EXPECT_FALSE(wp.HasElevation());
  EXPECT_EQ(wp.GetElevationOr0(), 0.);
}

TEST(GeodataTypes, WaypointTypesAndFlags)
{
  Waypoint wp(GeoPoint::FromDegrees(0, 0));
  for (unsigned t = 0; t < Waypoint::NUM_TYPES; ++t) {
    wp.type = Waypoint::Type(t);
    EXPECT_EQ(wp.IsLandable(), t == 1 || t == 2) << t;
  }

  EXPECT_STREQ(GetWaypointTypeText(Waypoint::Type::MountainTop), "Mountain Top");
  EXPECT_STREQ(GetWaypointTypeText(Waypoint::Type::ThermalHotspot), "Thermal hotspot");
  EXPECT_STREQ(GetWaypointTypeText(Waypoint::Type::PgLandingZone), "PG Landing Zone");
  EXPECT_STREQ(GetWaypointTypeText(Waypoint::Type(20)), "Unknown");

  for (unsigned bits = 0; bits < 32; ++bits)
    EXPECT_EQ(Waypoint::Flags::FromBits(bits).ToBits(), bits);
  Waypoint::Flags f;
  f.home = true;
  f.watched = true;
  EXPECT_EQ(f.ToBits(), 2 + 16);
}
