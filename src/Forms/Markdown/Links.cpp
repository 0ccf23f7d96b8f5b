#include "Links.hpp"
#include "Markdown.hpp"
#include "Forms/Scroll/VScrollPanel.hpp"
#include "Toolkit/Controls/OpenWithShell.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/StaticString.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

bool
LogInternalLink(const char *url) noexcept
{
  LogFormat("Internal link not handled: {}", url != nullptr ? url : "");
  return false;
}
static void
VhfMessage(const char *text)
{
  show_message_box(TranslateText(text), TranslateText("VHF link"), MB_OK);
}

bool
HandleVhfLink(const char *url, const char *label)
{
  const std::string_view u = url != nullptr ? url : "";
  if (!u.starts_with("vhf:"))
    return false;

  const auto hash = u.find('#');
  if (hash == u.npos) {
    VhfMessage(N_("Add #standby or #active to the link, for example vhf:122.800#standby"));
    return true;
  }

  const unsigned khz = ParseVhfLinkFrequency(u);
  if (khz == 0) {
    VhfMessage(N_("This frequency is not valid for VHF airband."));
    return true;
  }

  const std::string_view which = u.substr(hash + 1);
  bool active;
  if (StringIsEqualIgnoreCase(which, "standby"))
    active = false;
  else if (StringIsEqualIgnoreCase(which, "active"))
    active = true;
  else {
    VhfMessage(N_("Use #standby or #active after the frequency (example: vhf:122.800#standby)."));
    return true;
  }

  if (label != nullptr && *label == 0)
    label = nullptr;

  const RadioFrequency frequency = RadioFrequency::FromKiloHertz(khz);
  set_link_frequency(active, frequency, label);

  char f[16];
  if (frequency.Format(f, sizeof(f)) == nullptr)
    f[0] = 0;
  const char *name = active ? TranslateText("Act Freq") : TranslateText("Stby Freq");

  StaticString<160> message;
  try {
    const std::string s = label != nullptr
      ? fmt::format("{0}: {1} MHz \xe2\x80\x94 {2}", name, f, label)
      : fmt::format("{0}: {1} MHz", name, f);
    message = s.c_str();
  } catch (...) {
    message.Format("%s: %s MHz", name, f);
  }
  CropIncompleteUTF8(message.buffer());

  show_message_box(message.c_str(), TranslateText("Radio"), MB_OK);
  return true;
}

bool
RichTextWindowWithInternalLinks::OnLinkActivated(unsigned link)
{
  const RichTextDocument *doc = GetDocument();
  if (doc == nullptr || link >= doc->links.size())
    return false;

  /* copies: a handler may replace the document */
  const std::string url = doc->links[link].target;
  const std::string vhf_label = doc->links[link].vhf_label;

  try {
    if (HandleVhfLink(url.c_str(),
                      vhf_label.empty() ? nullptr : vhf_label.c_str()))
      return true;

    if (url.starts_with("zeplor://")) {
      const bool handled = handle_internal_link(url.c_str());
      if (link_activated)
        link_activated();
      return handled;
    }

    const LinkScheme *scheme = FindLinkScheme(url);
    if (scheme != nullptr && scheme->external)
      return OpenWithShell(url);
    return false;
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Failed to activate link");
    return false;
  }
}

void
RichTextWindowWithInternalLinks::SetFonts(const Font *normal,
                                          const Font *bold,
                                          const Font *heading1,
                                          const Font *heading2) noexcept
{
  normal_font = normal;
  heading_fonts[0] = heading1;
  heading_fonts[1] = heading2;
  estimate_width = 0;
  RichTextWindow::SetFonts(normal, bold, heading1, heading2);
}

void
RichTextWindowWithInternalLinks::SetText(const char *text, bool markup)
{
  estimate_width = 0;
  fitted_height = 0;
  RichTextWindow::SetText(text, markup);
}

std::vector<std::uint8_t>
RichTextWindowWithInternalLinks::GetCheckboxStates() const noexcept
{
  std::vector<std::uint8_t> states;
  if (const RichTextDocument *doc = GetDocument())
    for (unsigned i = 0; i < doc->spans.size(); ++i)
      if (doc->spans[i].IsCheckBox())
        states.push_back(IsChecked(i) ? 1 : 0);
  return states;
}

bool
RichTextWindowWithInternalLinks::SetCheckboxStates(
  const std::vector<std::uint8_t> &states) noexcept
{
  const RichTextDocument *doc = GetDocument();
  if (doc == nullptr)
    return states.empty();

  const std::size_t n = std::count_if(doc->spans.begin(), doc->spans.end(),
                                      [](const StyledSpan &s) {
                                        return s.IsCheckBox();
                                      });
  if (states.size() != n)
    return false;

  std::vector<std::uint8_t> flags(doc->spans.size(), 0);
  for (std::size_t i = 0, k = 0; i < doc->spans.size(); ++i) {
    const StyledSpan &span = doc->spans[i];
    if (!span.IsCheckBox())
      continue;
    const bool in_document = span.kind == StyledSpan::Kind::CHECKBOX_CHECKED;
    flags[i] = in_document != (states[k++] != 0);
  }

  SetToggledFlags(flags);
  Invalidate();
  return true;
}

static unsigned
ScaleUnits(unsigned n) noexcept
{
  return unsigned((std::uint64_t(n) * Layout::scale_1024) >> 10);
}

unsigned
EstimateWrappedLines(const Font &font, unsigned width,
                     std::string_view text) noexcept
{
  if (width == 0 || text.empty())
    return 0;

  static constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const unsigned average =
    std::max((font.TextSize(alphabet).width + 51) / 52, 1u);
  const unsigned per_line = std::max(width / average, 1u);

  unsigned total = 0;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    unsigned chars = 0;
    for (std::size_t i = 0; i < line.size(); ++chars)
      i += std::max<std::size_t>(1, std::min<std::size_t>(
        UTF8SequenceLength((unsigned char)line[i]), line.size() - i));
    total += chars == 0 ? 1 : (chars + per_line - 1) / per_line;
    if (nl == text.npos)
      break;
    text.remove_prefix(nl + 1);
  }

  return total + (total + 9) / 10;
}

unsigned
RichTextWindowWithInternalLinks::EstimateContentHeight() noexcept
{
  const RichTextDocument *doc = GetDocument();
  if (normal_font == nullptr || doc == nullptr || doc->text.empty())
    return 0;

  const unsigned margin = ScaleUnits(Layout::HasEnlargedControls() ? 14 : 10);
  const unsigned width = GetWidth();
  if (width <= 2 * margin)
    return 0;

  const unsigned w = width - 2 * margin;
  /* the real height wins over an estimate made before the layout */
  if (GetLayout().IsValidFor(width))
    return GetHeight(width);

  if (estimate_width == w)
    return estimate;

  unsigned line_height = normal_font->GetHeight();
  for (const auto &span : doc->spans) {
    const Font *f = span.kind == StyledSpan::Kind::HEADING1 ? heading_fonts[0]
      : span.kind == StyledSpan::Kind::HEADING2 ? heading_fonts[1]
      : nullptr;
    if (f != nullptr)
      line_height = std::max(line_height, f->GetHeight());
  }
  if (Layout::HasEnlargedControls())
    line_height += ScaleUnits(2);

  estimate = 2 * margin + line_height *
    std::max(1u, EstimateWrappedLines(*normal_font, w, doc->text));
  estimate_width = w;
  return estimate;
}

void
RichTextWindowWithInternalLinks::FitScrollPanel() noexcept
{
  auto *panel = dynamic_cast<VScrollPanel *>(GetParent());
  if (panel == nullptr || GetWidth() == 0)
    return;

  const unsigned content = GetHeight(GetWidth());
  if (content == 0 || content == fitted_height)
    return;
  fitted_height = content;

  panel->SetVirtualHeight(std::max(panel->GetHeight(), content));
  Resize({std::min(panel->GetWidth(), GetWidth()), content});
  panel->Invalidate();
}

void
RichTextWindowWithInternalLinks::OnResize(PixelSize new_size)
{
  RichTextWindow::OnResize(new_size);
  FitScrollPanel();
}
