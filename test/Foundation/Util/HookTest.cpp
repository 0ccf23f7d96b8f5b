#include "Foundation/Util/Hook.hpp"
#include "Foundation/Util/TestSeam.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

Hook<int(const std::string &)> measure{[](const std::string &) { return -1; }};

} // namespace

TEST(Hook, DefaultInstallAndScopedOverride)
{
  EXPECT_FALSE(measure.IsInstalled());
  EXPECT_EQ(measure("abc"), -1);

  measure.Install([](const std::string &s) { return int(s.size()); });
  EXPECT_TRUE(measure.IsInstalled());
  EXPECT_EQ(measure("abc"), 3);

  {
    Hook<int(const std::string &)>::Scoped fake{measure, [](const std::string &) { return 42; }};
    EXPECT_EQ(measure("abc"), 42);

    {
      // nested guards restore in reverse order
      Hook<int(const std::string &)>::Scoped inner{measure, nullptr};
      EXPECT_EQ(measure("abc"), -1);
    }
    EXPECT_EQ(measure("abc"), 42);
  }

  EXPECT_EQ(measure("abcd"), 4);
  measure.Reset();
  EXPECT_EQ(measure("abcd"), -1);
}

TEST(Hook, VoidHookAndReferenceArguments)
{
  Hook<void(int &)> bump{[](int &v) { v += 1; }};
  int v = 0;
  bump(v);
  EXPECT_EQ(v, 1);

  Hook<void(int &)>::Scoped guard{bump, [](int &x) { x *= 10; }};
  bump(v);
  EXPECT_EQ(v, 10);
}

namespace {

TestSeam<int()> clock_seam{[] { return 1; }};

} // namespace

TEST(TestSeam, ScopedReplacementsRestoreInReverseOrder)
{
  EXPECT_EQ(clock_seam(), 1);
  {
    const decltype(clock_seam)::Scoped outer{clock_seam, [] { return 2; }};
    EXPECT_EQ(clock_seam(), 2);
    {
      const decltype(clock_seam)::Scoped inner{clock_seam, [] { return 3; }};
      EXPECT_EQ(clock_seam(), 3);
    }
    EXPECT_EQ(clock_seam(), 2);
  }
  EXPECT_EQ(clock_seam(), 1);
}
