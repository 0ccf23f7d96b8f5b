#pragma once

#include "Forms/FormsInstall.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <ostream>
#include <string>
#include <vector>

/* readable failure messages */
inline void
PrintTo(const PixelRect &rc, std::ostream *os)
{
  *os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", "
      << rc.bottom << ")";
}

inline void
PrintTo(const PixelSize &s, std::ostream *os)
{
  *os << s.width << "x" << s.height;
}

inline void
PrintTo(const PixelPoint &p, std::ostream *os)
{
  *os << "(" << p.x << ", " << p.y << ")";
}

/** Sets the layout values the dialogs read and restores them after. */
class LayoutValues {
  unsigned scale_1024 = Layout::scale_1024, scale = Layout::scale;
  unsigned pt_scale = Layout::pt_scale, text_padding = Layout::text_padding;
  unsigned control_height = Layout::control_height;
  unsigned min_control_height = Layout::min_control_height;
  bool landscape = Layout::landscape;

public:
  /** @p min_height: the minimum control height (Layout::control_height);
      @p max_height: the maximum one (Layout::min_control_height) */
  LayoutValues(unsigned min_height = 20, unsigned max_height = 30,
               unsigned _scale_1024 = 1024) noexcept {
    Layout::control_height = min_height;
    Layout::min_control_height = max_height;
    Layout::scale_1024 = _scale_1024;
    Layout::scale = std::max(1u, _scale_1024 / 1024);
    Layout::text_padding = 2;
  }

  ~LayoutValues() noexcept {
    Layout::scale_1024 = scale_1024;
    Layout::scale = scale;
    Layout::pt_scale = pt_scale;
    Layout::text_padding = text_padding;
    Layout::control_height = control_height;
    Layout::min_control_height = min_control_height;
    Layout::landscape = landscape;
  }

  LayoutValues(const LayoutValues &) = delete;
  LayoutValues &operator=(const LayoutValues &) = delete;
};

/** The dialog layer's hooks (InstallFormsHooks()) while it lives: a test
    that fails half-way leaves none behind for the next. */
class FormsHooks {
public:
  FormsHooks() noexcept { InstallFormsHooks(); }

  ~FormsHooks() noexcept { UninstallFormsHooks(); }

  FormsHooks(const FormsHooks &) = delete;
  FormsHooks &operator=(const FormsHooks &) = delete;
};

/** A widget that records the calls it gets and answers as told. */
class RecordingWidget : public NullWidget {
public:
  std::vector<std::string> &log;
  PixelSize min_size{0, 0}, max_size{0, 0};
  bool save_result = true, save_changes = false;
  bool take_focus = false;
  /** KeyPress() answers true for this key */
  unsigned handled_key = 0;
  PixelRect shown{};
  bool visible = false;

  explicit RecordingWidget(std::vector<std::string> &_log,
                           PixelSize min = {0, 0}, PixelSize max = {0, 0})
    :log(_log), min_size(min), max_size(max) {}

  PixelSize GetMinimumSize() const noexcept override { return min_size; }
  PixelSize GetMaximumSize() const noexcept override { return max_size; }

  void Initialise(ContainerWindow &, const PixelRect &) override {
    log.push_back("initialise");
  }
  void Prepare(ContainerWindow &, const PixelRect &) override {
    log.push_back("prepare");
  }
  void Unprepare() noexcept override { log.push_back("unprepare"); }
  bool Save(bool &changed) noexcept override {
    log.push_back("save");
    if (save_result && save_changes)
      changed = true;
    return save_result;
  }
  bool CanLeave() noexcept override {
    log.push_back("canleave");
    return true;
  }
  void Show(const PixelRect &rc) override {
    log.push_back("show");
    shown = rc;
    visible = true;
  }
  void Hide() noexcept override {
    log.push_back("hide");
    visible = false;
  }
  void Move(const PixelRect &rc) override {
    shown = rc;
  }
  bool SetFocus() noexcept override { return take_focus; }
  bool KeyPress(unsigned key) noexcept override {
    return handled_key != 0 && key == handled_key;
  }
};
