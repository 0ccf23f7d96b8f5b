#include "Foundation/OS/FormatDirectives.hpp"

#include <gtest/gtest.h>

TEST(FormatDirectives, TranslationReadsOnlyWhatTheSourceReads)
{
  struct Case {
    const char *source, *translation;
    bool safe;
  } const cases[] = {
    /* plain texts and the same directives */
    {"Delete", "L\xc3\xb6schen", true},
    {"%s: %s", "%s : %s", true},
    {"%.1f km", "%.3f km", true},
    {"%d%%", "%d %%", true},
    {"%02u:%02u", "%u.%u", true},
    {"%lu files", "%lu Dateien", true},
    /* reading fewer is harmless; more, other kinds or %n is not */
    {"%s (%d)", "%s", true},
    {"%s", "%s %s", false},
    {"%d km", "%s km", false},
    {"%d km", "%f km", false},
    {"%u", "%lu", false},
    {"%s", "%n%s", false},
    {"%d", "%*d", false},
    {"%*d", "%*d", true},
    /* positions may reorder the same arguments */
    {"%s at %d m", "%2$d m: %1$s", true},
    {"%s at %d m", "%2$s %1$d", false},
    {"%s at %d m", "%3$d", false},
    {"%s", "%1$s %1$s", true},
    {"%d", "%1$d %1$s", false},
    /* a '%' that starts no directive is text, in either */
    {"100 %", "100 %", true},
    {"Climb %", "% Steigen", false},
    {"% Climb", "Steigen %", true},
    {"5% slope", "Neigung 5%", true},
    /* {} fields */
    {"Delete \"{}\"?", "\"{}\" l\xc3\xb6schen?", true},
    {"{} of {}", "{1} von {0}", true},
    {"{}", "{} {}", false},
    {"{:.1f} km", "{:.1f} km", true},
    {"{:.1f} km", "{:d} km", false},
    {"{}", "{name}", false},
    {"{{literal}}", "{{w\xc3\xb6rtlich}}", true},
  };

  for (const auto &c : cases)
    EXPECT_EQ(IsSafeTranslatedFormat(c.source, c.translation), c.safe)
      << '"' << c.source << "\" -> \"" << c.translation << '"';
}
