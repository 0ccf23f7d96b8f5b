#pragma once

#include "Forms/Widget/TabWidget.hpp"
#include "Foundation/Util/Hook.hpp"

#include <functional>
#include <memory>

class OrderedTask;
class WndForm;
class TaskManagerDialog;

/** The page of the "WeGlide" tab, from the dialog; the online services
    install it.  Default: none (the tab stays empty). */
inline Hook<std::unique_ptr<Widget>(TaskManagerDialog &dialog)>
  create_weglide_task_page{
  [](TaskManagerDialog &) -> std::unique_ptr<Widget> { return nullptr; }};

/**
 * The task manager: five tabs over a private working copy of the
 * ordered task, handed to the task engine only by the Close tab, with a
 * miniature map of the task beside the tabs.
 */
class TaskManagerDialog final : public TabWidget {
  WndForm &dialog;

  bool task_view_enlarged = false;

  std::unique_ptr<OrderedTask> task;
  bool modified;

  /* counts the replacements of the working copy: a page that showed an
     older one must not write its rows into the new one */
  unsigned task_generation = 0;

  std::function<void()> edit_page_refresh;

public:
  /** @p _task: null clones the flown task at Initialise() (then not
      modified); a task given starts modified. */
  TaskManagerDialog(WndForm &_dialog, std::unique_ptr<OrderedTask> _task);
  ~TaskManagerDialog() noexcept override;

  /** The open task manager, or null. */
  [[gnu::pure]] static TaskManagerDialog *GetOpen() noexcept;

  WndForm &GetDialog() const noexcept { return dialog; }

  /** The working copy; loads, reverts and received tasks replace it. */
  OrderedTask &GetTask() const noexcept { return *task; }
  bool &GetModified() noexcept { return modified; }
  unsigned GetTaskGeneration() const noexcept { return task_generation; }

  /** The working copy becomes @p t (the task view forgets the old one). */
  void ReplaceTask(std::unique_ptr<OrderedTask> t);

  /** The Turn Points page refreshes itself by this while it is shown. */
  void SetEditPageRefresh(std::function<void()> f) noexcept {
    edit_page_refresh = std::move(f);
  }

  void UpdateCaption();
  /** The task view draws @p t (not owned, may be null) from now on. */
  void ShowTaskView(const OrderedTask *t);
  void RefreshTaskView();
  void SwitchToEditTab();
  void SwitchToManageTab();
  /** Page 1 as a programmatic change, focus to the tabs. */
  void SelectSecondTab();
  void TaskViewClicked();
  /** Replaces the working copy by @p t, modified, on tab 0. */
  void SetTask(std::unique_ptr<OrderedTask> t);
  /** The Close tab's commit; true when the dialog may close. */
  bool Commit();
  /** The working copy again from the flown task, not modified. */
  void Revert();

  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  bool KeyPress(unsigned key_code) noexcept override;

protected:
  void OnPageFlipped() noexcept override;

private:
  void RestoreTaskView();
};

/** Opens the task manager over the main window with @p task (null: the
    flown task); nothing without a task engine. */
void
ShowTaskManagerDialog(std::unique_ptr<OrderedTask> task);

/** The task manager on the flown task. */
void
ShowTaskManagerDialog();

/**
 * The task received from outside waits in the pending slot: hands it to
 * the open task manager or, when no dialog is shown, opens one with it.
 * UI thread.
 */
void
OnTaskReceived();

/** Installs the task notification, the "Setup Task" event and the main
    window's check of the pending slot. */
void
InstallTaskManagerDialogs() noexcept;
