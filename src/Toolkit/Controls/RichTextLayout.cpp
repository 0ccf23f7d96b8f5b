#include "RichTextLayout.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Text/TextClip.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

RichTextFonts
RichTextFonts::Resolved() const noexcept
{
  RichTextFonts r = *this;
  if (r.bold == nullptr)
    r.bold = r.normal;
  if (r.heading1 == nullptr)
    r.heading1 = r.bold;
  if (r.heading2 == nullptr)
    r.heading2 = r.bold;
  return r;
}

const Font &
RichTextFonts::ForKind(unsigned kind) const noexcept
{
  switch (StyledSpan::Kind(kind)) {
  case StyledSpan::Kind::BOLD:
  case StyledSpan::Kind::HEADING3:
    return *bold;

  case StyledSpan::Kind::HEADING1:
    return *heading1;

  case StyledSpan::Kind::HEADING2:
    return *heading2;

  default:
    return *normal;
  }
}

unsigned
GetCheckBoxSize(unsigned font_height) noexcept
{
  const unsigned c = (Layout::dpi_scale_80 / 256) & ~1u;
  const unsigned base = Layout::HasEnlargedControls()
    ? std::max(font_height, Layout::min_control_height)
    : font_height;
  /* never below 4 pixels, nor wrapped below zero for a tiny font */
  return base > c + 4 ? base - c : 4;
}

unsigned
GetCheckBoxIndent(unsigned font_height) noexcept
{
  return GetCheckBoxSize(font_height) + 4 * Layout::scale_1024 / 1024;
}

RichTextMetrics
RichTextMetrics::Compute(const Font *normal) noexcept
{
  RichTextMetrics m;
  m.enlarged = Layout::HasEnlargedControls();
  m.margin = (m.enlarged ? 14 : 10) * Layout::scale_1024 / 1024;
  m.line_extra = m.enlarged ? 2 * Layout::scale_1024 / 1024 : 0;
  m.normal_height = normal != nullptr ? normal->GetHeight() : 0;
  m.space_width = normal != nullptr ? normal->TextSize(" ").width : 0;
  m.checkbox_size = GetCheckBoxSize(m.normal_height);
  m.checkbox_indent = GetCheckBoxIndent(m.normal_height);
  return m;
}

void
ApplyCheckBoxPlaceholders(RichTextDocument &doc, unsigned n)
{
  /* from the last to the first, so that the positions of the spans still
     to be done stay valid */
  for (std::size_t i = doc.spans.size(); i-- > 0;) {
    const StyledSpan span = doc.spans[i];
    if (!span.IsCheckBox() || span.begin > span.end ||
        span.end > doc.text.size())
      continue;

    const std::size_t length = span.end - span.begin;
    doc.text.replace(span.begin, length, std::string(n, ' '));
    const std::ptrdiff_t delta = std::ptrdiff_t(n) - std::ptrdiff_t(length);
    if (delta == 0)
      continue;

    const auto move = [&](std::size_t &p) {
      if (p >= span.end)
        p = std::size_t(std::ptrdiff_t(p) + delta);
    };

    doc.spans[i].end = span.begin + n;
    for (std::size_t j = 0; j < doc.spans.size(); ++j) {
      if (j == i)
        continue;
      move(doc.spans[j].begin);
      move(doc.spans[j].end);
    }
    for (auto &l : doc.links) {
      move(l.begin);
      move(l.end);
    }
    for (auto &image : doc.images)
      move(image.position);
    /* a heading after a check box keeps its admonition colour */
    for (auto &a : doc.admonitions)
      move(a.position);
  }
}

namespace {

bool
IsAscii(std::string_view s) noexcept
{
  return std::all_of(s.begin(), s.end(),
                     [](char ch) { return (unsigned char)ch < 0x80; });
}

/** Whether a piece of text fits the width, measuring only when the
    character count leaves a doubt. */
class FitTest {
  const Font &font;
  unsigned width;
  std::size_t always, never;

public:
  FitTest(const Font &_font, unsigned _width) noexcept
    :font(_font), width(_width) {
    const unsigned w_width = std::max(font.TextSize("W").width, 1u);
    const unsigned i_width = std::max(font.TextSize("i").width, 1u);
    always = width / w_width;
    never = std::max(width / i_width + 1, width / w_width + 1);
  }

  /** The answer the character count gives, if it gives one. */
  std::optional<bool> ByCount(std::string_view piece) const noexcept {
    if (piece.size() <= always && IsAscii(piece))
      return true;
    if (CountCodePoints(piece) >= never)
      return false;
    return std::nullopt;
  }

  bool operator()(std::string_view piece) const noexcept {
    if (const auto answer = ByCount(piece))
      return *answer;
    return font.TextSize(piece).width <= width;
  }
};

/** The code point at @p p and its length; a stray byte stands for itself. */
std::pair<char32_t, std::size_t>
DecodeAt(std::string_view s, std::size_t p) noexcept
{
  const auto lead = (unsigned char)s[p];
  const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3
    : lead >= 0xC0 ? 2 : 1;
  if (n == 1 || p + n > s.size())
    return {lead, 1};
  char32_t c = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = (unsigned char)s[p + i];
    if ((b & 0xC0) != 0x80)
      return {lead, 1};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, n};
}

/** Chinese and Japanese write no blanks: a line may break beside any of
    these characters. */
constexpr bool
BreaksWithoutBlank(char32_t c) noexcept
{
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x2FFFF);
}

/** Closing marks that never start a line. */
constexpr bool
NeverStartsLine(char32_t c) noexcept
{
  switch (c) {
  case 0x3001: case 0x3002: case 0x300D: case 0x300F: case 0x3011:
  case 0x3015: case 0x30FB: case 0x30FC: case 0xFF01: case 0xFF09:
  case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
  case ')': case ',': case '.': case ':': case ';': case '!': case '?':
    return true;
  default:
    return false;
  }
}

/** Widths of the pieces of a text (a word with the blanks before it),
    each measured once. */
using PieceWidths = std::unordered_map<std::string_view, unsigned>;

/**
 * Wraps one paragraph.  Measuring is the expensive part, so a line is
 * first estimated as the sum of its pieces' widths (which differs from
 * the whole by at most a pixel or so per joint, from kerning and glyph
 * overhang) and measured as a whole only where the estimate lies that
 * close to the width.
 */
void
WrapParagraph(std::string_view para, std::size_t base, const FitTest &fits,
              const Font &font, unsigned width, PieceWidths &widths,
              std::vector<WrappedTextLine> &lines)
{
  const std::size_t n = para.size();
  if (n == 0) {
    lines.push_back({base, 0});
    return;
  }

  /* the word ends: before a blank, and between two characters of which
     one is Chinese or Japanese, unless the second is a closing mark */
  std::vector<std::size_t> ends;
  for (std::size_t p = 0; p < n;) {
    while (p < n && para[p] == ' ')
      ++p;
    while (p < n && para[p] != ' ') {
      const auto [c, length] = DecodeAt(para, p);
      p += length;
      if (p < n && para[p] != ' ') {
        const char32_t next = DecodeAt(para, p).first;
        if ((BreaksWithoutBlank(c) || BreaksWithoutBlank(next)) &&
            !NeverStartsLine(next))
          break;
      }
    }
    ends.push_back(p);
  }

  const auto measure = [&](std::size_t from, std::size_t to) {
    const std::string_view piece = para.substr(from, to - from);
    auto i = widths.find(piece);
    if (i == widths.end())
      i = widths.emplace(piece, font.TextSize(piece).width).first;
    return i->second;
  };

  std::size_t s = 0, first_end = 0;
  bool first = true;
  while (s < n) {
    if (!first) {
      while (s < n && para[s] == ' ')
        ++s;
      if (s == n)
        break;
    }
    first = false;

    if (fits.ByCount(para.substr(s)).value_or(false)) {
      lines.push_back({base + s, n - s});
      break;
    }

    /* the words of this line: ends[first_end..] */
    while (first_end < ends.size() && ends[first_end] <= s)
      ++first_end;
    const std::size_t count = ends.size() - first_end;
    const auto end_of = [&](std::size_t k) { return ends[first_end + k - 1]; };
    const auto fits_words = [&](std::size_t k) {
      return fits(para.substr(s, end_of(k) - s));
    };
    /* how far an estimate of k words may be off */
    const auto tolerance = [](std::size_t k) { return unsigned(2 * k + 2); };

    /* the estimate */
    std::size_t k = 0;
    uint64_t sum = measure(s, end_of(1));
    if (sum <= width) {
      k = 1;
      while (k < count) {
        const uint64_t next = sum + measure(end_of(k), end_of(k + 1));
        if (next > width)
          break;
        sum = next;
        ++k;
      }
    }

    /* the exact answer where the estimate is not clear: words while
       they fit */
    bool shortened = false;
    if (k > 0 && sum + tolerance(k) > width) {
      const std::size_t estimated = k;
      while (k > 0 && !fits_words(k))
        --k;
      shortened = k < estimated;
    }
    if (!shortened && k < count) {
      const uint64_t next = (k > 0 ? sum : 0) + measure(k > 0 ? end_of(k) : s,
                                                        end_of(k + 1));
      if (next <= width + tolerance(k + 1))
        while (k < count && fits_words(k + 1))
          ++k;
    }

    if (k > 0) {
      const std::size_t end = end_of(k);
      lines.push_back({base + s, end - s});
      if (k == count)
        break;
      s = end;
      continue;
    }

    /* not even the first word: its longest fitting prefix of whole
       characters, at least one character */
    const std::string_view word = para.substr(s, end_of(1) - s);
    std::size_t lo = 0, hi = CountCodePoints(word);
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (fits(word.substr(0, Utf8ByteOffset(word, mid))))
        lo = mid;
      else
        hi = mid;
    }

    std::size_t length = Utf8ByteOffset(word, std::max<std::size_t>(lo, 1));
    /* a stray byte that leads no sequence still has to be passed */
    length = std::max<std::size_t>(length, 1);
    lines.push_back({base + s, length});
    s += length;
  }
}

} // namespace

std::vector<WrappedTextLine>
WrapText(std::string_view text, const Font &font, unsigned width)
{
  std::vector<WrappedTextLine> lines;
  const FitTest fits(font, width);
  PieceWidths widths;

  std::size_t pos = 0;
  while (true) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == text.npos ? text.size() : nl;
    WrapParagraph(text.substr(pos, end - pos), pos, fits, font, width,
                  widths, lines);
    if (nl == text.npos)
      break;
    pos = nl + 1;
  }

  return lines;
}

BitmapResourceId
FindRichTextImage(std::string_view source) noexcept
{
  constexpr std::string_view prefix = "resource:";
  if (!source.starts_with(prefix))
    return {};

  try {
    std::string name(source.substr(prefix.size()));
    if (name.empty())
      return {};

    const auto rgba = FindBitmapResource((name + "_RGBA").c_str());
    if (rgba.IsDefined())
      return rgba;
    return FindBitmapResource(name.c_str());
  } catch (...) {
    return {};
  }
}

PixelSize
ScaleBlockImage(PixelSize bitmap, unsigned column,
                unsigned window_height) noexcept
{
  if (bitmap.width == 0 || bitmap.height == 0)
    return {0, 0};

  const uint64_t w = bitmap.width, h = bitmap.height;
  const uint64_t natural = std::max<uint64_t>(w, w * 3 / 4 * Layout::pt_scale
                                              / 1024);
  uint64_t width = std::min<uint64_t>(column, natural);
  uint64_t height = std::max<uint64_t>(h * width / w, 1);

  const uint64_t cap = window_height < 64 ? 16 : window_height / 4;
  if (height > cap) {
    height = cap;
    width = std::max<uint64_t>(w * cap / h, 1);
  }

  return {unsigned(width), unsigned(height)};
}

PixelSize
ScaleInlineImage(PixelSize bitmap, unsigned height) noexcept
{
  if (bitmap.width == 0 || bitmap.height == 0)
    return {0, 0};

  const uint64_t width = uint64_t(bitmap.width) * height / bitmap.height;
  return {unsigned(std::max<uint64_t>(width, 1)), height};
}

unsigned
GetInlineImageGap() noexcept
{
  return 2 * Layout::scale_1024 / 1024;
}

RichTextColors
RichTextColors::Get(bool dark) noexcept
{
  RichTextColors c;
  c.text = dark ? COLOR_WHITE : COLOR_BLACK;
  c.link = dark ? Color(170, 201, 228) : Color(63, 118, 168);
  c.bullet = dark ? Color(192, 192, 192) : Color(64, 64, 64);
  c.checkbox_outline = c.bullet;
  c.checkbox_tick = dark ? Color(170, 201, 228) : Color(0, 49, 94);
  c.focus = Color(170, 201, 228);
  return c;
}

Color
RichTextColors::Heading(bool dark, const Admonition *a) noexcept
{
  if (a == nullptr)
    return dark ? Color(170, 201, 228) : Color(0, 49, 94);

  switch (a->type) {
  case Admonition::Type::WARNING:
    return dark ? Color(255, 112, 112) : Color(255, 0, 0);
  case Admonition::Type::NOTE:
    return dark ? Color(170, 201, 228) : Color(63, 118, 168);
  case Admonition::Type::IMPORTANT:
    return dark ? Color(255, 160, 48) : Color(208, 107, 0);
  case Admonition::Type::TIP:
    return dark ? Color(0, 255, 0) : Color(0, 128, 0);
  case Admonition::Type::CAUTION:
    return Color(255, 162, 0);
  }

  return dark ? Color(170, 201, 228) : Color(0, 49, 94);
}

const Admonition *
FindAdmonition(const RichTextDocument &doc, std::size_t position) noexcept
{
  const Admonition *found = nullptr;
  for (const auto &a : doc.admonitions)
    if (a.position <= position && position - a.position <= 4 &&
        (found == nullptr || a.position >= found->position))
      found = &a;
  return found;
}

namespace {

/** The span that the byte at @p p lies in, innermost first, or -1. */
int
FindSpan(const RichTextDocument &doc, std::size_t p) noexcept
{
  int found = -1;
  for (std::size_t i = 0; i < doc.spans.size(); ++i) {
    const auto &s = doc.spans[i];
    if (s.begin <= p && p < s.end &&
        (found < 0 || s.begin >= doc.spans[found].begin))
      found = int(i);
  }
  return found;
}

int
FindLink(const RichTextDocument &doc, std::size_t p) noexcept
{
  for (std::size_t i = 0; i < doc.links.size(); ++i)
    if (doc.links[i].begin <= p && p < doc.links[i].end)
      return int(i);
  return -1;
}

std::vector<RichTextSegment>
Segment(const RichTextDocument &doc, WrappedTextLine line)
{
  const std::size_t a = line.offset, b = line.offset + line.length;
  std::vector<std::size_t> cuts{a, b};
  const auto add = [&](std::size_t p) {
    if (p > a && p < b)
      cuts.push_back(p);
  };
  for (const auto &l : doc.links) {
    add(l.begin);
    add(l.end);
  }
  for (const auto &s : doc.spans) {
    add(s.begin);
    add(s.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  std::vector<RichTextSegment> segments;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    segments.push_back({cuts[i], cuts[i + 1], FindLink(doc, cuts[i]),
                        FindSpan(doc, cuts[i])});
  return segments;
}

bool
IsParagraphStart(std::string_view text, std::size_t offset) noexcept
{
  return offset == 0 || text[offset - 1] == '\n';
}

/** The length of "- " after blanks at the start, or 0. */
std::size_t
BulletPrefix(std::string_view s) noexcept
{
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    ++i;
  return s.substr(i).starts_with("- ") ? i + 2 : 0;
}

/** The length of a "12. " marker at the start, or 0. */
std::size_t
NumberPrefix(std::string_view s) noexcept
{
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9')
    ++i;
  if (i == 0 || !s.substr(i).starts_with(". "))
    return 0;
  return i + 2;
}

} // namespace

void
RichTextLayout::Build(const RichTextDocument &doc, const RichTextFonts &_fonts,
                      const RichTextMetrics &metrics, unsigned width,
                      unsigned window_height,
                      const RichTextImageSize &image_size)
{
  Clear();
  window_width = width;
  valid = true;

  const RichTextFonts fonts = _fonts.Resolved();
  if (fonts.normal == nullptr)
    return;

  const unsigned m = metrics.margin;
  if (width <= 2 * m)
    return;

  const unsigned sp = metrics.space_width;
  const Font &normal = *fonts.normal;

  bool has_bold = false, has_list = false, has_checkbox = false;
  for (const auto &s : doc.spans) {
    if (s.kind == StyledSpan::Kind::BOLD ||
        s.kind == StyledSpan::Kind::HEADING3)
      has_bold = true;
    if (s.IsListMarker())
      has_list = true;
    if (s.IsCheckBox())
      has_checkbox = true;
  }

  unsigned w = width - 2 * m;
  if (!doc.links.empty() && w > 2 * sp)
    /* each link is drawn between two spaces */
    w -= 2 * sp;

  const unsigned dash = normal.TextSize("- ").width;
  const unsigned bullet_indent = 2 * sp + dash + sp;
  const unsigned checkbox_indent = metrics.checkbox_indent + 2 * sp;
  if (has_list) {
    unsigned indent = bullet_indent;
    if (has_checkbox)
      indent = std::max(indent, checkbox_indent);
    if (w > indent)
      w -= indent;
  }
  text_width = w;

  const Font &measure = has_bold ? *fonts.bold : normal;
  const auto wrapped = WrapText(doc.text, measure, w);

  /* images in position order */
  std::vector<unsigned> image_order(doc.images.size());
  for (unsigned i = 0; i < image_order.size(); ++i)
    image_order[i] = i;
  std::stable_sort(image_order.begin(), image_order.end(),
                   [&](unsigned x, unsigned y) {
                     return doc.images[x].position < doc.images[y].position;
                   });

  const unsigned e = metrics.line_extra;
  const unsigned normal_line = normal.GetHeight() + e;
  unsigned paragraph_indent = 0;
  unsigned y = 0;
  std::size_t next_image = 0;

  lines.reserve(wrapped.size());
  for (const auto &wl : wrapped) {
    RichTextLine line;
    line.wrapped = wl;
    line.y = y;
    line.block_images = false;
    line.segmented.segments = Segment(doc, wl);

    const std::string_view text =
      std::string_view(doc.text).substr(wl.offset, wl.length);
    const auto &segments = line.segmented.segments;
    const int first_span = segments.empty() ? -1 : segments.front().span;
    const StyledSpan *first = first_span >= 0
      ? &doc.spans[first_span]
      : nullptr;
    const bool starts_checkbox = first != nullptr && first->IsCheckBox() &&
      segments.front().begin == first->begin;
    const bool starts_bullet = first != nullptr &&
      first->kind == StyledSpan::Kind::BULLET &&
      segments.front().begin == first->begin;

    if (IsParagraphStart(doc.text, wl.offset)) {
      if (starts_checkbox) {
        paragraph_indent = checkbox_indent;
        line.segmented.x_offset = 2 * sp;
      } else if (starts_bullet || BulletPrefix(text) > 0) {
        paragraph_indent = bullet_indent;
        line.segmented.x_offset = 2 * sp;
      } else if (const std::size_t n = NumberPrefix(text); n > 0) {
        paragraph_indent = normal.TextSize(text.substr(0, n)).width;
      } else {
        paragraph_indent = 0;
      }
      line.segmented.hanging_indent = paragraph_indent;
    } else {
      line.segmented.hanging_indent = paragraph_indent;
      if (paragraph_indent > 0)
        line.segmented.x_offset = paragraph_indent;
    }

    /* the images of this line */
    while (next_image < image_order.size() &&
           doc.images[image_order[next_image]].position < wl.offset)
      ++next_image;
    for (std::size_t i = next_image; i < image_order.size() &&
           doc.images[image_order[i]].position < wl.offset + wl.length; ++i)
      line.images.push_back(image_order[i]);

    /* the height */
    const int start_span = FindSpan(doc, wl.offset);
    unsigned height = start_span >= 0 && doc.spans[start_span].IsHeading()
      ? fonts.ForKind(unsigned(doc.spans[start_span].kind)).GetHeight() + e
      : normal_line;

    unsigned block_count = 0;
    for (const auto i : line.images)
      if (doc.images[i].block)
        ++block_count;

    if (block_count > 0) {
      line.block_images = true;
      const unsigned column = w / block_count;
      unsigned tallest = 0;
      for (const auto i : line.images)
        if (doc.images[i].block)
          tallest = std::max(tallest,
                             ScaleBlockImage(image_size(doc.images[i].source),
                                             column, window_height).height);
      height = m + tallest;
    } else {
      if (!line.images.empty()) {
        const auto &image = doc.images[line.images.front()];
        const PixelSize size = image_size(image.source);
        if (size.width > 0 && size.height > 0)
          height = std::max(height, m + 2 * normal_line);
      }

      if (metrics.enlarged && starts_checkbox)
        height = std::max(height, metrics.checkbox_size +
                          4 * Layout::scale_1024 / 1024);
    }

    line.height = height;
    y += height;
    lines.push_back(std::move(line));
  }

  content_height = lines.empty()
    ? 2 * m
    : lines.back().y + lines.back().height + 2 * m;
}

std::size_t
RichTextLayout::FindFirstLine(int top, unsigned margin) const noexcept
{
  /* the first line whose bottom lies below top */
  std::size_t lo = 0, hi = lines.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const long long bottom = (long long)margin + lines[mid].y +
      lines[mid].height;
    if (bottom <= top)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

unsigned
RichTextBand::CalculateHeight(unsigned visible, unsigned content) noexcept
{
  const unsigned b = visible;
  unsigned g = std::max(b + 64 * Layout::scale_1024 / 1024, 3 * b);
  g = std::min(g, std::min(content, 4096u));
  return std::max(g, b);
}

bool
RichTextBand::Update(int top, unsigned visible, unsigned content) noexcept
{
  const unsigned e = std::max(content, visible);
  const unsigned g = CalculateHeight(visible, e);
  if (g != height) {
    height = g;
    dirty = true;
  }

  const long long a = top, b = visible;
  const long long k = visible < 8 ? 1 : visible / 4;
  const long long o = origin, end = o + g;
  const bool top_ok = o <= 0 ? a >= o : a >= o + k;
  const bool bottom_ok = end >= (long long)e ? a + b <= end : a + b <= end - k;
  if (!dirty && top_ok && bottom_ok)
    return false;

  const long long centred = a - ((long long)g - b) / 2;
  /* a view taller than the content keeps the band at the top */
  const long long last = std::max<long long>((long long)e - g, 0);
  origin = int(std::clamp<long long>(centred, 0, last));
  return true;
}
