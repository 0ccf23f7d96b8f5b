#pragma once

#include "BasicTimer.hpp"

#include <boost/intrusive/set_hook.hpp>

class TimerList;

using FineTimerHook = boost::intrusive::set_member_hook<
  boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

/**
 * A timer that fires at its due time to the loop's resolution.  Timers
 * with equal due times fire in the order they were scheduled.  Loop thread
 * only.
 */
using FineTimer = BasicTimer<FineTimerHook, TimerList>;

extern template class BasicTimer<FineTimerHook, TimerList>;
