#include "RichTextWindow.hpp"
#include "CheckBox.hpp"
#include "OpenWithShell.hpp"
#include "Toolkit/Canvas/BufferCanvas.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Canvas/GLState.hpp"
#include "Toolkit/Image/Bitmap.hpp"
#include "Toolkit/Image/UncompressedImage.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/ContainerWindow.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <SDL_keycode.h>

#include <algorithm>

static constexpr LinkScheme link_schemes[] = {
  {"whatsapp://", true},
  {"facetime-audio:", true},
  {"zeplor://", false},
  {"facetime:", true},
  {"https://", true},
  {"file://", true},
  {"sgnl://", true},
  {"mailto:", true},
  {"http://", true},
  {"skype:", true},
  {"tg://", true},
  {"vhf:", false},
  {"sms:", true},
  {"tel:", true},
  {"geo:", true},
};

const LinkScheme *
FindLinkScheme(std::string_view text) noexcept
{
  for (const auto &s : link_schemes)
    if (text.starts_with(s.prefix))
      return &s;
  return nullptr;
}

int
ClassifyLinkTarget(std::string_view target) noexcept
{
  const LinkScheme *s = FindLinkScheme(target);
  if (s == nullptr)
    return -1;
  return s->external ? 1 : 0;
}

RichTextWindow::RichTextWindow() noexcept = default;
RichTextWindow::~RichTextWindow() noexcept = default;

void
RichTextWindow::Reset() noexcept
{
  ResetLinks();
  checkbox_rects.clear();
  hits.clear();
  focused_checkbox.reset();
  placeholders_applied = false;
  toggled.assign(document ? document->spans.size() : 0, 0);
  images.clear();
  DropLayout();
  Invalidate();
}

void
RichTextWindow::SetText(const char *text, bool markup)
{
  if (text == nullptr)
    document.emplace();
  else if (markup)
    document = parse_rich_text_markup(text);
  else {
    RichTextDocument doc;
    doc.text = text;
    document = std::move(doc);
  }

  Reset();
}

void
RichTextWindow::SetDocument(RichTextDocument doc)
{
  document = std::move(doc);
  Reset();
}

void
RichTextWindow::DropLayout() noexcept
{
  layout.Clear();
  band.MarkDirty();
}

void
RichTextWindow::SetFonts(const Font *normal, const Font *bold,
                         const Font *heading1, const Font *heading2) noexcept
{
  fonts = {normal, bold, heading1, heading2};
  /* the placeholders depend on the normal font: only a document that
     has none yet may take them */
  DropLayout();
  Invalidate();
}

void
RichTextWindow::SetDarkMode(bool dark) noexcept
{
  dark_mode = dark;
  band.MarkDirty();
  Invalidate();
}

void
RichTextWindow::SetBackgroundColor(const Color &color) noexcept
{
  background_color = color;
  band.MarkDirty();
  Invalidate();
}

void
RichTextWindow::SetDialogLook(const DialogLook *_look) noexcept
{
  look = _look;
  band.MarkDirty();
  Invalidate();
}

RichTextMetrics
RichTextWindow::GetMetrics() const noexcept
{
  return RichTextMetrics::Compute(fonts.normal);
}

unsigned
RichTextWindow::GetViewHeight() const noexcept
{
  if (!IsDefined())
    return 0;
  const unsigned h = GetViewport().parent_height;
  return h > 0 ? h : LinkableWindow::GetHeight();
}

PixelSize
RichTextWindow::GetImageSize(const std::string &source)
{
  auto i = images.find(source);
  if (i == images.end()) {
    CachedImage cached;
    const auto id = FindRichTextImage(source);
    if (id.IsDefined()) {
      try {
        auto image = std::make_unique<UncompressedImage>(
          DecodeImage(id.GetData()));
        if (image->IsDefined()) {
          cached.size = {image->GetWidth(), image->GetHeight()};
          cached.decoded = std::move(image);
        }
      } catch (...) {
        LogError(std::current_exception());
      }
    }
    /* failures are remembered too */
    i = images.emplace(source, std::move(cached)).first;
  }

  return i->second.size;
}

const Bitmap *
RichTextWindow::GetBitmap(const std::string &source)
{
  GetImageSize(source);
  auto &cached = images.find(source)->second;
  if (cached.bitmap == nullptr && cached.decoded != nullptr) {
    auto bitmap = std::make_unique<Bitmap>();
    if (bitmap->Load(*cached.decoded))
      cached.bitmap = std::move(bitmap);
    cached.decoded.reset();
  }
  return cached.bitmap.get();
}

void
RichTextWindow::EnsureLayout(unsigned width)
{
  if (!document || fonts.normal == nullptr)
    return;

  const RichTextMetrics metrics = GetMetrics();

  if (!placeholders_applied) {
    const unsigned sp = metrics.space_width;
    const unsigned n = sp > 0
      ? std::max(2u, (metrics.checkbox_indent + sp - 1) / sp)
      : 2u;
    ApplyCheckBoxPlaceholders(*document, n);
    /* the spans stay the same: states restored before the first layout
       are kept */
    toggled.resize(document->spans.size(), 0);
    placeholders_applied = true;
  }

  const unsigned view_height = GetViewHeight();
  const bool has_block_images =
    std::any_of(document->images.begin(), document->images.end(),
                [](const MarkdownImage &i) { return i.block; });
  if (!layout.IsValidFor(width) ||
      (has_block_images && view_height != layout_view_height)) {
    layout_view_height = view_height;
    layout.Build(*document, fonts, metrics, width, view_height,
                 [this](const std::string &source) {
                   return GetImageSize(source);
                 });
    band.MarkDirty();
  }
}

void
RichTextWindow::UpdateLayout()
{
  EnsureLayout(GetWidth());
}

unsigned
RichTextWindow::GetHeight(unsigned width)
{
  EnsureLayout(width);
  if (!document || fonts.normal == nullptr)
    return 0;
  return layout.GetContentHeight();
}

bool
RichTextWindow::IsChecked(unsigned index) const noexcept
{
  if (!document || index >= document->spans.size())
    return false;

  const bool flipped = index < toggled.size() && toggled[index] != 0;
  switch (document->spans[index].kind) {
  case StyledSpan::Kind::CHECKBOX_CHECKED:
    return !flipped;
  case StyledSpan::Kind::CHECKBOX:
    return flipped;
  default:
    return false;
  }
}

void
RichTextWindow::ToggleCheckBox(unsigned index) noexcept
{
  if (index >= toggled.size())
    return;

  toggled[index] = !toggled[index];
  band.MarkDirty();
  Invalidate();
}

void
RichTextWindow::SetToggledFlags(std::span<const uint8_t> flags) noexcept
{
  bool changed = false;
  for (std::size_t i = 0; i < toggled.size(); ++i) {
    const uint8_t value = i < flags.size() && flags[i] != 0;
    if (toggled[i] != value) {
      toggled[i] = value;
      changed = true;
    }
  }

  if (changed) {
    band.MarkDirty();
    Invalidate();
  }
}

bool
RichTextWindow::OnLinkActivated(unsigned link)
{
  if (!document || link >= document->links.size())
    return false;

  const std::string &target = document->links[link].target;
  if (ClassifyLinkTarget(target) != 1)
    return false;

  return OpenWithShell(target);
}

/* painting */

void
RichTextWindow::DrawCheckBoxFace(Canvas &canvas, const PixelRect &box,
                                 bool checked) noexcept
{
  if (look != nullptr) {
    DrawCheckBox(canvas, *look, box, checked, false, false, true);
    return;
  }

  const auto colors = RichTextColors::Get(dark_mode);
  canvas.Select(Pen(uint8_t(std::max(Layout::dpi_scale_80 / 1024, 1u)),
                    colors.checkbox_outline));
  canvas.DrawOutlineRectangle(box);

  if (checked) {
    const int w = box.GetWidth();
    const int r = w / 2;
    const int cx = box.left + r, cy = box.top + box.GetHeight() / 2;
    canvas.Select(Pen(uint8_t(std::max(Layout::dpi_scale_80 / 512, 1u)),
                      colors.checkbox_tick));
    canvas.DrawTwoLines({cx - r + 1, cy}, {cx - w / 6, cy + r - 1},
                        {cx + r - 1, cy - r + 2});
  }
}

void
RichTextWindow::PaintLine(Canvas &canvas, const RichTextLine &line, int top,
                          const RichTextMetrics &metrics)
{
  const RichTextDocument &doc = *document;
  const RichTextFonts f = fonts.Resolved();
  const auto colors = RichTextColors::Get(dark_mode);
  const int m = int(metrics.margin);
  const int sp = int(metrics.space_width);
  const int height = int(line.height);
  const int scale = int(Layout::scale_1024);

  if (line.block_images) {
    unsigned count = 0;
    for (const auto i : line.images)
      if (doc.images[i].block)
        ++count;

    const unsigned column = layout.GetTextWidth() / count;
    unsigned k = 0;
    for (const auto i : line.images) {
      const auto &image = doc.images[i];
      if (!image.block)
        continue;

      const int left = m + int(k++ * column);
      const Bitmap *bitmap = GetBitmap(image.source);
      if (bitmap == nullptr)
        continue;

      const PixelSize size = ScaleBlockImage(bitmap->GetSize(), column,
                                             layout_view_height);
      OpenGL::EnableAlphaBlend();
      canvas.DrawBitmap({left + (int(column) - int(size.width)) / 2,
                         top + (height - int(size.height)) / 2},
                        size, *bitmap);
      glDisable(GL_BLEND);
    }
    return;
  }

  int x = m + int(line.segmented.x_offset);
  canvas.SetBackgroundTransparent();
  std::size_t next_image = 0;

  for (const auto &segment : line.segmented.segments) {
    const StyledSpan *span = segment.span >= 0
      ? &doc.spans[segment.span]
      : nullptr;
    const unsigned kind = span != nullptr ? unsigned(span->kind) : 0;

    if (span != nullptr && span->IsCheckBox()) {
      /* the placeholder spaces make room for the box */
      if (segment.begin == span->begin) {
        const int size = int(metrics.checkbox_size);
        PixelRect box{x, top + (height - size) / 2, x + size,
                      top + (height - size) / 2 + size};
        DrawCheckBoxFace(canvas, box, IsChecked(unsigned(segment.span)));
        if (metrics.enlarged)
          box.Grow(6 * scale / 1024);
        hits.push_back({box, unsigned(segment.span), true});
        x += int(metrics.checkbox_indent);
      }
      continue;
    }

    const Font &font = f.ForKind(kind);
    canvas.Select(font);
    const int fy = top + (height - int(font.GetHeight())) / 2;

    Color color = colors.text;
    if (segment.link >= 0)
      color = colors.link;
    else if (span != nullptr && span->kind == StyledSpan::Kind::BULLET)
      color = colors.bullet;
    else if (span != nullptr && span->IsHeading())
      color = RichTextColors::Heading(dark_mode,
                                      FindAdmonition(doc, span->begin));
    canvas.SetTextColor(color);

    if (segment.link >= 0)
      x += sp;

    /* text pieces, with the inline images that stand in for a space */
    std::size_t p = segment.begin;
    const auto draw_text = [&](std::size_t end) {
      if (end <= p)
        return;
      const std::string_view text =
        std::string_view(doc.text).substr(p, end - p);
      const unsigned width = font.TextSize(text).width;
      canvas.DrawText({x, fy}, text);
      if (segment.link >= 0) {
        PixelRect rc{x, fy, x + int(width), fy + int(font.GetHeight())};
        if (metrics.enlarged) {
          rc.top -= 4 * scale / 1024;
          rc.bottom += 4 * scale / 1024;
        }
        ContentHit hit{rc, unsigned(segment.link), false};
        hit.begin = p;
        hit.end = end;
        hit.text_origin = {x, fy};
        hit.font = &font;
        hits.push_back(hit);
      }
      x += int(width);
    };

    while (next_image < line.images.size() &&
           doc.images[line.images[next_image]].position < segment.end) {
      const auto &image = doc.images[line.images[next_image++]];
      if (image.position < p)
        continue;

      draw_text(image.position);
      p = image.position + 1;

      if (const Bitmap *bitmap = GetBitmap(image.source)) {
        const PixelSize size =
          ScaleInlineImage(bitmap->GetSize(), 2 * metrics.normal_height);
        OpenGL::EnableAlphaBlend();
        canvas.DrawBitmap({x, top + (height - int(size.height)) / 2}, size,
                          *bitmap);
        glDisable(GL_BLEND);
        x += int(size.width + GetInlineImageGap());
      }
    }
    draw_text(segment.end);

    if (segment.link >= 0 ||
        (span != nullptr && span->kind == StyledSpan::Kind::BULLET))
      x += sp;
  }
}

void
RichTextWindow::PaintBand(Canvas &canvas)
{
  hits.clear();
  canvas.Clear(background_color);

  const RichTextMetrics metrics = GetMetrics();
  const int m = int(metrics.margin);
  const int origin = band.GetOrigin();
  const int end = origin + int(band.GetHeight());
  const auto &lines = layout.GetLines();

  for (std::size_t i = layout.FindFirstLine(origin, metrics.margin);
       i < lines.size(); ++i) {
    const int top = m + int(lines[i].y);
    if (top >= end)
      break;
    PaintLine(canvas, lines[i], top - origin, metrics);
  }

  /* the hit items in content coordinates */
  for (auto &hit : hits) {
    hit.rect.Offset({0, origin});
    hit.text_origin.y += origin;
  }
}

void
RichTextWindow::PaintFocus(Canvas &canvas, const RichTextMetrics &metrics,
                           PixelPoint shift)
{
  const auto colors = RichTextColors::Get(dark_mode);
  const int grow = int(2 * Layout::dpi_scale_80 / 1024);
  const int enlarged_grow = int(6 * Layout::scale_1024 / 1024);

  if (focused_checkbox) {
    for (const auto &c : checkbox_rects) {
      if (c.index != *focused_checkbox)
        continue;

      PixelRect box = c.rect;
      box.Offset(shift);
      canvas.Select(Pen(uint8_t(std::max(grow, 1)), colors.focus));
      canvas.DrawOutlineRectangle(box.WithGrow(grow));
      if (metrics.enlarged)
        box.Grow(-enlarged_grow);
      DrawCheckBoxFace(canvas, box, IsChecked(c.index));
    }
  }

  if (auto link = GetFocusedLink()) {
    canvas.SetBackgroundTransparent();
    for (const auto &hit : hits) {
      if (hit.checkbox || hit.index != *link || hit.font == nullptr)
        continue;

      PixelRect rc = hit.rect;
      rc.Offset(shift);
      canvas.DrawOutlineRectangle(rc.WithGrow(grow), colors.bullet);
      canvas.Select(*hit.font);
      canvas.SetTextColor(dark_mode ? COLOR_WHITE : colors.focus);
      canvas.DrawText(hit.text_origin + shift,
                      std::string_view(document->text)
                      .substr(hit.begin, hit.end - hit.begin));
    }
  }
}

void
RichTextWindow::OnPaint(Canvas &canvas)
{
  if (!document || fonts.normal == nullptr) {
    canvas.Clear(background_color);
    return;
  }

  const unsigned width = GetWidth();
  EnsureLayout(width);

  const unsigned content = layout.GetContentHeight();
  if (content != reported_height) {
    reported_height = content;
    if (auto *scroll = dynamic_cast<ScrollContentParent *>(GetParent()))
      scroll->OnContentHeight(content);
  }

  const Viewport v = GetViewport();
  if (v.height == 0 || width == 0) {
    canvas.Clear(background_color);
    return;
  }

  const unsigned e = std::max(content, LinkableWindow::GetHeight());
  bool repaint = band.Update(v.top, v.height, e);

  const PixelSize buffer_size{width, band.GetHeight()};
  if (buffer == nullptr)
    buffer = std::make_unique<BufferCanvas>(GL_RGBA);
  if (!buffer->IsDefined() || buffer->GetSize() != buffer_size) {
    buffer->Create(buffer_size);
    repaint = true;
  }

  if (repaint) {
    buffer->Begin();
    try {
      PaintBand(*buffer);
    } catch (...) {
      buffer->End();
      band.MarkDirty();
      throw;
    }
    buffer->End();
    band.MarkClean();
  }

  /* only the visible part is drawn, on a canvas of its own: a long
     page's coordinates would not fit the 16-bit vertices */
  SubCanvas view(canvas, {0, v.top}, {width, v.height});
  view.Clear(background_color);
  const int origin = band.GetOrigin();
  buffer->CopyTo(view, {0, 0, int(width), int(v.height)},
                 {0, v.top - origin, int(width),
                  v.top - origin + int(v.height)});

  /* the hit items of the links and check boxes */
  ClearLinkSegments();
  checkbox_rects.clear();
  for (const auto &hit : hits) {
    if (hit.checkbox)
      checkbox_rects.push_back({hit.rect, hit.index});
    else
      AddLinkSegment(hit.index, hit.rect);
  }

  if (HasFocus())
    PaintFocus(view, GetMetrics(), {0, -v.top});
}

void
RichTextWindow::OnResize(PixelSize new_size)
{
  const unsigned old_width = layout.IsValidFor(new_size.width)
    ? new_size.width
    : 0;
  LinkableWindow::OnResize(new_size);

  if (old_width != new_size.width)
    DropLayout();
  else
    band.MarkDirty();
  Invalidate();
}

/* input */

bool
RichTextWindow::OnMouseDown(PixelPoint)
{
  if (IsTabStop())
    SetFocus();
  return true;
}

bool
RichTextWindow::OnMouseUp(PixelPoint p)
{
  for (const auto &c : checkbox_rects) {
    if (c.rect.Contains(p)) {
      ToggleCheckBox(c.index);
      return true;
    }
  }

  return LinkableWindow::OnMouseUp(p);
}

void
RichTextWindow::OnSetFocus() noexcept
{
  LinkableWindow::OnSetFocus();
  Invalidate();
}

void
RichTextWindow::OnKillFocus() noexcept
{
  LinkableWindow::OnKillFocus();
  SetFocusedLink(std::nullopt);
  focused_checkbox.reset();
  Invalidate();
}

bool
RichTextWindow::OnKeyCheck(unsigned key_code) const
{
  switch (key_code) {
  case SDLK_RETURN:
    return focused_checkbox.has_value() || GetFocusedLink().has_value();

  case SDLK_UP:
  case SDLK_DOWN:
    if (document) {
      if (!document->links.empty() || !checkbox_rects.empty())
        return true;
      for (const auto &s : document->spans)
        if (s.IsCheckBox())
          return true;
    }
    break;
  }

  return LinkableWindow::OnKeyCheck(key_code);
}

std::vector<RichTextWindow::FocusItem>
RichTextWindow::CollectFocusItems() const
{
  std::vector<FocusItem> items;
  if (!document)
    return items;

  const int m = int(GetMetrics().margin);
  std::vector<bool> seen(document->links.size(), false);
  for (const auto &line : layout.GetLines()) {
    const int y = m + int(line.y);
    for (const auto &segment : line.segmented.segments) {
      if (segment.link >= 0 && !seen[segment.link]) {
        seen[segment.link] = true;
        items.push_back({y, line.height, unsigned(segment.link), false});
      }
      if (segment.span >= 0 &&
          document->spans[segment.span].IsCheckBox() &&
          document->spans[segment.span].begin == segment.begin)
        items.push_back({y, line.height, unsigned(segment.span), true});
    }
  }

  std::stable_sort(items.begin(), items.end(),
                   [](const FocusItem &a, const FocusItem &b) {
                     return a.y < b.y;
                   });
  return items;
}

void
RichTextWindow::MoveFocusTo(const FocusItem &item) noexcept
{
  if (item.checkbox) {
    focused_checkbox = item.index;
    SetFocusedLink(std::nullopt);
  } else {
    SetFocusedLink(item.index);
    focused_checkbox.reset();
  }

  const Viewport v = GetViewport();
  const int margin = int(20 * Layout::scale_1024 / 1024);
  const int top = v.top, bottom = v.top + int(v.height);
  const int item_bottom = item.y + int(item.height);
  if (item.y - top < margin)
    ScrollParentToRow(item.y - margin + v.to_parent);
  else if (bottom - item_bottom < margin)
    ScrollParentToRow(item_bottom + margin - 1 + v.to_parent);

  Invalidate();
}

bool
RichTextWindow::MoveFocus(bool down)
{
  const auto items = CollectFocusItems();
  const Viewport v = GetViewport();
  const int top = v.top, bottom = v.top + int(v.height);
  const auto visible = [&](const FocusItem &i) {
    return i.y < bottom && i.y + int(i.height) > top;
  };

  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto &item = items[i];
    if (focused_checkbox ? item.checkbox && item.index == *focused_checkbox
        : GetFocusedLink() && !item.checkbox &&
        item.index == *GetFocusedLink()) {
      current = i;
      break;
    }
  }

  if (current && visible(items[*current])) {
    const std::size_t i = *current;
    const bool has_next = down ? i + 1 < items.size() : i > 0;
    if (!has_next)
      return false;

    const auto &next = items[down ? i + 1 : i - 1];
    const int distance = std::abs(next.y - items[i].y);
    if (visible(next) || distance <= int(v.height)) {
      MoveFocusTo(next);
      return true;
    }
    return false;
  }

  /* nothing focused, or out of sight: the first (last) visible item */
  if (down) {
    for (const auto &item : items) {
      if (visible(item)) {
        MoveFocusTo(item);
        return true;
      }
    }
  } else {
    for (auto i = items.rbegin(); i != items.rend(); ++i) {
      if (visible(*i)) {
        MoveFocusTo(*i);
        return true;
      }
    }
  }
  return false;
}

bool
RichTextWindow::OnKeyDown(unsigned key_code)
{
  UpdateLayout();

  if (CollectFocusItems().empty())
    return LinkableWindow::OnKeyDown(key_code);

  switch (key_code) {
  case SDLK_DOWN:
  case SDLK_UP:
    /* at the end of the items the page scrolls */
    return MoveFocus(key_code == SDLK_DOWN) || PassKeyToParent(key_code);

  case SDLK_RETURN:
    if (focused_checkbox) {
      ToggleCheckBox(*focused_checkbox);
      MoveFocus(true);
      return true;
    }

    if (auto link = GetFocusedLink()) {
      OnLinkActivated(*link);
      Invalidate();
      return true;
    }
    break;
  }

  return LinkableWindow::OnKeyDown(key_code);
}
