#include "RecordedFlight.hpp"

#include <cstring>

std::string_view
RecordedFlightInfo::GetDriverText(std::size_t offset) const noexcept
{
  if (offset >= driver_data.size())
    return {};

  /* bounded: the block comes from a device */
  const char *p = driver_data.data() + offset;
  return {p, ::strnlen(p, driver_data.size() - offset)};
}

StaticString<64>
FormatFlightLabel(const RecordedFlightInfo &flight,
                  std::string_view driver_name) noexcept
{
  StaticString<64> label;

  std::string_view name;
  if (driver_name == "LX")
    name = flight.GetDriverText(0);
  else if (driver_name == "BlueFly")
    name = flight.GetDriverText(RecordedFlightInfo::BLUEFLY_NAME_OFFSET);

  if (!name.empty()) {
    label = name;
    return label;
  }

  if (flight.date.IsPlausible())
    label.Format("%04u-%02u-%02u %02u:%02u-%02u:%02u",
                 unsigned(flight.date.year), unsigned(flight.date.month),
                 unsigned(flight.date.day),
                 unsigned(flight.start_time.hour),
                 unsigned(flight.start_time.minute),
                 unsigned(flight.end_time.hour),
                 unsigned(flight.end_time.minute));
  else
    label.Format("%02u:%02u-%02u:%02u",
                 unsigned(flight.start_time.hour),
                 unsigned(flight.start_time.minute),
                 unsigned(flight.end_time.hour),
                 unsigned(flight.end_time.minute));

  return label;
}

std::size_t
RecordedFlightList::FindNewest() const noexcept
{
  std::size_t newest = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto &a = flights[i], &b = flights[newest];
    if (a.date > b.date || (a.date == b.date && a.start_time > b.start_time))
      newest = i;
  }
  return newest;
}

unsigned
RecordedFlightList::FlightNumberOfDay(const RecordedFlightInfo &flight) const noexcept
{
  unsigned number = 1;
  for (const auto &i : *this)
    if (i.date == flight.date && i.start_time < flight.start_time)
      ++number;
  return number;
}
