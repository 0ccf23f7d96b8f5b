#include "DataNode.hpp"
#include "Foundation/Geo/Angle.hpp"

#include <fmt/format.h>

void
WritableDataNode::SetAttribute(const char *name, double value)
{
  /* the formatting library's "g" is printf's "%g", without the locale */
  char buffer[48];
  const auto result = fmt::format_to_n(buffer, sizeof(buffer) - 1, "{:g}", value);
  *result.out = 0;
  SetAttribute(name, static_cast<const char *>(buffer));
}

void
WritableDataNode::SetAttribute(const char *name, Angle value)
{
  SetAttribute(name, value.Radians() * 57.2957795131);
}

void
WritableDataNode::SetAttribute(const char *name, int value)
{
  SetAttribute(name, fmt::format_int(value).c_str());
}

void
WritableDataNode::SetAttribute(const char *name, unsigned value)
{
  SetAttribute(name, fmt::format_int(value).c_str());
}

void
WritableDataNode::SetAttribute(const char *name, bool value)
{
  SetAttribute(name, value ? "1" : "0");
}

void
WritableDataNode::SetAttribute(const char *name, TimeSinceMidnight value)
{
  const unsigned minutes = value.count();
  if (minutes == 0xffff)
    return;

  char buffer[16];
  const auto result = fmt::format_to_n(buffer, sizeof(buffer) - 1, "{:02}:{:02}",
                                       minutes / 60, minutes % 60);
  *result.out = 0;
  SetAttribute(name, static_cast<const char *>(buffer));
}
