#include "DialogProbe.hpp"
#include "ProgramHarness.hpp"

#include "Forms/Dialog/WidgetDialog.hpp"
#include "Forms/Form/Form.hpp"
#include "Forms/Controls/Button.hpp"
#include "Forms/Dialog/ButtonPanel.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Toolkit/Controls/TextButtonRenderer.hpp"
#include "Shell/MainWindow.hpp"
#include "Forms/UIGlobals.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace E2E {

WidgetDialog *
TopDialog() noexcept
{
  auto *main = UIGlobals::GetMainWindow();
  return main != nullptr
    ? dynamic_cast<WidgetDialog *>(main->GetTopDialog())
    : nullptr;
}

std::string
TopCaption(Program &program)
{
  std::string caption;
  program.OnUI([&] {
    auto *main = UIGlobals::GetMainWindow();
    if (auto *f = main != nullptr
        ? dynamic_cast<WndForm *>(main->GetTopDialog()) : nullptr)
      caption = f->GetCaption();
  });
  return caption;
}

void
ClickButton(Program &program, const std::string &caption)
{
  program.Post([caption]{
    auto *d = TopDialog();
    if (d == nullptr)
      return;
    auto &panel = d->GetButtonPanel();
    for (unsigned i = 0; i < panel.GetCount(); ++i) {
      Button &b = panel.GetButton(i);
      /* symbol buttons ("+", arrows) have no caption */
      const auto *text = dynamic_cast<const TextButtonRenderer *>(&b.GetRenderer());
      if (text != nullptr && text->GetCaption() == caption) {
        b.Click();
        return;
      }
    }
  });
}

void
ClickRowButton(Program &program, const std::string &caption)
{
  program.Post([caption]{
    auto *d = TopDialog();
    auto *form = d != nullptr ? dynamic_cast<RowFormWidget *>(&d->GetWidget())
                              : nullptr;
    if (form == nullptr)
      return;
    for (unsigned i = 0; i < form->GetRowCount(); ++i)
      if (auto *b = dynamic_cast<Button *>(form->GetRow(i).window.get());
          b != nullptr) {
        const auto *text = dynamic_cast<const TextButtonRenderer *>(&b->GetRenderer());
        if (text == nullptr || text->GetCaption() != caption)
          continue;
        b->Click();
        return;
      }
  });
}

std::map<std::string, std::string>
ReadProfile(const std::string &path)
{
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq == line.npos)
      continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"')
      value = value.substr(1, value.size() - 2);
    values[line.substr(0, eq)] = value;
  }
  return values;
}

void
MessageBoxes::Install(Program &program)
{
  program.OnUI([this]{
    hook.emplace(show_message_box, [this](const char *text, const char *caption,
                                          unsigned) {
      const std::lock_guard lock{mutex};
      texts.push_back(std::string{caption} + ": " + text);
      return answer ? answer(text) : IDYES;
    });
  });
}

bool
MessageBoxes::WaitFor(const std::string &part)
{
  return Program::WaitFor([&]{
    const std::lock_guard lock{mutex};
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &t){
      return t.find(part) != std::string::npos;
    });
  }, std::chrono::seconds{60});
}

std::string
MessageBoxes::All()
{
  const std::lock_guard lock{mutex};
  std::string all;
  for (const auto &t : texts)
    all += t + "\n---\n";
  return all;
}

} // namespace E2E
