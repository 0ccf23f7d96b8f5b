#pragma once

#include "InfoBoxes/Content/Base.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

/*
 * A UI blackboard of the test's own behind the InfoBox hook: reset
 * records, default settings and metric units.  Values are made valid
 * with Now(), a stamp that is not 0.
 */
class ContentFixture {
public:
  UIBlackboard blackboard;
  MoreData &basic = blackboard.SetBasic();
  DerivedInfo &calculated = blackboard.SetCalculated();
  ComputerSettings &settings = blackboard.SetComputerSettings();
  UISettings &ui = blackboard.SetUISettings();

private:
  decltype(InfoBoxHooks::get_ui_blackboard)::Scoped hook{
    InfoBoxHooks::get_ui_blackboard,
    [this]() -> UIBlackboard & { return blackboard; }};
  const UnitSetting previous_units = Units::GetUserUnits();

public:
  explicit ContentFixture(UnitSystem units = UnitSystem::EUROPEAN) {
    basic.Reset();
    calculated.Reset();
    settings.SetDefaults();
    ui.SetDefaults();
    Units::SetUserUnits(GetUnitPreset(units));
  }

  ~ContentFixture() {
    Units::SetUserUnits(previous_units);
  }

  ContentFixture(const ContentFixture &) = delete;
  ContentFixture &operator=(const ContentFixture &) = delete;

  static Validity Now() {
    return Validity(100.);
  }

  /* the common sources */
  void Location() {
    basic.location = GeoPoint::FromDegrees(7, 50);
    basic.location_available = Now();
  }

  void GpsAltitude(double metres) {
    basic.gps_altitude = metres;
    basic.gps_altitude_available = Now();
    basic.nav_altitude = metres;
  }

  void BaroAltitude(double metres) {
    basic.baro_altitude = metres;
    basic.baro_altitude_available = Now();
    basic.nav_altitude = metres;
  }

  void PressureAltitude(double metres) {
    basic.pressure_altitude = metres;
    basic.pressure_altitude_available = Now();
  }

  void Track(double degrees) {
    basic.track = Angle::Degrees(degrees);
    basic.track_available = Now();
  }

  void GroundSpeed(double metres_per_second) {
    basic.ground_speed = metres_per_second;
    basic.ground_speed_available = Now();
  }

  void Wind(double bearing, double speed) {
    calculated.wind = SpeedVector(Angle::Degrees(bearing), speed);
    calculated.wind_available = Now();
  }

  /** The content of @p type, installed as the window does (cleared, the
      caption as title), after @p updates updates. */
  InfoBoxData Run(InfoBoxFactory::Type type, unsigned updates = 1) {
    auto content = InfoBoxFactory::Create(type);
    InfoBoxData data;
    data.ClearAll();
    data.SetTitle(InfoBoxFactory::GetCaption(type));
    if (content != nullptr)
      for (unsigned i = 0; i < updates; ++i)
        content->Update(data);
    return data;
  }
};

/** One row of a content table: the data set up, then what the box shows. */
struct ContentRow {
  const char *name;
  InfoBoxFactory::Type type;
  std::function<void(ContentFixture &)> setup;
  const char *value;
  /** null: not checked */
  const char *comment = nullptr;
  std::optional<std::uint8_t> value_color = {};
  const char *title = nullptr;
  std::optional<std::uint8_t> title_color = {};
  std::optional<Unit> unit = {};
};

inline void
CheckRows(std::initializer_list<ContentRow> rows,
          UnitSystem units = UnitSystem::EUROPEAN)
{
  for (const ContentRow &row : rows) {
    SCOPED_TRACE(row.name);
    ContentFixture f(units);
    if (row.setup)
      row.setup(f);
    const InfoBoxData data = f.Run(row.type);
    EXPECT_EQ(std::string(data.value), row.value);
    if (row.comment != nullptr) {
      EXPECT_EQ(std::string(data.comment), row.comment);
    }
    if (row.value_color) {
      EXPECT_EQ(data.value_color, *row.value_color);
    }
    if (row.title != nullptr) {
      EXPECT_EQ(std::string(data.title), row.title);
    }
    if (row.title_color) {
      EXPECT_EQ(data.title_color, *row.title_color);
    }
    if (row.unit) {
      EXPECT_EQ(data.value_unit, *row.unit);
    }
  }
}
