#include "GlideComputer/RateLimitedBlackboardListener.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "support/RecordingBlackboardListener.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {


/** The UI event queue with a clock moved by hand. */
class RateLimitTest : public testing::Test {
protected:
  UI::TimePoint now = UI::TimePoint{} + 1h;
  std::optional<EventQueue> queue{std::in_place, [this]{ return now; }};
  std::optional<UI::EventLoop> loop{std::in_place, *queue};

  void Advance(UI::Duration d) {
    now += d;
    queue->FlushClockCaches();
  }

  void DispatchPending() {
    SDL_Event event;
    while (queue->Poll(event))
      loop->Dispatch(event);
  }
};

} // namespace

TEST_F(RateLimitTest, NewDataOnceWithTheLastRecord)
{
  UIBlackboard blackboard;
  RecordingBlackboardListener target;
  RateLimitedBlackboardListener limited(target, 2s, 500ms);
  blackboard.AddListener(limited);

  for (double t : {1., 2., 3.}) {
    blackboard.SetBasic().time = t;
    blackboard.BroadcastGPSUpdate();
    Advance(100ms);
    DispatchPending();
  }
  blackboard.BroadcastCalculatedUpdate();

  /* settings go on at once, whatever is pending */
  blackboard.BroadcastComputerSettingsUpdate();
  EXPECT_EQ(target.calls, std::vector<std::string>{"computer"});

  Advance(199ms);
  DispatchPending();
  EXPECT_EQ(target.calls.size(), 1u);

  Advance(1ms);
  DispatchPending();
  EXPECT_EQ(target.calls,
            (std::vector<std::string>{"computer", "gps", "calculated"}));
  EXPECT_EQ(target.gps_times, std::vector<double>{3});

  /* within the period the next data waits for it */
  blackboard.SetBasic().time = 4;
  blackboard.BroadcastGPSUpdate();
  blackboard.BroadcastUISettingsUpdate();
  EXPECT_EQ(target.calls.back(), "ui");
  Advance(1900ms);
  DispatchPending();
  EXPECT_EQ(target.gps_times.size(), 1u);
  Advance(100ms);
  DispatchPending();
  EXPECT_EQ(target.gps_times, (std::vector<double>{3, 4}));

  blackboard.RemoveListener(limited);
}
