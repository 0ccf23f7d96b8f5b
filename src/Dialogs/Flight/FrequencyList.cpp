#include "FrequencyList.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/Exception.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <span>

namespace {

constexpr bool
IsWhite(char c) noexcept
{
  return (unsigned char)c <= 0x20;
}

std::string_view
Trim(std::string_view s) noexcept
{
  while (!s.empty() && IsWhite(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back()))
    s.remove_suffix(1);
  return s;
}

void
ParseLine(std::string_view line, std::vector<FrequencyStation> &list)
{
  line = Trim(line);
  if (line.empty() || line.front() == '#')
    return;

  const auto separator = line.find_first_of(":=\t");
  if (separator == line.npos)
    return;

  const std::string_view name = Trim(line.substr(0, separator));
  std::string_view value = Trim(line.substr(separator + 1));
  if (name.empty() || value.empty())
    return;

  std::string_view comment;
  if (const auto c = value.find_first_of(" \t#"); c != value.npos) {
    comment = Trim(value.substr(c));
    value = Trim(value.substr(0, c));
    if (comment.starts_with('#'))
      comment = Trim(comment.substr(1));
  }

  std::string number{value};
  if (number.size() <= 15)
    std::replace(number.begin(), number.end(), ',', '.');

  const RadioFrequency frequency = RadioFrequency::Parse(number);
  if (frequency.IsValid())
    list.push_back({std::string{name}, frequency, std::string{comment}});
}

std::vector<FrequencyStation>
ParseText(std::string_view text)
{
  std::vector<FrequencyStation> list;
  while (!text.empty()) {
    const auto end = text.find('\n');
    ParseLine(text.substr(0, end), list);
    if (end == text.npos)
      break;
    text.remove_prefix(end + 1);
  }
  return list;
}

RadioFrequency
JsonFrequency(const boost::json::value &value) noexcept
{
  if (const auto *s = value.if_string())
    return RadioFrequency::Parse(std::string_view{*s});

  if (!value.is_number())
    return RadioFrequency::Null();

  char buffer[32];
  snprintf(buffer, sizeof(buffer), "%.3f", value.to_number<double>());
  return RadioFrequency::Parse(buffer);
}

std::vector<FrequencyStation>
ParseJson(std::string_view text)
{
  std::vector<FrequencyStation> list;

  boost::system::error_code ec;
  const boost::json::value root = boost::json::parse(text, ec);
  if (ec) {
    LogFormat("Frequency list: JSON error: {}", ec.message());
    return list;
  }

  const boost::json::array *stations = root.if_array();
  if (const auto *object = root.if_object())
    if (const auto *member = object->if_contains("stations"))
      stations = member->if_array();
  if (stations == nullptr)
    return list;

  for (const auto &element : *stations) {
    const auto *object = element.if_object();
    if (object == nullptr)
      continue;

    const auto *name = object->if_contains("name");
    const auto *frequency = object->if_contains("frequency");
    if (name == nullptr || !name->is_string() || name->get_string().empty() ||
        frequency == nullptr)
      continue;

    const RadioFrequency f = JsonFrequency(*frequency);
    if (!f.IsValid())
      continue;

    std::string comment;
    if (const auto *c = object->if_contains("comment"))
      if (c->is_string())
        comment = c->get_string();

    list.push_back({std::string{name->get_string()}, f, std::move(comment)});
  }

  return list;
}

} // namespace

std::vector<FrequencyStation>
ParseFrequencyList(std::string_view text)
{
  if (text.starts_with("\xef\xbb\xbf"))
    text.remove_prefix(3);

  std::string_view start = text;
  while (!start.empty() && IsWhite(start.front()))
    start.remove_prefix(1);

  if (start.starts_with('[') || start.starts_with('{'))
    return ParseJson(start);
  return ParseText(text);
}

std::vector<FrequencyStation>
LoadFrequencyList(Path path, std::string *error) noexcept
{
  if (path.IsNull() || *path.c_str() == 0 || !File::Exists(path))
    return {};

  try {
    FileReader reader(path);

    /* read one byte past the limit: the size may change under us */
    std::string text;
    text.resize(MAX_FREQUENCY_LIST_SIZE);
    std::size_t n = 0;
    while (n < text.size()) {
      const std::size_t nbytes =
        reader.Read(std::as_writable_bytes(std::span{text.data() + n,
                                                     text.size() - n}));
      if (nbytes == 0)
        break;
      n += nbytes;
    }

    /* in the words of the other readers */
    if (n >= MAX_FREQUENCY_LIST_SIZE) {
      std::uint64_t size = n;
      try {
        size = std::max<std::uint64_t>(File::GetSize(path), n);
      } catch (...) {
      }
      CheckInputSize(path.ToStringView(), size, MAX_FREQUENCY_LIST_SIZE - 1);
    }

    text.resize(n);
    return ParseFrequencyList(text);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(),
                        "Failed to read the frequency list");
    if (error != nullptr) {
      try {
        *error = GetFullMessage(std::current_exception());
      } catch (...) {
      }
    }
    return {};
  }
}
