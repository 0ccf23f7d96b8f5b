#include "Foundation/Time/BrokenDateTime.hpp"
#include "Foundation/Time/ISO8601.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace std::chrono;

TEST(ISO8601, Format)
{
  char date[11], date_time[21];
  FormatISO8601Date(date, BrokenDate(2024, 2, 9));
  EXPECT_STREQ(date, "2024-02-09");
  FormatISO8601DateTime(date_time, BrokenDateTime(987, 12, 31, 1, 2, 3));
  EXPECT_STREQ(date_time, "0987-12-31T01:02:03Z");

  // a short buffer gets a cut text, never an overrun
  char small[8];
  FormatISO8601DateTime(small, BrokenDateTime(2024, 1, 1, 0, 0, 0));
  EXPECT_STREQ(small, "2024-01");

  // file times in milliseconds: the fraction of a second is cut off
  EXPECT_EQ(FormatISO8601UnixMilliseconds(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatISO8601UnixMilliseconds(1766158199999),
            "2025-12-19T15:29:59Z");
}

TEST(ISO8601, ParseValid)
{
  struct Case {
    const char *text;
    std::int64_t unix_seconds;
  } cases[] = {
    {"1970-01-01T00:00:00Z", 0},
    {"1970-01-02T00:00:00Z", 86400},
    {"2024-02-29T12:00:00Z", 1709208000},
    {"2024-02-29T12:00:00.123Z", 1709208000},
    {"2024-02-29T12:00:00.999999999999Z", 1709208000},
    {"2024-12-31T23:59:59Z", 1735689599},
    {"2025-01-01T00:00:00Z", 1735689600},
    {"1969-12-31T23:59:59Z", -1},
  };

  for (const auto &c : cases)
    EXPECT_EQ(ParseISO8601(c.text), TimePoint{seconds{c.unix_seconds}}) << c.text;

  EXPECT_EQ(ParseISO8601("2025-01-01T00:00:00Z") - ParseISO8601("2024-12-31T23:59:59Z"),
            seconds(1));
}

TEST(ISO8601, ParseErrors)
{
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
    {"2024-06-01", "Failed to parse ISO8601 timestamp: 2024-06-01"},
    {"", "Failed to parse ISO8601 timestamp: "},
    {"2024-06-01 12:00:00Z", "Failed to parse ISO8601 timestamp: 2024-06-01 12:00:00Z"},
    {"2024-06-01T12:00Z", "Failed to parse ISO8601 timestamp: 2024-06-01T12:00Z"},
    {"2023-02-29T12:00:00Z", "Invalid ISO8601 timestamp '2023-02-29T12:00:00Z': impossible date"},
    {"2024-04-31T12:00:00Z", "Invalid ISO8601 timestamp '2024-04-31T12:00:00Z': impossible date"},
    {"2024-13-01T12:00:00Z", "Invalid ISO8601 timestamp '2024-13-01T12:00:00Z': month out of range"},
    {"2024-00-01T12:00:00Z", "Invalid ISO8601 timestamp '2024-00-01T12:00:00Z': month out of range"},
    {"2024-12-32T12:00:00Z", "Invalid ISO8601 timestamp '2024-12-32T12:00:00Z': day out of range"},
    {"2024-12-00T12:00:00Z", "Invalid ISO8601 timestamp '2024-12-00T12:00:00Z': day out of range"},
    {"2024-06-01T24:00:00Z", "Invalid ISO8601 timestamp '2024-06-01T24:00:00Z': hour out of range"},
    {"2024-06-01T12:60:00Z", "Invalid ISO8601 timestamp '2024-06-01T12:60:00Z': minute out of range"},
    {"2024-06-01T12:00:60Z", "Invalid ISO8601 timestamp '2024-06-01T12:00:60Z': second out of range"},
    {"2024-06-01T12:00:00+02:00", "Invalid ISO8601 timestamp '2024-06-01T12:00:00+02:00': UTC suffix 'Z' required"},
    {"2024-06-01T12:00:00", "Invalid ISO8601 timestamp '2024-06-01T12:00:00': UTC suffix 'Z' required"},
    {"2024-06-01T12:00:00Zjunk", "Invalid ISO8601 timestamp '2024-06-01T12:00:00Zjunk': UTC suffix 'Z' required"},
    {"2024-06-01T12:00:00.5", "Invalid ISO8601 timestamp '2024-06-01T12:00:00.5': UTC suffix 'Z' required"},
    {"2024-06-01T12:00:00.Z", "Invalid ISO8601 timestamp '2024-06-01T12:00:00.Z': non-UTC timezone or extra characters"},
    // ranges checked in order: the month before the hour
    {"2024-13-01T25:00:00Z", "Invalid ISO8601 timestamp '2024-13-01T25:00:00Z': month out of range"},
    // negative fields would silently move into the previous day or hour
    {"2024-06-01T-1:00:00Z", "Invalid ISO8601 timestamp '2024-06-01T-1:00:00Z': hour out of range"},
    // years outside the nanosecond clock would wrap around
    {"-001-06-01T12:00:00Z", "Invalid ISO8601 timestamp '-001-06-01T12:00:00Z': year out of range"},
    {"9999-06-01T12:00:00Z", "Invalid ISO8601 timestamp '9999-06-01T12:00:00Z': year out of range"},
    {"99999999999999999999-06-01T12:00:00Z",
     "Invalid ISO8601 timestamp '99999999999999999999-06-01T12:00:00Z': year out of range"},
  };

  for (const auto &c : cases) {
    try {
      ParseISO8601(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}
