#include "NetTracking/TIM/TIMClient.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

/* A report time is whole seconds up to the year 2100; one in
   milliseconds (as a fuzzer found) would overflow the clock. */
TEST(TIMParse, ReportTimes)
{
  struct Case {
    const char *time;
    bool valid;
  } cases[] = {
    {"1700000000", true},
    {"1700000000.0", true},
    {"4102444800", true},
    {"4102444801", false},
    {"1700000999000", false},
    {"18446744073709551615", false},
    {"1.5e18", false},
    {"-1", false},
    {"1700000000.5", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.time);
    const auto answer = boost::json::parse(std::string{R"([{"time":)"} + c.time +
                                           R"(,"lat":48.3,"lon":14.25,"climbRate":2.5}])");
    if (c.valid) {
      const auto thermals = TIM::ParseThermals(answer);
      ASSERT_EQ(thermals.size(), 1u);
      EXPECT_DOUBLE_EQ(thermals.front().climb_rate, 2.5);
    } else
      EXPECT_THROW(TIM::ParseThermals(answer), std::runtime_error);
  }
}
