#include "InputParser.hpp"
#include "InputNames.hpp"

#include "Foundation/IO/LineReader.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <cstdlib>
#include <string>

std::string
DuplicateUnescaped(std::string_view text)
{
  static constexpr std::size_t MAX = 2045;

  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < MAX; ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      const char n = text[i + 1];
      if (n == 'r' || n == 'n' || n == '\\') {
        c = n == 'r' ? '\r' : n == 'n' ? '\n' : '\\';
        ++i;
      }
    }
    out.push_back(c);
  }
  return out;
}

/** Decimal as strtoul would read it; junk gives 0. */
static unsigned long
ParseUnsigned(std::string_view text) noexcept
{
  const std::string s(text);
  return std::strtoul(s.c_str(), nullptr, 10);
}

MenuPlacement
ParsePlacement(std::string_view text) noexcept
{
  MenuPlacement p;
  if (auto colon = text.find(':'); colon != text.npos) {
    p.columns = std::uint8_t(std::min(ParseUnsigned(text.substr(0, colon)), 255ul));
    p.position = std::uint8_t(std::min(ParseUnsigned(text.substr(colon + 1)), 255ul));
  } else
    p.position = std::uint8_t(std::min(ParseUnsigned(text), 255ul));
  return p;
}

namespace {

struct InputRecord {
  unsigned event = 0;
  unsigned location = 0;
  MenuPlacement portrait, landscape;
  bool center = false;
  std::string mode, type, data, label;
  bool remote_stick_warned = false;
  /* mode names refused for want of room, in the whole file */
  unsigned refused_modes = 0;

  void Reset() noexcept {
    const bool warned = remote_stick_warned;
    const unsigned refused = refused_modes;
    *this = {};
    remote_stick_warned = warned;
    refused_modes = refused;
  }

  void Commit(InputConfig &config, unsigned line);
};

void
InputRecord::Commit(InputConfig &config, unsigned line)
{
  if (mode.empty())
    return;

  bool have_label = false;
  std::string unescaped;

  std::string_view modes = mode;
  while (!modes.empty()) {
    const auto blank = modes.find(' ');
    std::string_view name = modes.substr(0, blank);
    modes = blank == modes.npos ? std::string_view{} : modes.substr(blank + 1);
    if (name.empty())
      continue;

    if (name == "RemoteStick") {
      name = "QuickMenu";
      if (!remote_stick_warned) {
        remote_stick_warned = true;
        LogFormat("Mode RemoteStick (line {}) is read as QuickMenu", line);
      }
    }

    int m = config.FindMode(name);
    if (m < 0) {
      m = config.AppendMode(name);
      if (m < 0) {
        /* the first says it; a file of a thousand modes must not fill
           the log */
        if (refused_modes++ == 0)
          LogPrintf("Too many modes at line %u: %.*s", line,
                    int(name.size()), name.data());
        continue;
      }
    }

    if (location != 0) {
      if (!have_label) {
        unescaped = DuplicateUnescaped(label);
        have_label = true;
      }
      config.menus[m].Add(location, unescaped, event, portrait, landscape,
                          center);
    }

    if (type == "key") {
      if (const unsigned key = InputEvents::ParseKeyName(data); key == 0)
        LogPrintf("Invalid key data at line %u: %s", line, data.c_str());
      else
        config.SetKeyEvent(unsigned(m), key, event);
    } else if (type == "gce") {
      if (const int i = InputEvents::FindGCE(data); i < 0)
        LogPrintf("Invalid GCE data at line %u: %s", line, data.c_str());
      else
        config.gc2event[unsigned(i)] = std::int16_t(event);
    } else if (type == "gesture") {
      if (data.find_first_not_of("UDLR") != data.npos)
        LogPrintf("Invalid gesture data at line %u: %s", line, data.c_str());
      else {
        config.gestures.RemoveValues(data);
        config.gestures.Add(data, event);
      }
    } else if (type == "ne") {
      if (const int i = InputEvents::FindNE(data); i < 0)
        LogPrintf("Invalid NE data at line %u: %s", line, data.c_str());
      else
        config.n2event[unsigned(i)] = std::int16_t(event);
    } else if (type == "label") {
      /* a menu item without a key */
    } else
      LogPrintf("Invalid type at line %u: %s", line, type.c_str());
  }
}

std::string_view
TrimRight(const char *line) noexcept
{
  std::string_view s(line);
  while (!s.empty() && (unsigned char)s.back() <= 32)
    s.remove_suffix(1);
  return s;
}

} // namespace

void
ParseInputFile(InputConfig &config, NLineReader &reader, std::string_view name)
{
  InputRecord current;
  bool overflow_logged = false;

  unsigned line = 0;
  const char *buffer;
  while ((buffer = reader.ReadLine()) != nullptr) {
    ++line;
    const std::string_view s = TrimRight(buffer);

    if (line == 1 && s == "#CLEAR") {
      config.Clear();
      continue;
    }

    if (s.empty()) {
      current.Commit(config, line);
      current.Reset();
      continue;
    }

    if (s.front() == '#')
      continue;

    const auto equal = s.find('=');
    if (equal == s.npos || equal == 0) {
      LogPrintf("Invalid line at line %i", int(line));
      continue;
    }

    const std::string_view key = s.substr(0, equal);
    const std::string_view value = s.substr(equal + 1);

    if (key == "mode")
      current.mode = CutUTF8(value, 1023);
    else if (key == "type")
      current.type = CutUTF8(value, 255);
    else if (key == "data")
      current.data = CutUTF8(value, 255);
    else if (key == "label")
      current.label = CutUTF8(value, 255);
    else if (key == "location")
      current.location = unsigned(ParseUnsigned(value));
    else if (key == "portrait")
      current.portrait = ParsePlacement(value);
    else if (key == "landscape")
      current.landscape = ParsePlacement(value);
    else if (key == "center")
      current.center = value == "yes" || value == "1";
    else if (key == "event") {
      const auto blank = value.find(' ');
      const std::string_view ev = value.substr(0, blank);
      const std::string_view arg =
        blank == value.npos ? std::string_view{} : value.substr(blank + 1);

      if (ev.empty()) {
        LogPrintf("Invalid event type at line %i", int(line));
        continue;
      }

      const auto handler = InputEvents::FindEventHandler(ev);
      if (handler == nullptr) {
        LogFormat("Invalid event type: {} at {}", ev, line);
        continue;
      }

      const unsigned e = config.AppendEvent(handler, DuplicateUnescaped(arg),
                                            current.event);
      if (e == 0 && !overflow_logged) {
        /* the record loses its chain; say so once per file */
        overflow_logged = true;
        LogFormat("{}: Too many events at line {}", name, line);
      }
      current.event = e;
    } else
      LogFormat("Invalid key/value pair {}={} at {}", key, value, line);
  }

  current.Commit(config, line);
  if (current.refused_modes > 1)
    LogFormat("{}: {} mode names refused in all (too many modes)", name,
              current.refused_modes);
}
