#pragma once

#include "Toolkit/Controls/RichTextDocument.hpp"
#include "Toolkit/Controls/RichTextWindow.hpp"  // FindLinkScheme

#include <cstddef>
#include <string_view>

/*
 * The small Markdown subset of help pages, guides, credits and
 * checklists: headings, bold, bullets, check boxes, definition terms,
 * links (bracketed and bare), images and admonitions.
 */

/** May this character be part of a bare link? */
[[gnu::const]] constexpr bool
IsUrlCharacter(char ch) noexcept
{
  return ch > 0x20 && ch < 0x7f && ch != '"' && ch != '<' && ch != '>' &&
    ch != '\\' && ch != '^' && ch != '`' && ch != '{' && ch != '}' &&
    ch != '|';
}

/**
 * The heading level of a line: 1 to 6 "#" followed by a blank or the
 * line end; 0 for anything else.
 */
[[gnu::pure]] unsigned
GetHeadingLevel(std::string_view line) noexcept;

/** Optional blanks, "*" or "-", then a blank. */
[[gnu::pure]] bool
IsListItemStart(std::string_view line) noexcept;

/**
 * The frequency of a "vhf:FREQ#..." link in kHz when FREQ is an air-band
 * channel (118.000 to 136.999 MHz, 5 kHz steps, not ending in 20 modulo
 * 25); 0 otherwise.
 */
[[gnu::pure]] unsigned
ParseVhfLinkFrequency(std::string_view url) noexcept;

/**
 * The label a link shows: for a valid "vhf:FREQ#..." url,
 * "LABEL - 122.800 MHz" (or "122.800 MHz" without @p vhf_label);
 * otherwise @p label.
 */
std::string
ApplyVhfLabel(std::string_view url, std::string_view vhf_label,
              std::string_view label);

/** Parses @p source (null = empty) into a document. */
RichTextDocument
ParseMarkdown(const char *source);

RichTextDocument
ParseMarkdown(std::string_view source);
