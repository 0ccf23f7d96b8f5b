#include "FlightDataBlackboard/BlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "support/RecordingBlackboardListener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Blackboard, BroadcastsInOrderOfRegistration)
{
  UIBlackboard blackboard;
  RecordingBlackboardListener a, b, never;

  blackboard.AddListener(a);
  blackboard.AddListener(b);

  /* a listener that was never added */
  blackboard.RemoveListener(never);

  blackboard.SetBasic().time = 42;
  blackboard.BroadcastGPSUpdate();
  blackboard.BroadcastCalculatedUpdate();
  blackboard.BroadcastComputerSettingsUpdate();
  blackboard.BroadcastUISettingsUpdate();

  const std::vector<std::string> all{"gps", "calculated", "computer", "ui"};
  EXPECT_EQ(a.calls, all);
  EXPECT_EQ(b.calls, all);
  EXPECT_EQ(a.gps_times, std::vector<double>{42});

  blackboard.RemoveListener(a);
  blackboard.BroadcastGPSUpdate();
  EXPECT_EQ(a.calls.size(), 4u);
  EXPECT_EQ(b.calls.size(), 5u);
  EXPECT_TRUE(never.calls.empty());
}

TEST(Blackboard, RemoveTakesOneEntry)
{
  UIBlackboard blackboard;
  RecordingBlackboardListener a;

  blackboard.AddListener(a);
  blackboard.AddListener(a);
  blackboard.RemoveListener(a);
  blackboard.BroadcastUISettingsUpdate();
  EXPECT_EQ(a.calls.size(), 1u);
}
