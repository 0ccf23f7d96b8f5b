#include "BackgroundDownloadProgress.hpp"
#include "Forms/Progress/ProgressWidget.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <cstring>
#include <string_view>

BackgroundDownloadProgress background_download_progress;

BackgroundDownloadProgress::BackgroundDownloadProgress(Clock _clock) noexcept
  :clock(std::move(_clock)), notify([this]{ OnNotify(); }),
   flush_timer([this]{ OnFlushTimer(); })
{
}

BackgroundDownloadProgress::~BackgroundDownloadProgress() noexcept = default;

void
BackgroundDownloadProgress::Begin(const char *_text) noexcept
{
  const unsigned before = operations.fetch_add(1);
  {
    const std::lock_guard lock{mutex};
    CopyTruncateString(text, sizeof(text),
                       _text != nullptr ? std::string_view{_text} : std::string_view{});
    if (before == 0)
      first_text = true;
    else
      text_pending = true;
  }
  notify.SendNotification();
}

void
BackgroundDownloadProgress::SetText(const char *_text) noexcept
{
  {
    const std::lock_guard lock{mutex};
    CopyTruncateString(text, sizeof(text),
                       _text != nullptr ? std::string_view{_text} : std::string_view{});
    text_pending = true;
  }
  notify.SendNotification();
}

void
BackgroundDownloadProgress::End() noexcept
{
  unsigned n = operations.load();
  do {
    if (n == 0)
      return;
  } while (!operations.compare_exchange_weak(n, n - 1));

  if (n == 1)
    finished = true;
  notify.SendNotification();
}

void
BackgroundDownloadProgress::SetProgressRange(unsigned value) noexcept
{
  range = value;
  notify.SendNotification();
}

void
BackgroundDownloadProgress::SetProgressPosition(unsigned value) noexcept
{
  position = value;
  notify.SendNotification();
}

void
BackgroundDownloadProgress::Reset() noexcept
{
  operations = 0;
  first_text = false;
  finished = false;
  notify.ClearNotification();
  finished = true;
  notify.SendNotification();
}

void
BackgroundDownloadProgress::OnNotify() noexcept
{
  ProcessStateChanges();

  const auto now = clock();
  if (now - last_flush >= FLUSH_INTERVAL) {
    flush_timer.Cancel();
    last_flush = now;
    if (operations > 0)
      Flush();
  } else if (operations > 0)
    /* a download that then waits (a retry's pause) would otherwise
       leave the bar on an older text for as long */
    flush_timer.SchedulePreserve(FLUSH_INTERVAL - (now - last_flush));
}

void
BackgroundDownloadProgress::OnFlushTimer() noexcept
{
  last_flush = clock();
  if (operations > 0)
    Flush();
}

void
BackgroundDownloadProgress::ProcessStateChanges() noexcept
{
  if (finished && operations == 0) {
    finished = false;
    Hide();
  }

  if (first_text && operations > 0) {
    char copy[TEXT_SIZE];
    {
      const std::lock_guard lock{mutex};
      first_text = false;
      std::memcpy(copy, text, sizeof(copy));
    }
    Show(copy);
  }
}

bool
BackgroundDownloadProgress::CheckWidget() noexcept
{
  if (widget != nullptr && get_main_top_widget() != widget)
    Forget();
  return widget != nullptr;
}

void
BackgroundDownloadProgress::Forget() noexcept
{
  widget = nullptr;
  environment.reset();
  shown_range = shown_position = 0;
}

void
BackgroundDownloadProgress::Show(const char *_text) noexcept
{
  if (UIGlobals::GetMainWindow() == nullptr)
    return;

  if (CheckWidget()) {
    environment->SetText(_text);
    return;
  }

  try {
    environment = std::make_unique<PluggableOperationEnvironment>();
    auto w = std::make_unique<ProgressWidget>(UIGlobals::GetDialogLook(), _text);
    environment->SetOperationEnvironment(w.get());
    widget = w.get();

    shown_range = range;
    shown_position = position;

    if (!set_main_top_widget(std::move(w))) {
      Forget();
      return;
    }
  } catch (...) {
    /* no bar: the downloads go on without one */
    Forget();
    return;
  }

  if (shown_range != 0) {
    environment->SetProgressRange(shown_range);
    environment->SetProgressPosition(shown_position);
  }
}

void
BackgroundDownloadProgress::Flush() noexcept
{
  if (environment == nullptr || !CheckWidget())
    return;

  char copy[TEXT_SIZE];
  bool have_text = false;
  {
    const std::lock_guard lock{mutex};
    if (text_pending) {
      text_pending = false;
      std::memcpy(copy, text, sizeof(copy));
      have_text = true;
    }
  }

  if (have_text)
    environment->SetText(copy);

  if (const unsigned r = range; r != shown_range) {
    shown_range = r;
    environment->SetProgressRange(r);
  }

  if (const unsigned p = position; p != shown_position) {
    shown_position = p;
    environment->SetProgressPosition(p);
  }
}

void
BackgroundDownloadProgress::Hide() noexcept
{
  if (!CheckWidget()) {
    Forget();
    return;
  }

  if (UIGlobals::GetMainWindow() != nullptr)
    set_main_top_widget(nullptr);
  Forget();
}

const ProgressWidget *
BackgroundDownloadProgress::GetWidget() noexcept
{
  return CheckWidget() ? widget : nullptr;
}
