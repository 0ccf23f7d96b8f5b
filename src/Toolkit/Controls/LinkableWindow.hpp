#pragma once

#include "Toolkit/Window/PaintWindow.hpp"

#include <optional>
#include <vector>

/**
 * What a vertical scroll panel tells the content window it holds: the
 * panel is the content window's parent and shows the content from row
 * "origin" at its top.  Content windows find it by a dynamic_cast of
 * their parent; without one, the parent's rectangle is the view.
 */
class ScrollContentParent {
public:
  /** The first content row shown. */
  virtual int GetScrollOrigin() const noexcept = 0;

  /** How many content rows are shown. */
  virtual unsigned GetVisibleHeight() const noexcept = 0;

  /** The content window found its height for its width. */
  virtual void OnContentHeight(unsigned height) noexcept = 0;

protected:
  ~ScrollContentParent() noexcept = default;
};

/**
 * A window with links: remembers where each link was painted, moves a
 * keyboard focus between links with the arrow keys and activates them by
 * a click or Enter.
 */
class LinkableWindow : public PaintWindow {
public:
  struct LinkSegment {
    unsigned link;
    /** in window coordinates */
    PixelRect rect;
  };

  /** The part of this window that its parent shows. */
  struct Viewport {
    /** the first visible row and the number of visible rows, in this
        window's coordinates */
    int top;
    unsigned height;
    /** added to a y of this window gives the parent's */
    int to_parent;
    unsigned parent_height;
  };

private:
  std::vector<LinkSegment> link_segments;
  /** one more than the highest link number painted */
  unsigned link_count = 0;
  std::optional<unsigned> focused_link;

public:
  /** Called while painting, for each piece of a link. */
  void AddLinkSegment(unsigned link, const PixelRect &rc);

  /** Forgets the painted pieces (before painting anew). */
  void ClearLinkSegments() noexcept;

  const std::vector<LinkSegment> &GetLinkSegments() const noexcept {
    return link_segments;
  }

  unsigned GetLinkCount() const noexcept { return link_count; }

  std::optional<unsigned> GetFocusedLink() const noexcept {
    return focused_link;
  }

  bool FocusNextLink() noexcept;
  bool FocusPreviousLink() noexcept;
  void ActivateFocusedLink();

  /** @return true when the link was handled */
  virtual bool OnLinkActivated(unsigned link);

  /* Window */
  bool OnKeyCheck(unsigned key_code) const override;
  bool OnKeyDown(unsigned key_code) override;
  bool OnMouseUp(PixelPoint p) override;

protected:
  void SetFocusedLink(std::optional<unsigned> link) noexcept {
    focused_link = link;
  }

  /** Forgets the pieces, the link count and the focused link. */
  void ResetLinks() noexcept;

  [[gnu::pure]] Viewport GetViewport() const noexcept;

  /** Asks the parent to show the one-pixel row at @p y (parent
      coordinates). */
  void ScrollParentToRow(int y) noexcept;

  /** Lets the parent have a key this window does not use. */
  bool PassKeyToParent(unsigned key_code);

  /** The first painted piece of @p link, or null. */
  [[gnu::pure]] const LinkSegment *FindLinkSegment(unsigned link) const noexcept;

private:
  void ScrollIntoView(const PixelRect &rc) noexcept;
};
