#include "CSV.hpp"
#include "StringSplit.hpp"
#include "StringStrip.hpp"

std::string_view
NextCSVField(std::string_view &line) noexcept
{
  if (IsNullView(line))
    return {};

  line = StripLeftView(line);

  if (line.empty() || line.front() != '"') {
    auto [field, rest] = SplitString(line, ',');
    line = rest;
    return StripRightView(field);
  }

  /* quoted: the text up to the next quote, then the segment up to the
     next comma */
  const std::string_view opened = line.substr(1);
  const auto [head, tail] = SplitString(opened, '"');
  if (IsNullView(tail)) {
    /* no closing quote: the field runs to the end of the line */
    line = {};
    return head;
  }

  const auto [segment, rest] = SplitString(tail, ',');
  line = rest;

  const auto last_quote = segment.rfind('"');
  if (last_quote != segment.npos)
    /* a doubled quote: extend the field to the last quote before the
       comma */
    return {opened.data(),
            std::size_t(segment.data() + last_quote - opened.data())};

  return head;
}
