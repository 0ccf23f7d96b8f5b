#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Path;

struct ChecklistPage {
  std::string title;
  /** markdown */
  std::string text;
};

/** Builds checklist pages from the lines of a checklist file. */
class ChecklistParser {
public:
  static constexpr unsigned MAX_PAGES = 32;

private:
  std::vector<ChecklistPage> pages;
  std::string title, text;

public:
  void Line(std::string_view line);

  /** Ends the file; the pages. */
  std::vector<ChecklistPage> Finish();

private:
  void FinishPage();
};

/** The pages of a checklist file; throws when it cannot be read. */
std::vector<ChecklistPage>
LoadChecklist(Path path);

/** The page shown when no checklist could be loaded. */
std::string
GetNoChecklistText();

/** What the checklist dialog remembers while the program runs. */
struct ChecklistMemory {
  unsigned page = 0;
  std::string path;
  std::vector<std::string> texts;
  std::vector<std::vector<std::uint8_t>> states;
};

/** The process-wide memory (UI thread). */
ChecklistMemory &
GetChecklistMemory() noexcept;

void
dlgChecklistShowModal();
