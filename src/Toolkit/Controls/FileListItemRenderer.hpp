#pragma once

#include "ListItemRenderer.hpp"
#include "Foundation/Time/BrokenDate.hpp"

#include <string>
#include <vector>

struct DialogLook;

/** A file offered for download, as the list shows it. */
struct FileListEntry {
  std::string name;
  /** empty when there is none */
  std::string description;
  BrokenDate date = BrokenDate::Invalid();
};

/** "YYYY-MM-DD", or empty when the date is not plausible. */
[[gnu::pure]] std::string
FormatFileListDate(const BrokenDate &date);

/**
 * The rows of the list of files offered for download: the name, the
 * description below it and the date at the right.
 */
class AddFileListItemRenderer final : public ListItemRenderer {
  const std::vector<FileListEntry> &list;
  const DialogLook &look;
  TwoTextRowsRenderer row_renderer;

public:
  AddFileListItemRenderer(const std::vector<FileListEntry> &_list,
                          const DialogLook &_look) noexcept;

  void OnPaintItem(Canvas &canvas, const PixelRect &rc,
                   unsigned index) noexcept override;

  unsigned GetRowHeight() const noexcept override {
    return row_renderer.GetRowHeight();
  }
};
