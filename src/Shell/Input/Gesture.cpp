#include "Gesture.hpp"
#include "InputEvents.hpp"
#include "InputNames.hpp"

#include "Foundation/OS/Translation.hpp"

#include <cstdlib>
#include <cstring>

void
GestureTracker::Start(PixelPoint p, int _threshold) noexcept
{
  last = p;
  gesture.clear();
  threshold = _threshold;
}

static char
Direction(int dx, int dy) noexcept
{
  const int adx = std::abs(dx), ady = std::abs(dy);
  if (dy < 0) {
    if (-dy >= 2 * adx)
      return 'U';
    if (dx > 0 && dx >= 2 * ady)
      return 'R';
    if (dx <= 0 && -dx >= 2 * ady)
      return 'L';
    return 0;
  }
  if (dy == 0)
    return dx > 0 ? 'R' : dx < 0 ? 'L' : 0;
  if (dy >= 2 * adx)
    return 'D';
  if (dx > 0 && dx >= 2 * ady)
    return 'R';
  if (dx < 0 && -dx >= 2 * ady)
    return 'L';
  return 0;
}

bool
GestureTracker::AddPoint(PixelPoint p) noexcept
{
  const long long dx = (long long)p.x - last.x, dy = (long long)p.y - last.y;
  if ((long long)threshold * threshold >= dx * dx + dy * dy)
    return false;

  last = p;
  if (const char c = Direction(int(dx), int(dy)); c != 0 &&
      (gesture.empty() || gesture.back() != c) &&
      gesture.size() < MAX_LETTERS)
    gesture.push_back(c);
  return true;
}

void
GestureManager::Start(PixelPoint p, int size) noexcept
{
  trail.clear();
  trail.push_back(p);
  trail.push_back(p);
  spacing = size < 20 ? 1 : size / 10;
  tracker.Start(p, size);
}

bool
GestureManager::Update(PixelPoint p) noexcept
{
  if (trail.empty())
    trail.push_back(p);
  trail.back() = p;

  const bool result = tracker.AddPoint(p);

  if (trail.size() >= 2) {
    const PixelPoint &before = trail[trail.size() - 2];
    const long long dx = (long long)p.x - before.x, dy = (long long)p.y - before.y;
    if (dx * dx + dy * dy > (long long)spacing * spacing) {
      if (trail.size() > MAX_TRAIL - 1)
        trail.pop_front();
      trail.push_back(p);
    }
  }
  return result;
}

const char *
GestureManager::Finish() noexcept
{
  trail.clear();
  const char *g = tracker.Finish();
  finished = g != nullptr ? g : "";
  return g != nullptr ? finished.c_str() : nullptr;
}

const char *
InputEvents::GetGestureHint(std::string_view gesture) noexcept
{
  static constexpr struct {
    const char *handler, *argument, *hint;
  } hints[] = {
    {"Zoom", "in", N_("Zoom in")},
    {"Zoom", "out", N_("Zoom out")},
    {"Zoom", "auto on", N_("Auto zoom")},
    {"ScreenModes", "next", N_("Next page")},
    {"ScreenModes", "previous", N_("Previous page")},
    {"WaypointDetails", "select", N_("Waypoint list")},
    {"Setup", "Alternates", N_("Alternates")},
    {"Mode", "Menu", N_("Menu")},
    {"Calculator", nullptr, N_("Task manager")},
    {"Analysis", nullptr, N_("Analysis")},
    {"Checklist", nullptr, N_("Checklist")},
    {"Pan", "on", N_("Pan mode")},
    {"Pan", "toggle", N_("Pan mode")},
    {"Status", nullptr, N_("Status")},
    {"GotoLookup", "recent", N_("Recently used waypoints")},
    {"GotoLookup", "last_used", N_("Recently used waypoints")},
    {"QuickMenu", nullptr, N_("Quick menu")},
  };

  const InputConfig &config = GetConfig();
  for (unsigned e = LookupGesture(gesture), n = 0;
       e != 0 && e < config.n_events && n < InputConfig::MAX_EVENTS;
       e = config.events[e].next, ++n) {
    const char *name = GetEventHandlerName(config.events[e].handler);
    if (name == nullptr)
      continue;
    for (const auto &h : hints)
      if (std::strcmp(name, h.handler) == 0 &&
          (h.argument == nullptr || config.events[e].argument == h.argument))
        return TranslateText(h.hint);
  }
  return nullptr;
}
