#include "FlarmDevice.hpp"
#include "Device/Job/RecordedFlight.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <string_view>

using namespace std::chrono_literals;
using namespace FlarmBinary;

namespace {

constexpr std::string_view REFUSAL = "$PFLAX,A,ERROR,NOTSUPPORTED";

ClockStamp
Deadline(std::chrono::steady_clock::duration timeout) noexcept
{
  ClockStamp deadline;
  deadline.UpdateWithOffset(timeout);
  return deadline;
}

std::uint16_t
GetSequence(std::span<const std::uint8_t> payload) noexcept
{
  return std::uint16_t(payload[0] | (payload[1] << 8));
}

} // namespace

void
FlarmDevice::SendFrame(std::uint8_t type, std::span<const std::uint8_t> payload,
                       OperationEnvironment &env,
                       std::chrono::steady_clock::duration timeout)
{
  const ClockStamp deadline = Deadline(timeout);
  const auto frame = EncodeFrame(NextSequence(), type, payload);

  /* written in pieces of at most 256 bytes */
  std::span<const std::uint8_t> rest{frame};
  while (!rest.empty()) {
    const auto n = std::min<std::size_t>(rest.size(), 256);
    if (deadline.HasElapsedTime())
      throw DeviceTimeout{"Port write timeout"};
    port.FullWrite(std::as_bytes(rest.first(n)), env,
                   std::max<std::chrono::steady_clock::duration>(deadline.GetRemaining(), 1ms));
    rest = rest.subspan(n);
  }
}

std::optional<std::uint8_t>
FlarmDevice::WaitForAnswer(std::uint16_t sequence,
                           std::vector<std::uint8_t> &payload,
                           OperationEnvironment &env,
                           std::chrono::steady_clock::duration timeout)
{
  const ClockStamp deadline = Deadline(timeout);

  try {
    while (true) {
      if (reader.Get(port, env, deadline) != START_FRAME)
        continue;

      auto frame = ReadFrame(reader, port, env, deadline);
      if (!frame || !CheckCRC(*frame))
        continue;

      const auto type = frame->header.type;
      if (type != ACK && type != NACK)
        continue;

      const auto &p = frame->payload;
      if (p.size() < 2)
        continue;

      const bool match = GetSequence(p) == sequence ||
        (type == NACK && p.size() == 2 && p[0] == std::uint8_t(sequence));
      if (!match)
        continue;

      payload = std::move(frame->payload);
      return type;
    }
  } catch (const DeviceTimeout &) {
    return std::nullopt;
  }
}

std::optional<std::uint8_t>
FlarmDevice::Request(std::uint8_t type, std::span<const std::uint8_t> payload,
                     std::vector<std::uint8_t> &answer,
                     OperationEnvironment &env,
                     std::chrono::steady_clock::duration write_timeout,
                     std::chrono::steady_clock::duration answer_timeout)
{
  const std::uint16_t sequence = sequence_number;
  SendFrame(type, payload, env, write_timeout);
  return WaitForAnswer(sequence, answer, env, answer_timeout);
}

FlarmDevice::PingResult
FlarmDevice::Ping(OperationEnvironment &env,
                  std::chrono::steady_clock::duration timeout)
{
  const ClockStamp deadline = Deadline(timeout);
  const std::uint16_t sequence = sequence_number;

  try {
    SendFrame(PING, {}, env, timeout);

    while (true) {
      const std::uint8_t b = reader.Get(port, env, deadline);
      if (b != START_FRAME) {
        if (b == std::uint8_t(REFUSAL[refusal_match]))
          ++refusal_match;
        else
          refusal_match = b == '$' ? 1 : 0;

        if (refusal_match == REFUSAL.size()) {
          refusal_match = 0;
          return PingResult::REFUSED;
        }
        continue;
      }

      refusal_match = 0;
      const auto frame = ReadFrame(reader, port, env, deadline);
      if (frame && frame->header.type == ACK && CheckCRC(*frame) &&
          frame->payload.size() >= 2 && GetSequence(frame->payload) == sequence)
        return PingResult::SUCCESS;
    }
  } catch (const DeviceTimeout &) {
    return PingResult::TIMEOUT;
  }
}

bool
FlarmDevice::BinaryMode(OperationEnvironment &env)
{
  if (mode == Mode::BINARY) {
    if (Ping(env, 500ms) == PingResult::SUCCESS)
      return true;
    mode = Mode::UNKNOWN;
  }

  port.StopRxThread();
  reader.Clear();

  SendSentence("PFLAX", env);
  mode = Mode::UNKNOWN;

  for (unsigned i = 0; i < 10; ++i) {
    switch (Ping(env, 500ms)) {
    case PingResult::SUCCESS:
      mode = Mode::BINARY;
      maybe_binary = true;
      return true;

    case PingResult::REFUSED:
      LogString("FLARM: the device refused binary mode: $PFLAX,A,ERROR,NOTSUPPORTED");
      return false;

    case PingResult::TIMEOUT:
      break;
    }
  }

  return false;
}

void
FlarmDevice::ExitBinaryMode(OperationEnvironment &env,
                            std::chrono::steady_clock::duration timeout)
{
  SendFrame(EXIT, {}, env, timeout);
  reader.Clear();
}

bool
FlarmDevice::ReadFlightList(RecordedFlightList &flight_list,
                            OperationEnvironment &env)
{
  if (!BinaryMode(env))
    return false;

  std::vector<std::uint8_t> answer;
  for (unsigned index = 0; index < 256 && !flight_list.full(); ++index) {
    const std::uint8_t i8 = std::uint8_t(index);

    std::optional<std::uint8_t> type;
    try {
      type = Request(SELECTRECORD, std::span{&i8, 1}, answer, env, 1s, 1s);
    } catch (const DeviceTimeout &) {
      continue;
    }

    if (type == NACK)
      break;

    if (type != ACK) {
      mode = Mode::UNKNOWN;
      return false;
    }

    try {
      type = Request(GETRECORDINFO, {}, answer, env, 1s, 5s);
    } catch (const DeviceTimeout &) {
      continue;
    }

    if (type != ACK || answer.size() <= 2)
      continue;

    const auto description =
      ParseRecordDescription(std::span{answer}.subspan(2));
    if (!description)
      continue;

    RecordedFlightInfo &flight = *flight_list.Append();
    flight.date = description->date;
    flight.start_time = description->start_time;
    flight.end_time = description->end_time;
    flight.driver_data[0] = char(i8);
  }

  return true;
}

bool
FlarmDevice::SelectRecord(std::uint8_t index, OperationEnvironment &env)
{
  std::vector<std::uint8_t> answer;
  return Request(SELECTRECORD, std::span{&index, 1}, answer, env, 1s, 1s) == ACK;
}

bool
FlarmDevice::TransferIGC(Path path, OperationEnvironment &env)
{
  FileOutputStream file{path};
  BufferedOutputStream os{file};

  env.SetProgressRange(100);

  std::vector<std::uint8_t> answer;
  while (true) {
    std::optional<std::uint8_t> type;
    try {
      type = Request(GETIGCDATA, {}, answer, env, 1s, 10s);
    } catch (const DeviceTimeout &) {
      return false;
    }

    /* sequence, per cent and at least one byte (the end marker, or
       data) */
    if (type != ACK || answer.size() < 4)
      return false;

    env.SetProgressPosition(std::min<unsigned>(answer[2], 100));

    std::span<const std::uint8_t> data{answer};
    data = data.subspan(3);

    const bool last = data.back() == 0x1A;
    if (last)
      data = data.first(data.size() - 1);

    os.Write(std::as_bytes(data));

    if (last)
      break;
  }

  os.Flush();
  file.Commit();
  return true;
}

bool
FlarmDevice::DownloadFlightInner(const RecordedFlightInfo &flight, Path path,
                                 OperationEnvironment &env)
{
  for (unsigned attempt = 0; attempt < 2; ++attempt) {
    if (!BinaryMode(env))
      return false;

    if (!SelectRecord(std::uint8_t(flight.driver_data[0]), env)) {
      mode = Mode::UNKNOWN;
      continue;
    }

    if (TransferIGC(path, env))
      return true;
  }

  mode = Mode::UNKNOWN;
  return false;
}

bool
FlarmDevice::DownloadFlight(const RecordedFlightInfo &flight, Path path,
                            OperationEnvironment &env)
{
  try {
    return DownloadFlightInner(flight, path, env);
  } catch (...) {
    mode = Mode::UNKNOWN;
    throw;
  }
}
