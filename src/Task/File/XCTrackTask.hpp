#pragma once

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

class OrderedTask;
struct TaskBehaviour;

/**
 * One value of an encoded polyline string; the characters consumed are
 * removed from @p cursor.
 *
 * @throws std::invalid_argument "Bad character in polyline string" or
 * "Unexpected end of polyline string"
 */
int32_t
DecodePolyline(std::string_view &cursor);

/**
 * A racing task of cylinders from a compact (version 2) XCTrack task, or
 * from its route form ("T":"W", a list of waypoints): the route's points
 * and those of radius 0 get the zones that the task rules give them.
 *
 * @throws std::invalid_argument on every rule of the format, and the JSON
 * library's errors for missing keys and values of the wrong kind
 */
std::unique_ptr<OrderedTask>
DecodeXCTrackTask(const boost::json::value &value, const TaskBehaviour &behaviour);
