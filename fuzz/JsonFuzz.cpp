/*
 * Our readers of JSON answers, each from the parsed document as its
 * download hands it over: the NOTAM service (records, then airspaces),
 * WeGlide (aircraft list, task lists, upload reply) and the Thermal
 * Information Map.  JSON_CONSUMER picks one; 0 feeds every reader.
 * The document goes through the streaming parser in two writes, cut at
 * a place the input's first byte chooses.
 */

#include "Foundation/IO/JsonStream.hpp"
#include "NOTAM/NOTAMClient.hpp"
#include "NOTAM/NOTAMAirspaces.hpp"
#include "WeGlide/AircraftList.hpp"
#include "WeGlide/ListTasks.hpp"
#include "WeGlide/UploadIGCFile.hpp"
#include "NetTracking/TIM/TIMClient.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

#ifndef JSON_CONSUMER
#define JSON_CONSUMER 0
#endif

namespace {

template<typename F>
void
Try(F &&f) noexcept
{
  try {
    f();
  } catch (...) {
  }
}

boost::json::value
ParseStreamed(const uint8_t *data, std::size_t size)
{
  const auto bytes = std::as_bytes(std::span{data, size});
  const std::size_t cut = size > 0 ? std::size_t(data[0]) % (size + 1) : 0;
  Json::ParserOutputStream parser;
  parser.Write(bytes.first(cut));
  parser.Write(bytes.subspan(cut));
  return parser.Finish();
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  boost::json::value value;
  try {
    value = ParseStreamed(data, size);
  } catch (...) {
    return 0;
  }

  constexpr int consumer = JSON_CONSUMER;
  if constexpr (consumer == 0 || consumer == 1)
    Try([&]{
      const auto response = NOTAMClient::ParseNOTAMResponse(value);
      for (const auto &notam : response.notams) {
        (void)ConvertNOTAMToAirspace(notam, false);
        (void)ConvertNOTAMToAirspace(notam, true);
      }
    });
  if constexpr (consumer == 0 || consumer == 2)
    Try([&]{ (void)WeGlide::ParseAircraftList(value); });
  if constexpr (consumer == 0 || consumer == 3)
    Try([&]{ (void)WeGlide::ParseTaskList(value); });
  if constexpr (consumer == 0 || consumer == 4)
    Try([&]{ (void)WeGlide::UploadJsonInterpreter(value); });
  if constexpr (consumer == 0 || consumer == 5)
    Try([&]{ (void)TIM::ParseThermals(value); });
  return 0;
}
