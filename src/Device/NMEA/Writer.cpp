#include "Writer.hpp"
#include "Checksum.hpp"
#include "Device/Port/Port.hpp"

#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

/* "*XX\r\n" */
std::string_view
FormatChecksumTail(char (&buffer)[8], std::string_view body) noexcept
{
  const int n = snprintf(buffer, sizeof(buffer), "*%02X\r\n",
                         unsigned(NmeaChecksum(body)));
  return {buffer, static_cast<std::size_t>(n)};
}

} // namespace

void
PortWriteNMEA(Port &port, std::string_view body, OperationEnvironment &env)
{
  char tail[8];

  std::string sentence;
  sentence.reserve(body.size() + 6);
  sentence += '$';
  sentence += body;
  sentence += FormatChecksumTail(tail, body);

  port.FullWrite(sentence, env, 1000ms);
}

bool
PortWriteSettingSentence(Port &port, std::string_view command,
                         std::string_view name, unsigned value)
{
  std::string body;
  body.reserve(command.size() + name.size() + 12);
  body += command;
  body += ',';
  body += name;
  body += ',';
  body += std::to_string(value);

  char tail_buffer[8];
  const std::string_view tail = FormatChecksumTail(tail_buffer, body);

  /* a short write loses part of the command: report it */
  bool complete = port.WriteByte('!') == 1;
  complete = port.Write(std::string_view{body}) == body.size() && complete;
  complete = port.Write(tail) == tail.size() && complete;
  return complete;
}
