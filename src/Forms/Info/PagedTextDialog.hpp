#pragma once

#include <memory>
#include <string>
#include <vector>

struct DialogLook;
class ArrowPagerWidget;
class RichTextWidget;
class WidgetDialog;
namespace UI { class SingleWindow; }

/** One page of a paged text dialog. */
struct TextPage {
  std::string title;
  std::string text;
  bool markdown = true;
};

/** "TITLE (N/COUNT)", at most 127 bytes, cut at a whole character. */
std::string
FormatPageCaption(const char *title, unsigned number, unsigned count);

/**
 * A full-size dialog that pages through texts with an arrow pager; each
 * page is a scrolling RichTextWidget and the caption names the page.
 */
class PagedTextDialog {
  std::unique_ptr<WidgetDialog> dialog;
  ArrowPagerWidget *pager;
  std::vector<RichTextWidget *> page_widgets;
  std::vector<std::string> titles;

public:
  PagedTextDialog(UI::SingleWindow &parent, const DialogLook &look,
                  const char *caption, const std::vector<TextPage> &pages,
                  unsigned start = 0);
  ~PagedTextDialog() noexcept;

  WidgetDialog &GetDialog() noexcept { return *dialog; }
  ArrowPagerWidget &GetPager() noexcept { return *pager; }

  RichTextWidget &GetPage(unsigned i) noexcept { return *page_widgets[i]; }
  unsigned GetPageCount() const noexcept { return page_widgets.size(); }

  int ShowModal();

private:
  void UpdateCaption();
};
