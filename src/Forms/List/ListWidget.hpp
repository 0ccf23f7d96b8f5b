#pragma once

#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Controls/ListControl.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct DialogLook;

/**
 * A widget around one list control; it is the list's renderer and
 * cursor handler.  Subclasses call CreateList() from Prepare().
 */
class ListWidget : public WindowWidget, public ListItemRenderer,
                   public ListCursorHandler {
public:
  /** Created hidden, with a border; the widget paints and handles it. */
  ListControl &CreateList(ContainerWindow &parent, const DialogLook &look,
                          const PixelRect &rc, unsigned row_height);

  [[gnu::pure]] ListControl &GetList() const noexcept {
    return static_cast<ListControl &>(GetWindow());
  }

  /** Return on the list: activates the cursor item if it can be. */
  bool ActivateCursor() noexcept;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  bool SetFocus() noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;
};

/** One text per row. */
class TextListWidget : public ListWidget {
protected:
  TextRowRenderer row_renderer;
  unsigned row_height = 0;

  /** Null: the row stays empty. */
  virtual const char *GetRowText(unsigned index) const noexcept = 0;

public:
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  unsigned GetRowHeight() const noexcept override { return row_height; }

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;
};

/** A list whose rows are ticked and unticked by activating them. */
class MultiSelectListWidget : public ListWidget {
  std::vector<std::uint8_t> selected;

public:
  /** The number of rows that can be selected. */
  void SetSelectionSize(std::size_t n) { selected.assign(n, 0); }

  [[gnu::pure]] bool IsSelected(unsigned i) const noexcept {
    return i < selected.size() && selected[i] != 0;
  }

  void SetSelected(unsigned i, bool value) noexcept {
    if (i < selected.size())
      selected[i] = value;
  }

  /** After the subclass created the list. */
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  bool CanActivateItem(unsigned index) const noexcept override {
    return index < selected.size();
  }

  void OnActivateItem(unsigned index) noexcept override;

  bool KeyPress(unsigned key_code) noexcept override;

  /** A check box and the text, clipped to the row. */
  void DrawCheckRow(Canvas &canvas, const PixelRect &rc,
                    std::string_view text, bool checked) const noexcept;

protected:
  virtual void OnSelectionChanged() noexcept {}
};

/** A header widget above a list widget. */
class HeaderAboveListWidget : public NullWidget {
  std::unique_ptr<Widget> header;
  std::unique_ptr<ListWidget> list;
  unsigned header_height;
  PixelRect last_rc{0, 0, 0, 0};

public:
  HeaderAboveListWidget(std::unique_ptr<Widget> _header,
                        std::unique_ptr<ListWidget> _list,
                        unsigned _header_height) noexcept
    :header(std::move(_header)), list(std::move(_list)),
     header_height(_header_height) {}

  ~HeaderAboveListWidget() noexcept override {
    list.reset();
    header.reset();
  }

  Widget &GetHeader() const noexcept { return *header; }
  ListWidget &GetListWidget() const noexcept { return *list; }

  /** The header's part and the list's part of @p rc. */
  [[gnu::pure]] std::pair<PixelRect, PixelRect>
  Split(const PixelRect &rc) const noexcept;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  bool Save(bool &changed) noexcept override;
  void Show(const PixelRect &rc) override;
  void Hide() noexcept override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool KeyPress(unsigned key_code) noexcept override;
};
