#pragma once

#include "BasicTimer.hpp"

#include <boost/intrusive/list_hook.hpp>

class TimerWheel;

using CoarseTimerHook = boost::intrusive::list_member_hook<
  boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

/**
 * A cheap timer that fires in the first loop iteration after the end of
 * the second in which it is due: up to one second late, never early.
 * Scheduling and cancelling take constant time.  Loop thread only.
 */
using CoarseTimer = BasicTimer<CoarseTimerHook, TimerWheel>;

extern template class BasicTimer<CoarseTimerHook, TimerWheel>;
