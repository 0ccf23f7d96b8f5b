#include "ChecklistDialog.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "PagedTextDialog.hpp"
#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Forms/Widget/ArrowPagerWidget.hpp"
#include "Forms/Widget/RichTextWidget.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "Foundation/IO/FileLineReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/Exception.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <algorithm>
#include <cstdio>

void
ChecklistParser::FinishPage()
{
  if (!title.empty() || !text.empty()) {
    if (pages.size() < MAX_PAGES)
      pages.push_back({std::move(title), std::move(text)});
    else {
      std::string &last = pages.back().text;
      if (!title.empty()) {
        last += title;
        last += '\n';
      }
      last += text;
    }
  }

  title.clear();
  text.clear();
}

void
ChecklistParser::Line(std::string_view line)
{
  if (line.starts_with('[')) {
    FinishPage();
    if (pages.size() < MAX_PAGES) {
      line.remove_prefix(1);
      title = line.substr(0, line.find(']'));
    } else {
      pages.back().text += line;
      pages.back().text += '\n';
    }
    return;
  }

  if (text.empty() && line.empty())
    return;

  std::string &target = pages.size() < MAX_PAGES ? text : pages.back().text;
  target += line;
  target += '\n';
}

std::vector<ChecklistPage>
ChecklistParser::Finish()
{
  FinishPage();
  return std::move(pages);
}

std::vector<ChecklistPage>
LoadChecklist(Path path)
{
  CheckFileSize(path, SizeLimit::TEXT_FILE);
  FileLineReaderA reader(path);
  Latin1Decoder decoder;
  ChecklistParser parser;
  while (const char *line = reader.ReadLine())
    parser.Line(decoder.Decode(std::string_view{line}));
  return parser.Finish();
}

std::string
GetNoChecklistText()
{
  char buffer[1024];
  std::snprintf(buffer, sizeof(buffer),
                "# %s\n"
                "%s\n\n"
                "- [%s](https://zeplor.org/checklist/example.txt)\n"
                "- [%s](https://zeplor.org/manual/checklist)\n\n"
                "%s **%s**\n\n"
                "## %s\n"
                "- [ ] %s\n"
                "- [ ] **Bold** and # Headings\n"
                "- [ ] %s\n"
                "- [ ] %s\n"
                "- [ ] %s\n"
                "- [ ] %s [%s](vhf:122.800#standby)\n",
                TranslateText("Getting Started"),
                TranslateText("Download the example checklist or create your own:"),
                TranslateText("Download Example"),
                TranslateText("View Documentation"),
                TranslateText("Then select it in"),
                TranslateText("Site Files > Checklist"),
                TranslateText("Features"),
                TranslateText("Interactive checkboxes"),
                TranslateText("Clickable links"),
                TranslateText("Phone: tel: / SMS: sms: / Email: mailto:"),
                TranslateText("Maps: geo:47.5,8.5"),
                TranslateText("Set standby from a link"),
                TranslateText("Information"));
  CropIncompleteUTF8(buffer);
  return buffer;
}

ChecklistMemory &
GetChecklistMemory() noexcept
{
  static ChecklistMemory memory;
  return memory;
}

static AllocatedPath
GetChecklistPath()
{
  AllocatedPath path = Profile::GetPath("ChecklistFile");
  if (!path.IsNull() && !path.empty())
    return path;

  return LocalPath(std::string(GetFileTypeSubdirectory(FileType::CHECKLIST)) +
                   "/zeplor-checklist.txt");
}

void
dlgChecklistShowModal()
{
  UI::SingleWindow *main = UIGlobals::GetMainWindow();
  if (main == nullptr)
    return;

  const AllocatedPath path = GetChecklistPath();
  std::vector<ChecklistPage> pages;
  std::string error;
  try {
    pages = LoadChecklist(path);
  } catch (...) {
    LogError(std::current_exception());
    pages.clear();
    /* a file that is there but not read: the pilot is told why */
    if (File::Exists(path))
      error = GetFullMessage(std::current_exception());
  }

  if (pages.empty())
    pages.push_back({TranslateText("No checklist loaded"),
                     error.empty() ? GetNoChecklistText()
                     : "**" + error + "**\n\n" + GetNoChecklistText()});

  ChecklistMemory &memory = GetChecklistMemory();
  if (memory.page >= pages.size())
    memory.page = 0;

  std::vector<TextPage> text_pages;
  for (const auto &p : pages)
    text_pages.push_back({p.title.empty() ? TranslateText("Checklist")
                          : p.title, p.text, true});

  PagedTextDialog dialog(*main, UIGlobals::GetDialogLook(),
                         TranslateText("Checklist"), text_pages, memory.page);

  const std::string path_text = path.c_str();
  if (path_text == memory.path) {
    const std::size_t n = std::min(memory.texts.size(), pages.size());
    for (std::size_t i = 0; i < n; ++i)
      if (memory.texts[i] == pages[i].text)
        dialog.GetPage(i).SetCheckboxStates(memory.states[i]);
  }

  dialog.ShowModal();

  memory.page = dialog.GetPager().GetCurrentIndex();
  memory.path = path_text;
  memory.texts.clear();
  memory.states.clear();
  for (unsigned i = 0; i < pages.size(); ++i) {
    memory.texts.push_back(pages[i].text);
    memory.states.push_back(dialog.GetPage(i).GetCheckboxStates());
  }
}
