#pragma once

#include "LinkableWindow.hpp"
#include "RichTextDocument.hpp"
#include "RichTextLayout.hpp"
#include "Toolkit/Canvas/Color.hpp"
#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Bitmap;
class BufferCanvas;
class Canvas;
class Font;
class UncompressedImage;
struct DialogLook;

/**
 * Turns mark-up text into a document.  Installed by the dialog framework
 * (its mark-up parser); the default takes the text as it is, without
 * links, spans or images.
 */
// Installed by InstallFormsHooks() (Forms/FormsInstall.cpp).
inline Hook<RichTextDocument(std::string_view text)> parse_rich_text_markup{
  [](std::string_view text) {
    RichTextDocument doc;
    doc.text = text;
    return doc;
  }};

/**
 * Shows a formatted document laid out for its width: headings, lists,
 * check boxes the user can toggle, links, admonition colours and images.
 * It usually sits in a vertical scroll panel (ScrollContentParent) that
 * is as high as the content, and paints the visible part from an
 * off-screen band.
 */
class RichTextWindow : public LinkableWindow {
public:
  struct CheckboxRect {
    PixelRect rect;
    /** the styled span's number */
    unsigned index;
  };

  /** A link piece or check box painted into the band (content
      coordinates). */
  struct ContentHit {
    PixelRect rect;
    /** link number or check-box index */
    unsigned index;
    bool checkbox;

    /* for drawing a focused link again */
    std::size_t begin = 0, end = 0;
    PixelPoint text_origin{0, 0};
    const Font *font = nullptr;
  };

private:
  std::vector<CheckboxRect> checkbox_rects;
  std::optional<unsigned> focused_checkbox;
  /** one per styled span */
  std::vector<uint8_t> toggled;
  std::vector<ContentHit> hits;

  std::optional<RichTextDocument> document;
  bool placeholders_applied = false;

  RichTextFonts fonts;
  bool dark_mode = false;
  Color background_color = COLOR_WHITE;
  const DialogLook *look = nullptr;

  RichTextLayout layout;
  /** the view height the block images of the layout were capped by */
  unsigned layout_view_height = 0;
  RichTextBand band;
  std::unique_ptr<BufferCanvas> buffer;

  struct CachedImage {
    PixelSize size{0, 0};
    /* decoded when measured, uploaded when first painted */
    std::unique_ptr<UncompressedImage> decoded;
    std::unique_ptr<Bitmap> bitmap;
  };

  std::map<std::string, CachedImage, std::less<>> images;

  unsigned reported_height = 0;

public:
  RichTextWindow() noexcept;
  ~RichTextWindow() noexcept override;

  using LinkableWindow::GetHeight;

  /**
   * A new document: null means empty; with @p markup the text goes
   * through the mark-up parser, otherwise it is shown as it is.  Links,
   * focus, toggled check boxes, layout and images are forgotten.
   */
  void SetText(const char *text, bool markup);

  /** A document the owner built. */
  void SetDocument(RichTextDocument doc);

  /** The document as laid out (check boxes as placeholders). */
  const RichTextDocument *GetDocument() const noexcept {
    return document ? &*document : nullptr;
  }

  /** Any may be null: a heading or bold font falls back to bold, then
      normal. */
  void SetFonts(const Font *normal, const Font *bold,
                const Font *heading1, const Font *heading2) noexcept;

  void SetDarkMode(bool dark) noexcept;
  void SetBackgroundColor(const Color &color) noexcept;

  /** Check boxes are drawn with this look when there is one. */
  void SetDialogLook(const DialogLook *look) noexcept;

  /** The content height for a window of @p width. */
  unsigned GetHeight(unsigned width);

  /* check boxes */

  /** Whether the check box of span @p index shows a tick. */
  [[gnu::pure]] bool IsChecked(unsigned index) const noexcept;

  /** Flips the check box of span @p index (nothing beyond the flags). */
  void ToggleCheckBox(unsigned index) noexcept;

  /** The toggled flags, one per styled span (a saved checklist). */
  const std::vector<uint8_t> &GetToggledFlags() const noexcept {
    return toggled;
  }

  /** Sets all toggled flags at once; extra ones are ignored, missing ones
      clear. */
  void SetToggledFlags(std::span<const uint8_t> flags) noexcept;

  std::optional<unsigned> GetFocusedCheckBox() const noexcept {
    return focused_checkbox;
  }

  const std::vector<CheckboxRect> &GetCheckboxRects() const noexcept {
    return checkbox_rects;
  }

  const std::vector<ContentHit> &GetContentHits() const noexcept {
    return hits;
  }

  const RichTextLayout &GetLayout() const noexcept { return layout; }
  const RichTextBand &GetBand() const noexcept { return band; }

  /** Lays the document out for the current width, if needed. */
  void UpdateLayout();

  /* LinkableWindow */
  bool OnLinkActivated(unsigned link) override;

  /* PaintWindow */
  void OnPaint(Canvas &canvas) override;

  /* Window */
  void OnResize(PixelSize new_size) override;
  bool OnMouseDown(PixelPoint p) override;
  bool OnMouseUp(PixelPoint p) override;
  void OnSetFocus() noexcept override;
  void OnKillFocus() noexcept override;
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;

private:
  void Reset() noexcept;
  void DropLayout() noexcept;
  [[gnu::pure]] RichTextMetrics GetMetrics() const noexcept;
  [[gnu::pure]] unsigned GetViewHeight() const noexcept;
  void EnsureLayout(unsigned width);
  PixelSize GetImageSize(const std::string &source);
  const Bitmap *GetBitmap(const std::string &source);

  struct FocusItem {
    int y;
    unsigned height;
    unsigned index;
    bool checkbox;
  };

  std::vector<FocusItem> CollectFocusItems() const;
  void MoveFocusTo(const FocusItem &item) noexcept;
  bool MoveFocus(bool down);

  void PaintBand(Canvas &canvas);
  void PaintLine(Canvas &canvas, const RichTextLine &line, int top,
                 const RichTextMetrics &metrics);
  void DrawCheckBoxFace(Canvas &canvas, const PixelRect &box,
                        bool checked) noexcept;
  /** @param shift from content to @p canvas coordinates */
  void PaintFocus(Canvas &canvas, const RichTextMetrics &metrics,
                  PixelPoint shift);
};

/** A prefix that starts a link target. */
struct LinkScheme {
  std::string_view prefix;
  /** handed to the desktop (else the program's own) */
  bool external;
};

/**
 * The known link schemes, longest first: the first whose prefix starts
 * @p text, or null.
 */
[[gnu::pure]] const LinkScheme *
FindLinkScheme(std::string_view text) noexcept;

/**
 * Which link targets a rich text window opens with the desktop
 * (OpenWithShell), by prefix in this order; "zeplor://" and "vhf:" are
 * the program's own and left to subclasses.
 *
 * @return 1 to open externally, 0 for an internal link, -1 for no
 * known scheme
 */
[[gnu::pure]] int
ClassifyLinkTarget(std::string_view target) noexcept;
