#pragma once

#include <string_view>

/**
 * Takes the next comma-separated field from @p line (updated in place; it
 * becomes the null view after the last field).  Leading whitespace is
 * skipped; an unquoted field loses its trailing whitespace.  A quoted
 * field is returned without its outer quotes and untrimmed; a doubled
 * quote inside it stays as two quotes.
 */
std::string_view
NextCSVField(std::string_view &line) noexcept;

/** Whether WriteCSVField() must quote @p value. */
[[gnu::pure]] constexpr bool
NeedsCSVQuoting(std::string_view value) noexcept
{
  return value.find_first_of(",\"\n\r") != value.npos;
}

/**
 * Writes one field: quoted, with every quote doubled, when it contains a
 * comma, a quote, LF or CR; else unchanged.  @p out is anything with
 * Write(std::string_view) and WriteChar(char), such as
 * BufferedOutputStream.
 */
template<typename Output>
void
WriteCSVField(Output &out, std::string_view value)
{
  if (!NeedsCSVQuoting(value)) {
    out.Write(value);
    return;
  }

  out.WriteChar('"');
  for (;;) {
    const auto quote = value.find('"');
    if (quote == value.npos)
      break;

    out.Write(value.substr(0, quote + 1));
    out.WriteChar('"');
    value.remove_prefix(quote + 1);
  }
  out.Write(value);
  out.WriteChar('"');
}
