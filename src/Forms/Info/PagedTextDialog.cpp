#include "PagedTextDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Scroll/VScrollWidget.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cstdio>

std::string
FormatPageCaption(const char *title, unsigned number, unsigned count)
{
  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), "%s (%u/%u)",
                title != nullptr ? title : "", number, count);
  CropIncompleteUTF8(buffer);
  return buffer;
}

PagedTextDialog::PagedTextDialog(UI::SingleWindow &parent,
                                 const DialogLook &look, const char *caption,
                                 const std::vector<TextPage> &pages,
                                 unsigned start)
  :dialog(std::make_unique<WidgetDialog>(WidgetDialog::Full{}, parent, look,
                                         caption))
{
  auto p = std::make_unique<ArrowPagerWidget>(
    look.button, dialog->MakeModalResultCallback(UI::ModalForm::RESULT_CANCEL));
  pager = p.get();

  for (const auto &page : pages) {
    auto text = std::make_unique<RichTextWidget>(&look, page.text.c_str(),
                                                 page.markdown);
    page_widgets.push_back(text.get());
    titles.push_back(page.title);
    p->Add(std::make_unique<VScrollWidget>(look, std::move(text), true));
  }

  if (start < pages.size())
    p->SetCurrent(start);
  p->SetPageFlippedCallback([this]{ UpdateCaption(); });
  dialog->SetWidget(std::move(p));
  UpdateCaption();
}

PagedTextDialog::~PagedTextDialog() noexcept = default;

void
PagedTextDialog::UpdateCaption()
{
  if (titles.empty())
    return;

  const unsigned i = pager->GetCurrentIndex();
  dialog->SetCaption(FormatPageCaption(titles[i].c_str(), i + 1,
                                       titles.size()));
}

int
PagedTextDialog::ShowModal()
{
  return dialog->ShowModal();
}
